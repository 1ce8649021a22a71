#pragma once
// The ad networks the game knows, each once: its letter (the ad configuration's code for it,
// used in every rotation and list), the name a player reads on its test ads and the tint its
// stand-in ads are drawn in. The sandbox SDKs, their profiles, the ads' look and the ad layer
// all take the networks from here.
#include <array>
#include <cstdint>
#include <string_view>

namespace services {

struct AdNetwork {
    char letter;
    std::string_view name;
    std::uint32_t tint;  // 0xRRGGBB
};

inline constexpr AdNetwork kAdMob{'G', "AdMob", 0x2f6fd0};
inline constexpr AdNetwork kUnityAds{'U', "Unity Ads", 0x3a4150};
inline constexpr AdNetwork kIronSource{'I', "ironSource", 0x8a3fd1};

inline constexpr std::array<const AdNetwork*, 3> kAdNetworks{&kAdMob, &kUnityAds, &kIronSource};

// The network of a letter, or null for any other character.
constexpr const AdNetwork* FindAdNetwork(char letter) {
    for (const AdNetwork* n : kAdNetworks)
        if (n->letter == letter) return n;
    return nullptr;
}

}  // namespace services
