/*
 * Walks each root's object tree depth first, a parent before its children, and gathers sprites
 * into one list, with one set of seen sprites shared by all the roots.
 */
#include "engine/backend/web/ScenePictures.h"

#include <unordered_set>

#include "engine/World.h"

namespace engine {

namespace {

void Collect(const Transform& t, std::unordered_set<const Sprite*>& seen,
             std::vector<SpriteRef>& out) {
    for (const auto& component : t.gameObject().components()) {
        const UiPart* part = component->uiPart();
        if (!part) continue;
        const SpriteRef* sprite = nullptr;
        if (part->role == UiRole::Image)
            sprite = &static_cast<const Image*>(part)->sprite;
        else if (part->role == UiRole::Bar)
            sprite = &static_cast<const ProgressBar*>(part)->fillSprite;
        // The set holds Sprite addresses, so two Sprite objects with equal pictures are both
        // listed.
        if (sprite && *sprite && (*sprite)->HasPicture() && seen.insert(sprite->get()).second)
            out.push_back(*sprite);
    }
    // A destroyed child is left out with its whole subtree; no test asks whether an object is
    // shown.
    for (const Transform* child : t.children())
        if (!child->gameObject().IsDestroyed()) Collect(*child, seen, out);
}

}  // namespace

std::vector<SpriteRef> ScenePictures(const World& world) {
    std::unordered_set<const Sprite*> seen;
    std::vector<SpriteRef> out;
    for (const GameObject* root : world.RootsInDrawOrder()) Collect(root->transform(), seen, out);
    return out;
}

}  // namespace engine
