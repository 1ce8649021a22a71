#pragma once
// A painter with no screen: it keeps what each paint was asked to cover, so a test reads what the
// frame driver would have painted (the list itself is the Present's shown()).
#include <cstdint>

#include "engine/Painter.h"

namespace engine {

class RecordingPainter : public Painter {
  public:
    void Paint(const DrawList&, const Damage& damage, Color) override {
        lastDamage_ = damage;
        ++paints_;
    }
    void Present() override { ++presents_; }

    const Damage& lastDamage() const { return lastDamage_; }
    std::uint64_t paints() const { return paints_; }
    std::uint64_t presents() const { return presents_; }

  private:
    Damage lastDamage_;
    std::uint64_t paints_ = 0;
    std::uint64_t presents_ = 0;
};

}  // namespace engine
