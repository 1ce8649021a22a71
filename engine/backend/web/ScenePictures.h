#pragma once
// The pictures the scene may show: those of its hidden panels too, so a painter can draw them
// while the page is idle instead of in the frame that first shows them.
#include <vector>

#include "engine/Ui.h"

namespace engine {

class World;

// Every picture of an image or a bar's fill under the shown roots, hidden objects included,
// in draw order, each once.
std::vector<SpriteRef> ScenePictures(const World& world);

}  // namespace engine
