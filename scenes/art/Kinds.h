#pragma once
// What the artwork offers, without Cairo: colours, button tones, icons and sceneries. Scenes
// use these names; only the artwork library draws them.
#include <array>
#include <cstdint>
#include <string>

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

// What a listener hears for each butterfly picture, in the pictures' order: its colour and its
// wing outline (roundwing, swallowtail, longwing, scallopwing), as a player sees them. The
// colours differ, so that no two sound alike; the README lists them.
inline constexpr std::array<const char*, kButterflies> kButterflyNames{
    "Yellow roundwing",     "Blue swallowtail",    "Orange longwing",   "Violet scallopwing",
    "Green roundwing",      "Crimson swallowtail", "White scallopwing", "Teal roundwing",
    "Pink swallowtail",     "Brown longwing",      "Lime scallopwing",  "Navy roundwing",
    "Peach longwing",       "Magenta scallopwing", "Grey roundwing",    "Gold swallowtail",
    "Mint longwing",        "Indigo scallopwing",  "Coral swallowtail", "Turquoise longwing",
    "Lavender scallopwing", "Rust roundwing",      "Black swallowtail", "Ice longwing",
};

// The spoken name of picture `index` (0-based); past the table the names repeat with a number.
inline std::string SpokenButterflyName(int index) {
    const int i = index < 0 ? 0 : index;
    std::string name = kButterflyNames[static_cast<std::size_t>(i % kButterflies)];
    if (i >= kButterflies) name += " " + std::to_string(i / kButterflies + 1);
    return name;
}

// The boards' sceneries, one per band.
enum class Scenery { Meadow, Sky, Dusk, Night };

}  // namespace art
