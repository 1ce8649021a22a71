#pragma once
// Picks, once per scene start, whether the user interface follows the screen's width or its
// height: tall screens (height / width above 9:16) follow the height.
#include "engine/Object.h"
#include "engine/Ui.h"
#include "engine/backend/Backend.h"

class Canvas_Scaler : public engine::Component {
  public:
    void Awake() override;
    void Start() override;

    // 1 follows the height, 0 the width.
    static float MatchFor(engine::ScreenSize screen);

  private:
    engine::Ref<engine::ScreenFitCanvas> canvasScaler;
};
