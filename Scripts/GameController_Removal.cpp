// The removal of a matched pair and the level's end.
//
// A removal may start while an earlier one still animates (the selection never waits for it).
// So that each can finish on its own, everything a removal needs after its first step lives in
// its own sequence frame: its route (a copy of its stretch of LinePos), its picture, its tiles
// and its flying and resting copies. LinePos itself holds the routes of the removals still
// running, one after the other, as MainLogic appended them; each removal takes out only its own
// stretch. The scene's two copies serve one removal at a time; a removal that starts while they
// are busy flies copies of its own, made from them and destroyed at its end.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/World.h"

namespace {

// Seconds per path point: the more corners, the quicker each leg.
double LegTime(std::size_t points) {
    if (points == 3) return 0.05;
    if (points == 4) return 1.0 / 30.0;
    return 0.1;
}

// The engine turns only about z. Half a turn about x mirrors the picture top to bottom, so the
// flight pose (180, 0, 180) is half a turn about z with the y scale mirrored.
void TurnForFlight(engine::Transform& t) {
    t.localRotationZ = 180;
    t.localScale.y = -std::abs(t.localScale.y);
}

void TurnBack(engine::Transform& t) {
    t.localRotationZ = 0;
    t.localScale.y = std::abs(t.localScale.y);
}

engine::Image* ImageOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::Image>() : nullptr;
}

// The butterfly template for a picture named n is entry n - 1; a name that is no such number
// gets no butterfly.
const engine::Prefab* ButterflyFor(const std::vector<engine::Prefab>& anim_Butter,
                                   const std::string& pictureName) {
    int n = 0;
    const char* first = pictureName.data();
    const char* last = first + pictureName.size();
    auto [end, error] = std::from_chars(first, last, n);
    if (error != std::errc{} || end != last || n < 1 ||
        static_cast<std::size_t>(n) > anim_Butter.size())
        return nullptr;
    const engine::Prefab& prefab = anim_Butter[static_cast<std::size_t>(n - 1)];
    return prefab ? &prefab : nullptr;
}

// Moves a path object and lays its flight there. The points are world coordinates, fixed when
// the scene was built (a later layout of the screen does not carry them along), so the flight
// keeps its shape and starts where the path object now is.
void MovePath(engine::WaypointPath& path, engine::Vec3 localTarget) {
    engine::Transform& t = path.transform();
    t.localPosition = localTarget;
    if (path.points.empty()) return;
    const engine::Vec3 shift = t.position() - path.points.front();
    for (auto& point : path.points) point = point + shift;
}

}  // namespace

engine::Ref<engine::GameObject> GameController::Copy_Of(
    const engine::Ref<engine::Image>& original) {
    const engine::Image* source = original.get();
    if (!source) return nullptr;
    const engine::Transform& from = source->transform();
    engine::GameObject& copy = world().CreateObject(source->gameObject().name(), from.parent());
    engine::Transform& to = copy.transform();
    to.anchorMin = from.anchorMin;
    to.anchorMax = from.anchorMax;
    to.sizeDelta = from.sizeDelta;
    to.localScale = from.localScale;
    to.localPosition = from.localPosition;
    auto& image = copy.AddComponent<engine::Image>();
    image.color = source->color;
    image.raycastTarget = false;
    image.preserveAspect = source->preserveAspect;
    copy.SetActive(false);
    return copy.ref();
}

engine::Routine GameController::LDF() {
    const engine::Ref<engine::GameObject> first = First_Clicked_Object;
    const engine::Ref<engine::GameObject> second = Second_Clicked_Object;

    // This removal's route: what MainLogic appended behind the routes still flying.
    const std::size_t own = std::min(linePointsInFlight_, LinePos.size());
    std::vector<engine::Vec3> route(LinePos.begin() + static_cast<std::ptrdiff_t>(own),
                                    LinePos.end());

    if (HINT1) {
        // Hint test mode: record the pair and leave the board as it is.
        Possible.push_back(first);
        Possible.push_back(second);
        First_Clicked_Object.reset();
        Second_Clicked_Object.reset();
        LinePos.resize(own);
        if (auto* board = GamePlay::Inst) {
            board->AvailabeCardOnBoard_Sprites.clear();
            board->AvailabeCardOnBoard.clear();
        }
        CheckAvailabeCardOnBoard();
        co_return;
    }

    ++removalsRunning_;
    linePointsInFlight_ += route.size();

    SoundBase::PlayOnce(&SoundBase::Butterfly_Flying);
    ++Score;
    const double leg = LegTime(route.size());

    engine::Image* firstImage = ImageOf(first.get());
    engine::Image* secondImage = ImageOf(second.get());
    const engine::SpriteRef picture = firstImage ? firstImage->sprite : nullptr;

    // The scene's copies when they are free, copies of this removal's own otherwise.
    const bool sharedCopies = !forAnimInUse_;
    engine::Ref<engine::GameObject> fly, rest;
    if (sharedCopies) {
        forAnimInUse_ = true;
        if (ForAnim1) fly = ForAnim1->gameObject().ref();
        if (ForAnim2) rest = ForAnim2->gameObject().ref();
    } else {
        fly = Copy_Of(ForAnim1);
        rest = Copy_Of(ForAnim2);
    }
    if (fly) {
        fly->SetActive(true);
        TurnForFlight(fly->transform());
        if (first) fly->transform().SetPosition(first->transform().position());
        if (auto* image = ImageOf(fly.get())) image->sprite = picture;
    }
    if (rest) {
        rest->SetActive(true);
        if (second) rest->transform().SetPosition(second->transform().position());
        if (auto* image = ImageOf(rest.get())) image->sprite = picture;
    }

    if (auto* line = Line.get()) line->positions = route;

    // The board is up to date at once; only the animation is left to run.
    const engine::Color cleared = [&] {
        engine::Color c = secondImage ? secondImage->color : engine::Color{};
        c.a = 0;
        return c;
    }();
    for (const auto& tile : {first, second}) {
        if (!tile) continue;
        if (auto* image = ImageOf(tile.get())) image->sprite = nullptr;
        if (auto* handler = tile->GetComponent<Tile_Controller>())
            handler->isAvailabeforPlayOnBoard = false;
    }
    for (const auto& tile : {first, second})
        if (auto* image = ImageOf(tile.get())) image->color = cleared;

    for (std::size_t point = 0; point < route.size(); ++point) {
        if (fly) {
            engine::Vec3 target = route[point];
            // The last leg keeps the copy's depth.
            if (point + 1 == route.size()) target.z = fly->transform().localPosition.z;
            world().tweens().MoveTo(*fly, target, static_cast<float>(leg));
        }
        co_await engine::Wait(leg);
    }
    co_await engine::Wait(0.1);

    // The butterfly leaves from the second tile.
    if (!route.empty()) {
        const engine::Vec3 last = route.back();
        const engine::Prefab* butterfly =
            picture ? ButterflyFor(anim_Butter, picture->name) : nullptr;
        if (butterfly) {
            engine::Transform* parent = Parent ? &Parent->transform() : nullptr;
            engine::GameObject& flier =
                world().Instantiate(*butterfly, "Butterfly_" + picture->name, last, parent);
            // The last path is never taken.
            if (All_Path.size() >= 2) {
                const int index = world().random().Range(0, static_cast<int>(All_Path.size()) - 1);
                const engine::Ref<engine::WaypointPath>& path =
                    All_Path[static_cast<std::size_t>(index)];
                if (auto* p = path.get()) {
                    MovePath(*p, {last.x + 78, last.y, last.z});
                    if (auto* follower = flier.GetComponentInChildren<engine::PathFollower>(true))
                        follower->path = path;
                }
            }
        }
    }

    // The line shows the newest route; an older removal leaves a newer one's line alone.
    if (auto* line = Line.get(); line && line->positions == route) line->SetPositionCount(0);
    if (!route.empty()) {
        auto stretch = std::search(LinePos.begin(), LinePos.end(), route.begin(), route.end());
        if (stretch != LinePos.end())
            LinePos.erase(stretch, stretch + static_cast<std::ptrdiff_t>(route.size()));
    }
    linePointsInFlight_ -= std::min(linePointsInFlight_, route.size());
    if (fly) TurnBack(fly->transform());
    if (sharedCopies) {
        if (fly) fly->SetActive(false);
        if (rest) rest->SetActive(false);
        forAnimInUse_ = false;
    } else {
        if (fly) world().Destroy(*fly);
        if (rest) world().Destroy(*rest);
    }

    --removalsRunning_;
    if (auto* board = GamePlay::Inst) {
        board->AvailabeCardOnBoard_Sprites.clear();
        board->AvailabeCardOnBoard.clear();
    }
    CheckAvailabeCardOnBoard();
}

void GameController::Level_Complete() {
    // Two removals in flight can both find the board empty; the level ends once.
    if (levelCompleted_) return;
    // A level ends once: a removal whose re-check comes after the countdown ran out wins nothing.
    Timer* timer = Timer::Inst;
    if (timer && timer->Timed_Out()) return;
    levelCompleted_ = true;
    if (timer) timer->Level_Won();

    // The texts show the level just played: the stored level is raised only below.
    Popup_Steps(*this, &Level_Complete_Panel,
                {Popup_Effect::Banner_Reload, Popup_Effect::Music_Off,
                 [] { SoundBase::PlayOnce(&SoundBase::winsound); }, Popup_Effect::Hold,
                 [this] {
                     if (auto* board = GamePlay::Inst) board->Set_Text_Cmplt(Score);
                 },
                 Popup_Effect::Fade_In});
    auto& prefs = world().prefs();
    // No save of its own: it becomes durable with the next save (and our store writes at once).
    // The largest level is the last: one more would wrap round to a negative level.
    // The level this board was built for: another tab may have stored a later one meanwhile,
    // which stays.
    const GamePlay* board = GamePlay::Inst;
    const int level = board ? board->PlayedLevel() : prefs.GetInt(Prefs_Keys::Current_Level);
    if (Prefs_Keys::OneMore(level) == level)
        world().log().Warning("Current_Level " + std::to_string(level) +
                              " is the last level; it stays.");
    else if (level + 1 > prefs.GetInt(Prefs_Keys::Current_Level))
        prefs.SetInt(Prefs_Keys::Current_Level, level + 1);
    Invoke("Wait_Ads", 1.0f);
}
