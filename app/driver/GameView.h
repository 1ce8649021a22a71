#pragma once
// What the driver reads off the running game, and the crafted-position edits it makes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"

namespace engine {
class HeadlessBackend;
}

namespace driver {

// Whether a point lies on the screen: a finger touches nothing outside it.
bool OnScreen(engine::World& world, engine::Vec2 point);
// The control on an object that takes presses: its button, or its check box.
engine::Component* ControlOf(const engine::GameObject& object);
bool ControlPressable(const engine::Component& control);
// The control a press at this point would reach (the topmost object's own or its ancestor's).
engine::Component* ControlAt(engine::World& world, engine::Vec2 point);
// Whether a player could press the object's control now: shown, interactable, its centre on the
// screen and not covered.
bool PlayerCanPress(engine::World& world, const engine::GameObject& object);
// Names of the objects whose controls a player could press now.
nlohmann::json PressableButtons(engine::World& world);

inline constexpr const char* kNoBoard =
    "no board: the game screen is not running or has not laid out its tiles";
// Whether a game screen is running with every tile of its band laid out; a missing tile is no
// empty cell (before the screen's first frame there are none yet).
bool BoardLaidOut();
// The tile at (row, column) of the current board, or null.
engine::GameObject* FindTile(int row, int column);
// The name of the picture a tile shows, or "" for an empty cell.
std::string PictureOf(const engine::GameObject& tile);
// The pictures row by row ("" for an empty cell); empty unless the board is laid out.
std::vector<std::vector<std::string>> BoardPictures();
// {"band": "5x8", "rows": R, "columns": C, "tiles": [[picture name or "", ...], ...]}; none
// unless the board is laid out.
std::optional<nlohmann::json> BoardJson();
// Puts a picture ("" = empty cell) on a tile; returns what is wrong, or "".
std::string SetTilePicture(int row, int column, const std::string& picture);
// A whole board as a rows x columns JSON array; the lists are rebuilt once at the end.
std::string LoadBoard(const std::string& jsonText);
// Rebuilds the on-board lists as a removal does.
void RebuildLists();

nlohmann::json StateJson(engine::World& world, engine::HeadlessBackend& backend);
// The same on any back end: `playedClips` are the clips played since the last state.
nlohmann::json StateJson(engine::World& world, const std::vector<std::string>& playedClips);

// [x, y, z].
nlohmann::json VectorJson(engine::Vec3 v);

}  // namespace driver
