#include "Scripts/Itween_Manager.h"

#include "engine/Ui.h"
#include "engine/World.h"

void Itween_Manager::Awake() {
    instance_.Claim(*this);
    // Bound when the button first comes alive rather than at its first frame, so a press in
    // the frame its panel appears is not lost.
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        engine::Ref<Itween_Manager> self = refAs<Itween_Manager>();
        button->AddListener([self] {
            if (Itween_Manager* bounce = self.get()) bounce->Click();
        });
    }
}

void Itween_Manager::Click() {
    if (IsResume) world().time().timeScale = 1.0f;
    StartCoroutine(Btn_Click());
}

engine::Routine Itween_Manager::Btn_Click() {
    co_await engine::Wait(kFirstWait);
    const float k = kPressedScale;
    world().tweens().ScaleTo(gameObject(), {k, k, k}, kShrinkSeconds);
    co_await engine::Wait(kHoldWait);
    world().tweens().ScaleTo(gameObject(), engine::Vec3::One(), kGrowSeconds);
    // The action may add or drop actions; run the ones bound now.
    auto actions = Btn;
    for (auto& action : actions)
        if (action) action();
}
