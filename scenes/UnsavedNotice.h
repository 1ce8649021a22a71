#pragma once
// The notice that progress cannot be saved, over every screen while the preference store's
// writes fail (Scripts/Unsaved_Notice). One for the run: a later build of it is skipped.

namespace art {
class Artwork;
}
namespace engine {
class World;
}

void BuildUnsavedNotice(engine::World& world, const art::Artwork* art);
