#pragma once
// The native ad area of a panel: icon, headline, body and store texts, shown once an ad has
// arrived, with the NativeAdsManager that fills it. A press on it is a press on the ad.
namespace engine {
class GameObject;
class World;
}  // namespace engine

// Builds "Native_Ad" under `parent`, centred at (0, y), hidden until an ad arrives.
engine::GameObject& BuildNativeAdArea(engine::World& world, engine::GameObject& parent, float y);
