// The connection rules between the two selected tiles, and the on-board lists.
//
// The rule itself is Pair_Rule's; here its cells become the selected tiles and their path
// points. Every leg returns what it decided (a Pair_Route) instead of acting on it; MainLogic is
// the one place that hands a route to the removal sequence or puts the first tile's scale back.
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Pair_Grid.h"
#include "Scripts/Tile_Controller.h"
#include "engine/World.h"

namespace {

using Kind = Pair_Route::Kind;

// The outer rows and columns of every board, in the board's local coordinates.
constexpr float kAboveBoard = 195;
// The sign matters as well as the size: UpDown and LeftRight tell the two sides apart by the sign
// of the value they get, so top and right must stay positive, bottom and left negative.
constexpr float kBelowBoard = -195;
constexpr float kLeftOfBoard = -270;
constexpr float kRightOfBoard = 270;

// An empty reference gives a default point instead of failing, so a missing tile does not stop a
// route from being built.
engine::Vec3 PositionOf(const engine::Ref<engine::GameObject>& tile) {
    return tile ? tile->transform().localPosition : engine::Vec3{};
}

// A corner is located by the tile object in its cell. A removed tile still serves, because LDF
// blanks its picture and leaves the object in place.
engine::Vec3 PositionOf(int row, int column) {
    return PositionOf(Board_Cells::TileAt(GamePlay::Inst, row, column));
}

}  // namespace

void GameController::MainLogic() {
    Act_On(Decide_Pair());
}

void GameController::Act_On(const Pair_Route& route) {
    if (route.found()) {
        // The points must be in LinePos before LDF starts, since LDF takes everything from
        // linePointsInFlight_ to the end as its route. With 3 points in flight and a new route of
        // 2, it copies entries 3 and 4.
        LinePos.insert(LinePos.end(), route.points.begin(), route.points.begin() + route.count);
        StartCoroutine(LDF());
    } else if (route.resetsScale()) {
        SetOriginalPos();
    }
    // The rule is handed this list while it decides, so it is emptied after each decision, found
    // or not; otherwise leftovers would reach the next one.
    ForDirectConnect.clear();
}

// Moves nothing and leaves LinePos alone; its side effects are F, S and whatever the rule writes
// to ForDirectConnect. Pictures are compared by identity and then by name, so two sprite objects
// that share a name still match.
Pair_Route GameController::Decide_Pair() {
    const auto* first = First_Clicked_Object.get();
    const auto* second = Second_Clicked_Object.get();
    const auto* firstPicture = Board_Cells::PictureOf(first);
    const auto* secondPicture = Board_Cells::PictureOf(second);
    // An empty cell never matches, not even another empty cell.
    if (!firstPicture || !secondPicture ||
        (firstPicture != secondPicture && firstPicture->name != secondPicture->name))
        return Pair_Route::None(Kind::Different_Pictures);

    // Set only once the pictures match; after a mismatch F and S still name an earlier pair.
    F = first->name();
    S = second->name();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Row and column are read back from the object names that InstantiateLevel builds, so a tile
    // renamed to something ReadCell rejects counts as blocked.
    if (!Board_Cells::ReadCell(F, r1, c1) || !Board_Cells::ReadCell(S, r2, c2))
        return Pair_Route::None(Kind::Turns_Blocked);
    const Pair_Rule rule(Live_Cells{GamePlay::Inst});
    return Route_Of(rule.Decide(r1, c1, r2, c2, &ForDirectConnect), r1, c1, r2, c2);
}

// The route's ends come from the selected tiles, while the cells passed in only locate a corner,
// so they must be the cells of those two tiles in the same order. The number of points also sets
// the pace of the flight: LegTime gives 0.1 s a point for 2 points, 0.05 s for 3 and a thirtieth
// of a second for 4.
Pair_Route GameController::Route_Of(Kind kind, int r1, int c1, int r2, int c2) const {
    switch (kind) {
        case Kind::Neighbours:
        case Kind::Straight:
            return Pair_Route::Through(
                kind, {PositionOf(First_Clicked_Object), PositionOf(Second_Clicked_Object)});
        case Kind::Around_Top:
            return UpDown(kAboveBoard);
        case Kind::Around_Bottom:
            return UpDown(kBelowBoard);
        case Kind::Around_Left:
            return LeftRight(kLeftOfBoard);
        case Kind::Around_Right:
            return LeftRight(kRightOfBoard);
        // The corner lies in the first tile's row and the second tile's column: from cell (1, 2)
        // to cell (4, 6) the route turns at (1, 6).
        case Kind::Horizontal_First:
            return Pair_Route::Through(kind, {PositionOf(First_Clicked_Object), PositionOf(r1, c2),
                                              PositionOf(Second_Clicked_Object)});
        // The opposite corner: for the same two cells the route turns at (4, 2).
        case Kind::Vertical_First:
            return Pair_Route::Through(kind, {PositionOf(First_Clicked_Object), PositionOf(r2, c1),
                                              PositionOf(Second_Clicked_Object)});
        // The refusing kind is kept in the empty route, because Act_On still asks the route
        // whether the first tile's scale has to be reset.
        default:
            return Pair_Route::None(kind);
    }
}

// Tries the straight line alone. ForDirectConnect is not emptied here; that happens when the
// result goes through Act_On.
Pair_Route GameController::DirectConnect(int firstRow, int firstColumn, int secondRow,
                                         int secondColumn) {
    const Pair_Rule rule(Live_Cells{GamePlay::Inst});
    return Route_Of(
        rule.Straight(firstRow, firstColumn, secondRow, secondColumn, &ForDirectConnect), firstRow,
        firstColumn, secondRow, secondColumn);
}

// With a at (-100, 50), b at (200, -40) and f = 195 the points are (-100, 50), (-100, 195), (200,
// 195) and (200, -40). Both outer points keep the first tile's depth.
Pair_Route GameController::UpDown(float f) const {
    const engine::Vec3 a = PositionOf(First_Clicked_Object);
    const engine::Vec3 b = PositionOf(Second_Clicked_Object);
    return Pair_Route::Through(f > 0 ? Kind::Around_Top : Kind::Around_Bottom,
                               {a, {a.x, f, a.z}, {b.x, f, a.z}, b});
}

// UpDown with the axes swapped: for the same two tiles and f = 270 the outer points are (270, 50)
// and (270, -40).
Pair_Route GameController::LeftRight(float f) const {
    const engine::Vec3 a = PositionOf(First_Clicked_Object);
    const engine::Vec3 b = PositionOf(Second_Clicked_Object);
    return Pair_Route::Through(f < 0 ? Kind::Around_Left : Kind::Around_Right,
                               {a, {f, a.y, a.z}, {f, b.y, a.z}, b});
}

// The one-turn legs: each walks in its own direction and goes on as the rule does.

Pair_Route GameController::Walk(Rule_Leg leg, int r1, int c1, int r2, int c2, int step) const {
    const Pair_Rule rule(Live_Cells{GamePlay::Inst});
    // Remains the answer if leg matches no case, so such a value yields a refusal.
    Kind kind = Kind::Turns_Blocked;
    switch (leg) {
        case Rule_Leg::Row_To_Corner:
            kind = rule.Row_To_Corner(r1, c1, r2, c2, step);
            break;
        case Rule_Leg::Column_From_Corner:
            kind = rule.Column_From_Corner(r1, c1, r2, c2, step);
            break;
        case Rule_Leg::Column_To_Corner:
            kind = rule.Column_To_Corner(r1, c1, r2, c2, step);
            break;
        case Rule_Leg::Row_From_Corner:
            kind = rule.Row_From_Corner(r1, c1, r2, c2, step);
            break;
    }
    return Route_Of(kind, r1, c1, r2, c2);
}

// CreateBoard lays columns with rising x and rows with falling y, so a step of +1 goes right or
// down and -1 goes left or up. The route is only returned; nothing is removed until it is passed
// to Act_On.
Pair_Route GameController::Check_Selected____Left__to__Right____Positive(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    return Walk(Rule_Leg::Row_To_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, +1);
}

Pair_Route GameController::Check_Selected____Right__to__Left____Negative(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    return Walk(Rule_Leg::Row_To_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, -1);
}

Pair_Route GameController::Check_Selected___to__Down____Positive(int first_selected_row,
                                                                 int first_selected_column,
                                                                 int second_selected_row,
                                                                 int second_selected_column) const {
    return Walk(Rule_Leg::Column_From_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, +1);
}

Pair_Route GameController::Check_Selected___to__UP____Negative(int first_selected_row,
                                                               int first_selected_column,
                                                               int second_selected_row,
                                                               int second_selected_column) const {
    return Walk(Rule_Leg::Column_From_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, -1);
}

Pair_Route GameController::Check_Selected____Up__to__Down____Positive(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    return Walk(Rule_Leg::Column_To_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, +1);
}

Pair_Route GameController::Check_Selected____Down__to__Up____Negative(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    return Walk(Rule_Leg::Column_To_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, -1);
}

// Easily mistaken for the Left__to__Right version: this one walks Row_From_Corner, that one
// Row_To_Corner.
Pair_Route GameController::Check_Selected___to__RIGHT____Positive(
    int first_selected_row, int first_selected_column, int second_selected_row,
    int second_selected_column) const {
    return Walk(Rule_Leg::Row_From_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, +1);
}

Pair_Route GameController::Check_Selected___to__LEFT____Negative(int first_selected_row,
                                                                 int first_selected_column,
                                                                 int second_selected_row,
                                                                 int second_selected_column) const {
    return Walk(Rule_Leg::Row_From_Corner, first_selected_row, first_selected_column,
                second_selected_row, second_selected_column, -1);
}

// Appends without emptying the lists, so a caller that runs it again must clear both first, as LDF
// does, or each tile in play would be listed twice. When no tile is left in play it ends the
// level.
void GameController::CheckAvailabeCardOnBoard() {
    auto* board = GamePlay::Inst;
    if (!board) return;
    for (const auto& tile : board->CardToSet) {
        const auto* object = tile.get();
        if (!object) continue;
        const auto* controller = object->GetComponent<Tile_Controller>();
        // LDF drops this flag before its flight begins, so tiles of a removal still in the air
        // already count as gone.
        if (!controller || !controller->isAvailabeforPlayOnBoard) continue;
        const auto* image = object->GetComponent<engine::Image>();
        // The two lists grow together, and a tile without an image adds a null picture, so entry k
        // of one belongs to entry k of the other. SuffleCardButton and SuffleDone rely on that.
        board->AvailabeCardOnBoard.push_back(tile);
        board->AvailabeCardOnBoard_Sprites.push_back(image ? image->sprite : nullptr);
    }
    if (board->AvailabeCardOnBoard_Sprites.empty()) Level_Complete();
}
