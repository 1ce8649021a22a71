// The removal of a matched pair on the real game screen: its timing per route length, what it
// leaves on the board, the flying and resting copies, the line, the butterfly and its path, and
// hint test mode.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/game/removal_hint_fixture.h"

using namespace removal_hint;

namespace {

struct RouteCase {
    const char* name;
    std::pair<int, int> first, second;
    std::vector<std::pair<int, int>> cleared;  // cells emptied so that the route exists
    std::size_t points;
    double leg;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class RemovalRoutes : public ::testing::TestWithParam<RouteCase> {};

// Everything one removal does, frame by frame, for a route of 2, 3 and 4 points.
TEST_P(RemovalRoutes, LegsWaitsAndWhatIsLeft) {
    const RouteCase& rc = GetParam();
    Screen s({.level = 1});
    s.FillUnjoinable();
    for (auto [r, c] : rc.cleared) s.Clear(r, c);
    s.Set(rc.first.first, rc.first.second, 21);
    s.Set(rc.second.first, rc.second.second, 21);
    s.RebuildLists();
    s.controller().All_Path.clear();  // the butterfly stays where it is released
    const std::size_t inPlay = s.board().AvailabeCardOnBoard.size();
    const TileRef first = s.tile(rc.first.first, rc.first.second).ref();
    const TileRef second = s.tile(rc.second.first, rc.second.second).ref();
    const engine::Color secondColour = s.image(rc.second.first, rc.second.second).color;

    s.PressPair(rc.first, rc.second);
    const double t0 = s.now();

    // First step, inside the press: sound, score, copies, line, both tiles empty.
    const auto sounds = s.AllSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Butterfly_Flying"), 1);
    EXPECT_EQ(s.controller().Score, 1);
    const std::vector<engine::Vec3> route = s.controller().LinePos;
    ASSERT_EQ(route.size(), rc.points);
    EXPECT_EQ(route.front(), first->transform().localPosition);
    EXPECT_EQ(route.back(), second->transform().localPosition);
    ASSERT_TRUE(s.controller().Line);
    EXPECT_EQ(s.controller().Line->positions, route);
    for (const TileRef& t : {first, second}) {
        const auto& image = *t->GetComponent<engine::Image>();
        EXPECT_EQ(image.sprite, nullptr);
        EXPECT_EQ(image.color.a, 0.0f);
        EXPECT_EQ(image.color.r, secondColour.r);
        EXPECT_FALSE(t->GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard);
    }
    engine::GameObject& fly = s.controller().ForAnim1->gameObject();
    engine::GameObject& rest = s.controller().ForAnim2->gameObject();
    EXPECT_TRUE(fly.activeSelf());
    EXPECT_TRUE(rest.activeSelf());
    ASSERT_TRUE(s.controller().ForAnim1->sprite);
    EXPECT_EQ(s.controller().ForAnim1->sprite->name, "21");
    ASSERT_TRUE(s.controller().ForAnim2->sprite);
    EXPECT_EQ(s.controller().ForAnim2->sprite->name, "21");
    EXPECT_TRUE(Near(rest.transform().position(), second->transform().position()));
    EXPECT_EQ(fly.transform().localRotationZ, 180.0f);
    EXPECT_LT(fly.transform().localScale.y, 0.0f);

    // Move steps: the copy arrives on point i one leg after its move started (the first move,
    // onto the first tile itself, starts at once); then 0.1 s before the final step.
    std::vector<double> arrived(route.size(), -1);
    arrived[0] = t0;
    int moves = 0;
    bool wasTweening = s.world.tweens().IsTweening(fly);
    moves += wasTweening ? 1 : 0;
    double finalAt = -1;
    while (s.now() < t0 + 2.0) {
        s.world.Step();
        const bool tweening = s.world.tweens().IsTweening(fly);
        if (tweening && !wasTweening) ++moves;
        wasTweening = tweening;
        for (std::size_t i = 1; i < route.size(); ++i) {
            const engine::Vec3 at = fly.transform().localPosition;
            if (arrived[i] < 0 && fly.activeSelf() && at.x == route[i].x && at.y == route[i].y)
                arrived[i] = s.now();
        }
        if (!fly.activeSelf()) {
            finalAt = s.now();
            break;
        }
        EXPECT_TRUE(Near(rest.transform().position(), second->transform().position()));
    }
    EXPECT_EQ(moves, static_cast<int>(rc.points));
    for (std::size_t i = 1; i < route.size(); ++i)
        EXPECT_NEAR(arrived[i], t0 + rc.leg * double(i + 1), kFrame + 1e-9) << "point " << i;
    EXPECT_NEAR(finalAt, t0 + rc.leg * double(rc.points) + 0.1, kFrame + 1e-9);

    // Final step: butterfly of picture 21 on the last point, line and path points empty, the
    // copies hidden and turned back, the lists rebuilt without the two tiles.
    engine::GameObject* butterfly = s.Butterfly("21");
    ASSERT_NE(butterfly, nullptr);
    EXPECT_EQ(butterfly->transform().parent(), &s.controller().Parent->transform());
    EXPECT_EQ(butterfly->transform().localPosition, route.back());
    EXPECT_EQ(butterfly->transform().localRotationZ, 0.0f);
    EXPECT_EQ(s.controller().Line->positionCount(), 0u);
    EXPECT_TRUE(s.controller().LinePos.empty());
    EXPECT_FALSE(rest.activeSelf());
    EXPECT_EQ(fly.transform().localRotationZ, 0.0f);
    EXPECT_GT(fly.transform().localScale.y, 0.0f);
    const auto& onBoard = s.board().AvailabeCardOnBoard;
    EXPECT_EQ(onBoard.size(), inPlay - 2);
    EXPECT_EQ(s.board().AvailabeCardOnBoard_Sprites.size(), onBoard.size());
    EXPECT_EQ(std::count(onBoard.begin(), onBoard.end(), first), 0);
    EXPECT_EQ(std::count(onBoard.begin(), onBoard.end(), second), 0);
    EXPECT_EQ(s.controller().Removals_Running(), 0);
    EXPECT_EQ(s.controller().Score, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RemovalRoutes,
    ::testing::Values(RouteCase{"Neighbours", {2, 2}, {2, 3}, {}, 2, 0.1},
                      RouteCase{"OneTurn", {1, 1}, {2, 3}, {{1, 2}, {1, 3}}, 3, 0.05},
                      RouteCase{"AroundTheTop", {0, 1}, {0, 4}, {}, 4, 1.0 / 30.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The butterfly takes a path drawn from all but the last one, moved next to the second tile.
TEST(RemovalButterfly, NeverTakesTheLastPath) {
    Screen s({.level = 41});
    ASSERT_GE(s.controller().All_Path.size(), 3u);
    const engine::WaypointPath* last = s.controller().All_Path.back().get();
    std::set<const engine::WaypointPath*> taken;
    // Pairs of horizontal neighbours, removed one after the other.
    for (int r = 0; r < 5; ++r) {
        s.FillUnjoinable();
        for (int c = 0; c + 1 < s.columns(); c += 2) {
            s.Set(r, c, 21);
            s.Set(r, c + 1, 21);
            s.RebuildLists();
            s.PressPair({r, c}, {r, c + 1});
            const engine::Vec3 lastPoint = s.tile(r, c + 1).transform().localPosition;
            s.StepUntil([&] { return s.Butterfly("21") != nullptr; });
            engine::GameObject* butterfly = s.Butterfly("21");
            ASSERT_NE(butterfly, nullptr);
            auto* follower = butterfly->GetComponentInChildren<engine::PathFollower>(true);
            ASSERT_NE(follower, nullptr);
            ASSERT_TRUE(follower->path);
            EXPECT_NE(follower->path.get(), last);
            EXPECT_TRUE(Near(follower->path->transform().localPosition,
                             {lastPoint.x + 78, lastPoint.y, lastPoint.z}));
            // Its points came along: the flight starts where the path now is.
            EXPECT_TRUE(Near(follower->path->points.front(), follower->path->transform().position(),
                             0.05f));
            taken.insert(follower->path.get());
            butterfly->SetName("Butterfly_gone");
            s.world.RunFor(0.1);
        }
    }
    // The draw really is spread over the others.
    EXPECT_EQ(taken.size(), s.controller().All_Path.size() - 1);
}

TEST(RemovalButterfly, WithTwoPathsAlwaysTheFirst) {
    Screen s({.level = 1});
    s.controller().All_Path.resize(2);
    const engine::WaypointPath* firstPath = s.controller().All_Path.front().get();
    for (int c = 0; c + 1 < s.columns(); c += 2) {
        s.FillUnjoinable();
        s.Set(2, c, 22);
        s.Set(2, c + 1, 22);
        s.RebuildLists();
        s.PressPair({2, c}, {2, c + 1});
        s.StepUntil([&] { return s.Butterfly("22") != nullptr; });
        engine::GameObject* butterfly = s.Butterfly("22");
        ASSERT_NE(butterfly, nullptr);
        EXPECT_EQ(butterfly->GetComponentInChildren<engine::PathFollower>(true)->path.get(),
                  firstPath);
        butterfly->SetName("Butterfly_gone");
        s.world.RunFor(0.1);
    }
}

// Hint test mode records the pair at once and changes nothing else.
TEST(RemovalHintTestMode, RecordsThePairWithoutRemovingIt) {
    Screen s({.level = 1});
    s.FillUnjoinable();
    s.Set(1, 1, 21);
    s.Set(1, 5, 21);
    s.Clear(1, 2);
    s.Clear(1, 3);
    s.Clear(1, 4);
    s.RebuildLists();
    s.AllSounds();
    GameController& gc = s.controller();
    gc.HINT1 = true;
    gc.First_Clicked_Object = s.tile(1, 1).ref();
    gc.Second_Clicked_Object = s.tile(1, 5).ref();
    gc.MainLogic();

    ASSERT_EQ(gc.Possible.size(), 2u);
    EXPECT_EQ(gc.Possible[0], s.tile(1, 1).ref());
    EXPECT_EQ(gc.Possible[1], s.tile(1, 5).ref());
    EXPECT_FALSE(gc.First_Clicked_Object);
    EXPECT_FALSE(gc.Second_Clicked_Object);
    EXPECT_TRUE(gc.LinePos.empty());
    EXPECT_EQ(gc.Line->positionCount(), 0u);
    EXPECT_EQ(gc.Score, 0);
    EXPECT_EQ(s.pictureName(1, 1), "21");
    EXPECT_EQ(s.pictureName(1, 5), "21");
    EXPECT_TRUE(s.handler(1, 1).isAvailabeforPlayOnBoard);
    EXPECT_EQ(s.image(1, 5).color.a, 1.0f);
    EXPECT_FALSE(gc.ForAnim1->gameObject().activeSelf());
    EXPECT_TRUE(s.AllSounds().empty());
    EXPECT_EQ(gc.Removals_Running(), 0);
    // The re-check ran: the lists were rebuilt in place.
    EXPECT_EQ(s.board().AvailabeCardOnBoard.size(), 37u);

    s.world.RunFor(1.0);
    EXPECT_EQ(s.Butterfly("21"), nullptr);
    EXPECT_EQ(gc.Score, 0);
}

}  // namespace
