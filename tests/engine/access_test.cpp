// What assistive technology is told a frame shows, read from its draw list: cells named by their
// pictures, buttons by their captions and counts, dialogs by their titles and texts, marks on
// the cells they are drawn over; nothing that is hidden or transparent; and the focus frame put
// on a control from outside, as a screen reader's cursor does.
#include "engine/Access.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Focus.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "support/CanvasWorld.h"

using namespace engine;

namespace {

// Each test builds a small screen, draws it into a DrawList, turns that list into a flat vector of
// AccessNode and looks nodes up by their full spoken name. The fixture's SetUp makes the whole
// scene once per test; tests then change a component or an active flag and call Nodes() again to
// see the effect. Nodes point at their parents by index into the same vector, so a lookup and its
// parent check must use one and the same result. Key presses go in through the headless backend
// and take effect when the world steps.
SpriteRef Named(std::string name, std::string spoken) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->spokenName = std::move(spoken);
    return s;
}

// A 2 x 2 board, a hint button with a counter, a check box, a title and a popup with a button.
struct AccessFixture : ::testing::Test, testsupport::CanvasWorld {
    Text* counter = nullptr;
    CanvasGroup* popup = nullptr;
    GameObject* panel = nullptr;
    GameObject* mark = nullptr;
    std::vector<std::string> pressed;

    void SetUp() override {
        GameObject& board = Child(*canvas, "Board", {200, 0, 0}, {400, 400});
        auto& grid = board.AddComponent<Accessible>();
        grid.role = AccessRole::Grid;
        grid.name = "Board";
        // On the grid these two are counts; on a cell they are zero-based positions, which are
        // spoken from one: row 0, column 1 is heard as "row 1, column 2".
        grid.row = grid.column = 2;
        // The sprite's own name "1" differs from its spoken one, so the expected names can only
        // come from spokenName.
        const SpriteRef morpho = Named("1", "Blue morpho");
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // Names are row then column: "01" is r = 0, c = 1 and sits at (75, 75), top right,
                // since y grows upwards.
                GameObject& tile = Child(board, std::to_string(r) + std::to_string(c),
                                         {float(c) * 150 - 75, 75 - float(r) * 150, 0}, {100, 100});
                auto& image = tile.AddComponent<Image>();
                image.sprite = morpho;
                // Tile "10" keeps its sprite and button but is fully transparent, so it must be
                // told as "Empty" and not pressable.
                image.color = {1, 1, 1, r == 1 && c == 0 ? 0.0f : 1.0f};  // one cleared
                tile.AddComponent<Button>().AddListener(
                    [this, &tile] { pressed.push_back(tile.name()); });
                auto& cell = tile.AddComponent<Accessible>();
                cell.role = AccessRole::Cell;
                cell.row = r;
                cell.column = c;
            }
        // Centred on tile "01" and 110 wide, it spans 20 to 130 across and stays clear of the
        // neighbour, which ends at -25. Being created after the tiles, it is drawn over them.
        mark = &Child(board, "Selected", {75, 75, 0}, {110, 110});
        // The mark covers the whole tile, so it must let presses through to the button beneath.
        mark->AddComponent<Image>().raycastTarget = false;
        auto& selected = mark->AddComponent<Accessible>();
        selected.role = AccessRole::Mark;
        selected.name = "selected";

        GameObject& hint = Child(*canvas, "Hint_Btn", {-400, 100, 0}, {160, 120});
        hint.AddComponent<Image>();
        hint.AddComponent<Button>();
        Caption(hint, "Caption", "Hint");
        counter = &Caption(hint, "Count", "3");
        // The braces stand for the drawn text: "3" is told as "3 left" and joined to the button's
        // caption as "Hint, 3 left".
        counter->gameObject().AddComponent<Accessible>().name = "{} left";

        GameObject& box = Child(*canvas, "toggle", {-400, -100, 0}, {80, 80});
        box.AddComponent<Image>();
        box.AddComponent<Toggle>();
        Caption(box, "Text", "I agree");

        // The line break must come out as a space, giving "Stage 7".
        Caption(*canvas, "Level", "Stage\n7");

        panel = &Child(*canvas, "Panel", {}, {1280, 720});
        GameObject& content = Child(*panel, "Content", {}, {1280, 720});
        popup = &content.AddComponent<CanvasGroup>();
        // The popup is hidden twice over, by this opacity and by the inactive panel below, so a
        // test can lift one and see that the other still hides it.
        popup->alpha = 0;
        auto& dialog = content.AddComponent<Accessible>();
        dialog.role = AccessRole::Dialog;
        dialog.name = "Paused";
        Caption(content, "Title", "Paused");
        Caption(content, "Message", "Take a breath.");
        GameObject& resume = Child(content, "Resume_Btn", {0, -150, 0}, {300, 100});
        resume.AddComponent<Image>();
        resume.AddComponent<Button>();
        Caption(resume, "Text", "Resume");
        panel->SetActive(false);
    }

    GameObject& Child(GameObject& parent, std::string name, Vec3 at, Vec2 size) {
        GameObject& o = world.CreateObject(std::move(name), &parent.transform());
        o.transform().localPosition = at;
        o.transform().SetSize(size);
        return o;
    }
    Text& Caption(GameObject& parent, std::string name, std::string text) {
        auto& t = Child(parent, std::move(name), {}, {200, 60}).AddComponent<Text>();
        t.text = std::move(text);
        t.color = {0, 0, 0, 1};
        return t;
    }
    std::vector<AccessNode> Nodes() {
        // The list is built afresh on each call, so changes to the scene show without a step. The
        // focus is asked about the same list that is described.
        const DrawList list = BuildDrawList(world);
        return DescribeForAccess(list, world.focus().framed(list));
    }
    // Returns the first exact match, or null. The pointer leads into the caller's vector, so with
    // a temporary it is good only until the end of that expression.
    static const AccessNode* Find(const std::vector<AccessNode>& nodes, std::string_view name) {
        for (const AccessNode& n : nodes)
            if (n.name == name) return &n;
        return nullptr;
    }
};

TEST_F(AccessFixture, NamesComeFromWhatIsDrawn) {
    std::vector<AccessNode> nodes = Nodes();
    const AccessNode* grid = Find(nodes, "Board");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role, AccessRole::Grid);
    EXPECT_EQ(grid->row, 2);

    struct Case {
        const char* name;
        AccessRole role;
        bool pressable;
    };
    for (const Case& c :
         {Case{"Blue morpho, row 1, column 1", AccessRole::Cell, true},
          Case{"Blue morpho, row 1, column 2", AccessRole::Cell, true},
          Case{"Empty, row 2, column 1", AccessRole::Cell, false},
          Case{"Hint, 3 left", AccessRole::Button, true},
          Case{"I agree", AccessRole::CheckBox, true}, Case{"Stage 7", AccessRole::Label, false}}) {
        const AccessNode* n = Find(nodes, c.name);
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(n->role, c.role) << c.name;
        EXPECT_EQ(n->pressable, c.pressable) << c.name;
        if (c.role == AccessRole::Cell) {
            // Comparing addresses shows that the parent is this very grid node, not merely one of
            // the same name.
            EXPECT_EQ(&nodes[std::size_t(n->parent)], grid);
        }
    }
    // The mark names the cell it is drawn over, and no other.
    EXPECT_EQ(Find(nodes, "Blue morpho, row 1, column 2")->marks,
              std::vector<std::string>{"selected"});
    EXPECT_TRUE(Find(nodes, "Blue morpho, row 1, column 1")->marks.empty());
    // Nothing of the popup while it is hidden, nor the counter's words once it shows no count.
    EXPECT_EQ(Find(nodes, "Paused"), nullptr);
    EXPECT_EQ(Find(nodes, "Take a breath."), nullptr);

    counter->text = "";
    mark->SetActive(false);
    // Refilling the vector leaves the earlier grid pointer stale; it must not be used from here
    // on.
    nodes = Nodes();
    // The match is on the whole name, so a leftover comma or "left" after the caption would fail
    // here.
    EXPECT_NE(Find(nodes, "Hint"), nullptr);
    EXPECT_TRUE(Find(nodes, "Blue morpho, row 1, column 2")->marks.empty());
}

TEST_F(AccessFixture, APopupIsADialogOnceItShowsWithItsTextsAndButtons) {
    panel->SetActive(true);
    EXPECT_EQ(Find(Nodes(), "Paused"), nullptr) << "still transparent";
    popup->alpha = 1;
    const std::vector<AccessNode> nodes = Nodes();
    const AccessNode* dialog = Find(nodes, "Paused");
    ASSERT_NE(dialog, nullptr);
    // The title's text is also "Paused". As the first match is taken, this fails if the title is
    // listed on its own ahead of the dialog.
    EXPECT_EQ(dialog->role, AccessRole::Dialog);
    EXPECT_EQ(dialog->description, "Take a breath.");
    const AccessNode* resume = Find(nodes, "Resume");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(&nodes[std::size_t(resume->parent)], dialog);
    EXPECT_EQ(Find(nodes, "Take a breath."), nullptr) << "said by the dialog, not again alone";
}

TEST_F(AccessFixture, TheCursorFramesAControlAndEnterPressesIt) {
    Component* cell = world.Find("01")->GetComponent<Button>();
    Component* cleared = world.Find("10")->GetComponent<Button>();
    // Tried before anything is framed: the cleared tile has a button but draws nothing, so the
    // frame is refused.
    EXPECT_FALSE(world.focus().Frame(world, cleared)) << "nothing to press there";
    ASSERT_TRUE(world.focus().Frame(world, cell));
    const std::vector<AccessNode> nodes = Nodes();
    const AccessNode* framed = Find(nodes, "Blue morpho, row 1, column 2");
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->focused);
    backend.TapKey(KeyCode::Return);
    world.Step();
    // Comparing the whole list also proves that one tap gives exactly one press.
    EXPECT_EQ(pressed, std::vector<std::string>{"01"});
    // The arrows go on from there.
    backend.TapKey(KeyCode::Left);
    world.Step();
    EXPECT_TRUE(Find(Nodes(), "Blue morpho, row 1, column 1")->focused);
}

}  // namespace
