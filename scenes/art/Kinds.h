#pragma once
// What the artwork offers, without Cairo: colours, button tones, icons and sceneries. Scenes
// use these names; only the artwork library draws them.
#include <cstdint>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB.
constexpr Rgb Hex(std::uint32_t rgb) {
    return {double((rgb >> 16) & 0xff) / 255.0, double((rgb >> 8) & 0xff) / 255.0,
            double(rgb & 0xff) / 255.0};
}

// Button colours: one primary action per card, the others secondary or plain.
enum class Tone { Primary, Secondary, Plain, Gold };
constexpr Rgb ColourOf(Tone tone) {
    switch (tone) {
        case Tone::Primary:
            return Hex(0x43a35a);
        case Tone::Secondary:
            return Hex(0xdc6b57);
        case Tone::Plain:
            return Hex(0x5c79b8);
        case Tone::Gold:
            return Hex(0xe9a323);
    }
    return Hex(0x808080);
}

enum class Icon {
    Play,
    Star,
    Pause,
    Gear,
    Bulb,
    Shuffle,
    Home,
    Retry,
    Next,
    Music,
    Sound,
    Close,
    Video,
    Check,
    Exit,
    NoSignal,
};
inline constexpr int kIcons = static_cast<int>(Icon::NoSignal) + 1;

// Butterfly pictures drawn by default: four wing outlines times six wing patterns.
inline constexpr int kButterflies = 24;

// The boards' sceneries, one per band.
enum class Scenery { Meadow, Sky, Dusk, Night };

}  // namespace art
