/*
 * Reads the running game and makes small edits to its board, on behalf of the driver. Nothing is
 * stored here: each call goes to the World or to the game's global instance pointers, which may be
 * null, so the readers check them first. Board reads and edits first ask BoardLaidOut, after which
 * each tile of the current band can be dereferenced. An edit sets tiles through SetTilePicture and
 * then needs RebuildLists, because setting a tile leaves the on-board lists as they were. Press
 * queries compare an object's own control with the one the World finds under its centre.
 */
#include "app/driver/GameView.h"

#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace driver {

using nlohmann::json;

namespace {

// The names go out as the "band" value of both BoardJson and StateJson. A value outside the four
// cases falls through to "".
const char* BandName(GamePlay::Band band) {
    switch (band) {
        case GamePlay::Band::Five_Eight:
            return "5x8";
        case GamePlay::Band::Seven_Ten:
            return "7x10";
        case GamePlay::Band::Nine_Twelve:
            return "9x12";
        case GamePlay::Band::Ten_Fourteen:
            return "10x14";
    }
    return "";
}

// An unset reference becomes JSON null, so "nothing selected" can't be mistaken for an object with
// an empty name.
json NameOf(const engine::Ref<engine::GameObject>& object) {
    return object ? json(object->name()) : json(nullptr);
}

}  // namespace

// A missing image and an image without a sprite both read as "". Alpha and the tile's play flag
// are not looked at, so a tile that still holds its sprite reports that name even if it is
// transparent.
std::string PictureOf(const engine::GameObject& tile) {
    auto* image = tile.GetComponent<engine::Image>();
    return image && image->sprite ? image->sprite->name : std::string();
}

json VectorJson(engine::Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// The far edges are excluded: on a 1920 wide screen x = 1919.5 is on it and x = 1920 is off.
bool OnScreen(engine::World& world, engine::Vec2 point) {
    const engine::ScreenSize screen = world.screen();
    return point.x >= 0 && point.y >= 0 && point.x < static_cast<float>(screen.width) &&
           point.y < static_cast<float>(screen.height);
}

// The button wins when an object has both. PlayerCanPress compares the returned pointer by
// identity, so ControlAt must keep the same preference.
engine::Component* ControlOf(const engine::GameObject& object) {
    if (auto* b = object.GetComponent<engine::Button>()) return b;
    return object.GetComponent<engine::Toggle>();
}

bool ControlPressable(const engine::Component& control) {
    if (auto* b = dynamic_cast<const engine::Button*>(&control)) return b->Pressable();
    if (auto* c = dynamic_cast<const engine::Toggle*>(&control)) return c->Pressable();
    return false;
}

// With neither kind under the point this returns the null toggle, so callers get null for "nothing
// to press".
engine::Component* ControlAt(engine::World& world, engine::Vec2 point) {
    engine::PressResult under = world.ControlUnder(point);
    if (under.button) return under.button;
    return under.toggle;
}

// The test is made at the centre alone. On a 1920 wide screen a button centred at x = 1925 is
// refused even though its left part may still show, and one whose centre lies under another
// control is refused because ControlAt then returns that other control.
bool PlayerCanPress(engine::World& world, const engine::GameObject& object) {
    engine::Component* control = ControlOf(object);
    if (!control || !ControlPressable(*control)) return false;
    const engine::Vec2 centre = object.transform().WorldRect().Center();
    return OnScreen(world, centre) && ControlAt(world, centre) == control;
}

// Names come in draw order and are not made unique, so two pressable objects with the same name
// give two entries.
json PressableButtons(engine::World& world) {
    json names = json::array();
    world.VisitInDrawOrder([&](engine::GameObject& o) {
        if (PlayerCanPress(world, o)) names.push_back(o.name());
    });
    return names;
}

// The limits come from the current band, so an index that fits a larger band is turned away on a
// smaller one. The pointer is borrowed from the board, and it is also null for a slot whose tile
// has not been laid out yet.
engine::GameObject* FindTile(int row, int column) {
    GamePlay* board = GamePlay::Inst;
    if (!board || row < 0 || column < 0 || row >= GamePlay::Rows(board->band()) ||
        column >= GamePlay::Columns(board->band()))
        return nullptr;
    return board->squares[row][column].get();
}

// One unset slot is enough for false. BoardPictures relies on this when it dereferences squares
// without a check of its own.
bool BoardLaidOut() {
    GamePlay* board = GamePlay::Inst;
    if (!board) return false;
    for (int r = 0; r < GamePlay::Rows(board->band()); ++r)
        for (int c = 0; c < GamePlay::Columns(board->band()); ++c)
            if (!board->squares[r][c]) return false;
    return true;
}

// The outer vector gets its full size first, so that pictures[r] exists before the cells are
// appended column by column.
std::vector<std::vector<std::string>> BoardPictures() {
    std::vector<std::vector<std::string>> pictures;
    if (!BoardLaidOut()) return pictures;
    const GamePlay& board = *GamePlay::Inst;
    const int rows = GamePlay::Rows(board.band()), columns = GamePlay::Columns(board.band());
    pictures.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) pictures[r].push_back(PictureOf(*board.squares[r][c]));
    return pictures;
}

std::optional<json> BoardJson() {
    GamePlay* board = GamePlay::Inst;
    // This check also covers a null board, so it has to stay ahead of the first use of the pointer
    // below.
    if (!BoardLaidOut()) return std::nullopt;
    int rows = GamePlay::Rows(board->band()), columns = GamePlay::Columns(board->band());
    return json{{"band", BandName(board->band())},
                {"rows", rows},
                {"columns", columns},
                {"tiles", BoardPictures()}};
}

// Every check comes before the first write, so a refused edit leaves the tile as it was. The
// on-board lists are not touched: the caller runs RebuildLists once its edits are done.
std::string SetTilePicture(int row, int column, const std::string& picture) {
    GamePlay* board = GamePlay::Inst;
    if (!BoardLaidOut()) return kNoBoard;
    engine::GameObject* tile = FindTile(row, column);
    if (!tile)
        return "no tile at " + std::to_string(row) + " " + std::to_string(column) +
               " on this board";
    engine::SpriteRef sprite;
    if (!picture.empty()) {
        // The scan doesn't stop at a match, so with two sprites of the same name the later one is
        // used.
        for (const auto& s : board->Butterfly_Sprites)
            if (s && s->name == picture) sprite = s;
        if (!sprite) return "no picture named " + picture;
    }
    auto* image = tile->GetComponent<engine::Image>();
    auto* controller = tile->GetComponent<Tile_Controller>();
    if (!image || !controller) return "tile " + tile->name() + " has no picture to set";
    // Sprite, alpha and play flag must change together. For "" the sprite is null, the alpha 0 and
    // the flag false, while the tile object stays in its slot, so BoardLaidOut still holds on a
    // board with empty cells.
    image->sprite = sprite;
    image->color.a = sprite ? 1.0f : 0.0f;
    controller->isAvailabeforPlayOnBoard = static_cast<bool>(sprite);
    return "";
}

// Both lists are emptied before CheckAvailabeCardOnBoard runs, so no entry of the earlier position
// is there when it does. The controller is checked before the clearing; without one the lists keep
// their contents.
void RebuildLists() {
    GamePlay* board = GamePlay::Inst;
    if (!board || !GameController::instance) return;
    board->AvailabeCardOnBoard.clear();
    board->AvailabeCardOnBoard_Sprites.clear();
    GameController::instance->CheckAvailabeCardOnBoard();
}

std::string LoadBoard(const std::string& jsonText) {
    GamePlay* board = GamePlay::Inst;
    if (!BoardLaidOut()) return kNoBoard;
    // The false argument turns off parse exceptions: malformed text gives a discarded value, which
    // is not an array and so gets the shape message below.
    json doc = json::parse(jsonText, nullptr, false);
    int rows = GamePlay::Rows(board->band()), columns = GamePlay::Columns(board->band());
    auto shape = std::to_string(rows) + " x " + std::to_string(columns);
    // These shape and type checks are what let the later loops index doc[r][c] and read it as a
    // string without checking again.
    if (!doc.is_array() || static_cast<int>(doc.size()) != rows)
        return "board load wants a " + shape + " JSON array of picture names";
    for (const auto& line : doc) {
        if (!line.is_array() || static_cast<int>(line.size()) != columns)
            return "board load wants a " + shape + " JSON array of picture names";
        for (const auto& cell : line)
            if (!cell.is_string()) return "board load: every cell is a picture name or \"\"";
    }
    // Check every name before changing anything, so a bad board leaves the old one.
    for (const auto& line : doc)
        for (const auto& cell : line) {
            const std::string name = cell.get<std::string>();
            if (name.empty()) continue;
            bool known = false;
            for (const auto& s : board->Butterfly_Sprites) known = known || (s && s->name == name);
            if (!known) return "no picture named " + name;
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::string problem = SetTilePicture(r, c, doc[r][c].get<std::string>());
            if (!problem.empty()) return problem;
        }
    RebuildLists();
    return "";
}

// Reduces the headless back end's record of played sounds to clip names, so the overload that does
// the work needs no particular back end.
json StateJson(engine::World& world, engine::HeadlessBackend& backend) {
    std::vector<std::string> played;
    for (const auto& p : backend.audio().Take()) played.push_back(p.clip);
    return StateJson(world, played);
}

// Absent objects show in two ways: the timer, LoadingManager, DDOL_Manager and ads keys are set to
// null, while the keys read from GameController and GamePlay are left out altogether. A reader of
// the JSON has to allow for both.
json StateJson(engine::World& world, const std::vector<std::string>& playedClips) {
    json s;
    s["scene"] = world.activeScene();
    s["time"] = world.time().time;
    s["timeScale"] = world.time().timeScale;
    s["frame"] = world.time().frameCount;
    auto& prefs = world.prefs();
    s["level"] = prefs.GetInt(Prefs_Keys::Current_Level);
    json keys = json::object();
    // A key that was never stored reports null, which keeps it apart from a stored 0.
    for (auto key : Prefs_Keys::All)
        keys[std::string(key)] = prefs.HasKey(key) ? json(prefs.GetInt(key)) : json(nullptr);
    s["prefs"] = keys;

    if (Timer* t = Timer::Inst)
        s["timer"] = {{"timeLeft", t->timeLeft},
                      {"timeleft1", t->timeleft1},
                      {"IsTimerStop", t->IsTimerStop},
                      {"Once", t->Once}};
    else
        s["timer"] = nullptr;

    json panels = json::array();
    if (GameController* g = GameController::instance) {
        s["Score"] = g->Score;
        s["First_Clicked_Object"] = NameOf(g->First_Clicked_Object);
        s["Second_Clicked_Object"] = NameOf(g->Second_Clicked_Object);
        s["HINT"] = g->HINT;
        s["HINT1"] = g->HINT1;
        json line = json::array();
        for (auto p : g->LinePos) line.push_back(VectorJson(p));
        s["LinePos"] = line;
        json possible = json::array();
        for (const auto& p : g->Possible) possible.push_back(NameOf(p));
        s["Possible"] = possible;
        json hinted = json::array();
        // The hint objects are matched to tiles by equal localPosition, and the tile's name is
        // what gets listed. This is done only while HINT is set, so positions left from an earlier
        // hint are not reported.
        if (g->HINT)
            for (const auto& h : {g->Hint1, g->Hint2})
                if (h && GamePlay::Inst)
                    for (const auto& tile : GamePlay::Inst->CardToSet)
                        if (tile && tile->transform().localPosition == h->transform().localPosition)
                            hinted.push_back(tile->name());
        s["hinted"] = hinted;
        // Each table entry holds a pointer to a GameController member, so a popup added to
        // Game_Popups is reported here without further change.
        for (const Game_Popup& popup : Game_Popups)
            if (const auto& p = g->*popup.panel; p && p->activeInHierarchy())
                panels.push_back(p->name());
    }
    if (GamePlay* b = GamePlay::Inst) {
        s["band"] = BandName(b->band());
        s["AvailabeCardOnBoard"] = b->AvailabeCardOnBoard.size();
        s["isHint_reward"] = b->isHint_reward;
        s["isResetreward"] = b->isResetreward;
    }
    if (LoadingManager* m = LoadingManager::instance) {
        json shown = json::array();
        // An active panel goes into two lists: "shown" for the loading manager alone, and "panels"
        // for the whole game.
        for (const auto& p : {m->Loading_Panel, m->Home_Panel, m->Privacy_Screen, m->Hint_Panel})
            if (p && p->activeInHierarchy()) {
                shown.push_back(p->name());
                panels.push_back(p->name());
            }
        // The cover's alpha is reported only while its object is active, so 0 means an active but
        // fully transparent cover and null means no active cover.
        const engine::CanvasGroup* cover = m->Back_Screen.get();
        const bool coverShown = cover && cover->gameObject().activeInHierarchy();
        s["LoadingManager"] = {{"t", m->t},
                               {"IsSlider", m->IsSlider},
                               {"isstart", m->isstart},
                               {"isLoadAnyway", m->isLoadAnyway},
                               {"slider", m->slider ? json(m->slider->value()) : json(nullptr)},
                               {"Back_Screen", coverShown ? json(cover->alpha) : json(nullptr)},
                               {"Agree", m->Agree ? json(m->Agree->interactable) : json(nullptr)},
                               {"toggle", m->toggle ? json(m->toggle->isOn()) : json(nullptr)},
                               {"shown", shown}};
    } else {
        s["LoadingManager"] = nullptr;
    }
    if (DDOL_Manager* d = DDOL_Manager::Instance) {
        for (const auto& p : {d->Exit_Panel, d->Internet_Panel})
            if (p && p->activeInHierarchy()) panels.push_back(p->name());
        s["DDOL_Manager"] = {{"isPopup", d->isPopup},
                             {"isGameStart", d->isGameStart},
                             {"IsBannerFirstTime", d->IsBannerFirstTime},
                             {"IsLoading", d->IsLoading}};
    } else {
        s["DDOL_Manager"] = nullptr;
    }
    // Stored after the controller, loading and DDOL blocks have all added to it; the assignment
    // copies, so a later push_back would not reach the result.
    s["panels"] = panels;

    json audio;
    // No instance, or an instance without a player, gives null, and the audio fields then read
    // null instead of false or 0.
    engine::AudioSource* music = MusicBase::Instance ? MusicBase::Instance->Player() : nullptr;
    engine::AudioSource* sound = SoundBase::Instance ? SoundBase::Instance->Player() : nullptr;
    audio["musicEnabled"] = music ? json(music->isActiveAndEnabled()) : json(nullptr);
    audio["musicPlaying"] = music ? json(music->isPlaying()) : json(nullptr);
    audio["musicVolume"] = music ? json(music->volume()) : json(nullptr);
    audio["soundVolume"] = sound ? json(sound->volume()) : json(nullptr);
    audio["played"] = playedClips;
    s["audio"] = audio;

    s["ads"] = AdsManager::Instance ? AdsManager::Instance->StateJson() : json(nullptr);

    json pending = json::array();
    for (const auto& p : world.PendingInvokes())
        pending.push_back({{"object", p.object}, {"method", p.method}, {"dueAt", p.dueAt}});
    s["invokes"] = pending;
    return s;
}

}  // namespace driver
