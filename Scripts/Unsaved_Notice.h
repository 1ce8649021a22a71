#pragma once
// Tells the player, over every screen, while progress cannot be saved (the preference store's
// writes fail: a full or blocked browser storage, a store that can only be read), and has the
// store try its refused writes again, more seldom the longer they fail.
#include "engine/Object.h"

class Unsaved_Notice : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Notice;  // shown while a write is not saved

    void Update() override;

  private:
    float untilRetry_ = 0;
    float retryEvery_ = 0;
};
