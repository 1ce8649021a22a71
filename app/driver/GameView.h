#pragma once
// What the driver reads off the running game, and the crafted-position edits it makes.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Ui.h"
#include "engine/World.h"

namespace engine {
class HeadlessBackend;
}

namespace driver {

// The button a press at this point would reach (the topmost control's own or its ancestor's).
engine::Button* ButtonAt(engine::World& world, engine::Vec2 point);
// Names of the objects whose buttons a player could press now: shown, interactable, not covered.
nlohmann::json PressableButtons(engine::World& world);

// The tile at (row, column) of the current board, or null.
engine::GameObject* FindTile(int row, int column);
// {"band": "5x8", "rows": R, "columns": C, "tiles": [[picture name or "", ...], ...]}.
std::optional<nlohmann::json> BoardJson();
// Puts a picture ("" = empty cell) on a tile; returns what is wrong, or "".
std::string SetTilePicture(int row, int column, const std::string& picture);
// A whole board as a rows x columns JSON array; the lists are rebuilt once at the end.
std::string LoadBoard(const std::string& jsonText);
// Rebuilds the on-board lists as a removal does.
void RebuildLists();

nlohmann::json StateJson(engine::World& world, engine::HeadlessBackend& backend);

// [x, y, z].
nlohmann::json VectorJson(engine::Vec3 v);

}  // namespace driver
