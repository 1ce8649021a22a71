#pragma once
// The keyboard as the game reads it: levels, not events.
#include <array>
#include <cstddef>

#include "engine/backend/Backend.h"

namespace engine {

// Key levels as the platform last reported them; Escape is the back key.
class Input {
  public:
    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return downThisFrame_[Index(key)]; }

  private:
    friend class World;
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    std::array<bool, kKeyCodeCount> held_{};
    std::array<bool, kKeyCodeCount> downThisFrame_{};
};

}  // namespace engine
