#pragma once
// A button that bounces when pressed and runs its real action only after the bounce: it shrinks
// to 0.9 and grows back, and the action runs about 0.12 s after the press.
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"

class Itween_Manager : public engine::Component {
  public:
    // The bouncing button that came alive most recently.
    inline static Itween_Manager* instance = nullptr;

    // The button's real action, bound by the scene.
    std::vector<std::function<void()>> Btn;
    // When set, a press first puts the game clock back to normal speed.
    bool IsResume = false;

    void Awake() override;

    // The press handler.
    void Click();
    // The bounce, then the action.
    engine::Routine Btn_Click();

    static constexpr double kFirstWait = 0.01;
    static constexpr float kShrinkSeconds = 0.1f;
    static constexpr double kHoldWait = 0.11;
    static constexpr float kGrowSeconds = 0.1f;
    static constexpr float kPressedScale = 0.9f;

  private:
    engine::InstanceClaim<Itween_Manager> instance_{instance};
};
