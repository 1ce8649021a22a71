#pragma once
// The board builder: reads the stored level, lays out the band's grid of tiles, deals the
// pictures in pairs, seeds the level timer, and keeps the counters on screen every frame.
// It owns the board model the rest of the game reads: `squares`, `CardToSet` and the deck.
//
// A tile's name is its row digit followed by its column number ("05", "312"); readers take the
// first character as the row. An empty cell is a tile with no picture whose
// `isAvailabeforPlayOnBoard` is false.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"
#include "engine/Ui.h"

class Tile_Controller;

class GamePlay : public engine::Component {
  public:
    using TileRef = engine::Ref<engine::GameObject>;

    static constexpr int kMaxRows = 10;
    static constexpr int kMaxColumns = 14;

    // Level bands: the levels that share a board size.
    enum class Band { Five_Eight, Seven_Ten, Nine_Twelve, Ten_Fourteen };
    static Band BandOf(int level);
    static int Rows(Band band);
    static int Columns(Band band);
    // Seconds on the level timer at the start of this level.
    static float LevelTime(int level);
    // Height over width above 9/16 (single precision); 16:9 landscape itself is wide.
    static bool IsTallScreen(int width, int height);
    // A hint or shuffle count as its badge shows it: past two digits "99+", and none below 0
    // (a count below 1 buys nothing).
    static constexpr int kBadgeMost = 99;
    static std::string BadgeText(int count);

    inline static GamePlay* Inst = nullptr;

    // Scene configuration.
    engine::Prefab Tiles;  // the tile template
    engine::SpriteRef Five_eight;
    engine::SpriteRef seven_ten;
    engine::SpriteRef nighen_twelve;
    engine::SpriteRef ten_fourteen;
    engine::Vec3 Start_Pos{};  // placement cursor; z comes from the scene and is never changed
    engine::Ref<engine::GameObject> Board;             // parent of every tile
    std::vector<engine::SpriteRef> Butterfly_Sprites;  // picture names "1", "2", ... in order

    // The board model.
    std::vector<TileRef> CardToSet;                      // every tile, in creation order
    std::vector<engine::SpriteRef> CardsOriginalSprite;  // the deck: entry k goes to tile k
    std::array<std::array<TileRef, kMaxColumns>, kMaxRows>
        squares{};                                               // (row, column); row 0 on top
    std::vector<TileRef> AvailabeCardOnBoard;                    // tiles still in play
    std::vector<engine::SpriteRef> AvailabeCardOnBoard_Sprites;  // their pictures, same order

    // Counters on the game screen (Score_Text is written by the game-screen controller).
    engine::Ref<engine::Text> HintText;
    engine::Ref<engine::Text> ResetText;
    engine::Ref<engine::Text> Level_Text;
    engine::Ref<engine::Text> Score_Text;
    // Texts of the result panels.
    engine::Ref<engine::Text> Stage;
    engine::Ref<engine::Text> Score;
    engine::Ref<engine::Text> Stage1;
    engine::Ref<engine::Text> Score1;

    int Butterfly_No = 0;  // picture index of the pair slot being placed
    int Random_Limit = 0;  // pictures, from the start of Butterfly_Sprites, the band draws from

    engine::Ref<engine::GameObject> SoundOff_icon;
    engine::Ref<engine::GameObject> MusicOff_icon;
    engine::Ref<engine::GameObject> S;  // stretched rectangle whose insets follow the screen

    bool IsAnim_Stop = false;  // a hint animation is playing: leave the tiles' states alone
    bool isHint_reward = false;
    bool isResetreward = false;

    GamePlay();
    void Awake() override;
    void Start() override;
    void Update() override;

    void CreateBoard();
    void InstantiateLevel(int i, int j, engine::Vec3 pos);
    void My_insert_Buterfly();
    void Suffle_Card_Positions();
    void Set_Random();
    // Result texts of the level-complete and game-over panels, for the stored level.
    void Set_Text_Cmplt(int score);

    // The shuffle request: spends a stored shuffle and deals the pictures in play out again
    // over the tiles in play, or opens the shuffle offer when none is left.
    void SuffleCardButton();
    // Gives tile i of AvailabeCardOnBoard picture i of AvailabeCardOnBoard_Sprites.
    void SuffleDone();
    // Lets the shuffle button respond again (run by name after a shuffle).
    void Wait_Enable_Btn();

    // The band this board was built for (valid once the scene has started).
    Band band() const { return band_; }
    // The level this board was built for: the stored level may move on meanwhile, when
    // another copy of the game (another tab) wins a level.
    int PlayedLevel() const { return level_; }

    // Sets S's corner offsets for a screen; shapes outside the listed ranges leave S alone.
    static void FitRect(engine::Transform& rect, int width, int height);

  private:
    int StoredLevel() const;
    engine::SpriteRef Picture(int index) const;
    void ReachAcrossGaps(int rows, int columns, engine::Vec2 tileSize);

    Band band_ = Band::Five_Eight;
    int level_ = 0;
    bool tall_ = false;

    // What tile k of CardToSet rests with, looked up again only when that slot holds another
    // object or the object gained a component.
    struct TileRest {
        std::uint64_t tile = 0;  // object ids start at 1
        std::size_t components = 0;
        Tile_Controller* handler = nullptr;
        engine::Animator* animator = nullptr;
    };
    static const TileRest& RestOf(TileRest& rest, const engine::GameObject& tile);
    std::vector<TileRest> rests_;

    // A counter's text, rebuilt only when its value changes.
    struct ShownCount {
        int value = 0;
        std::string text;
        bool built = false;
    };
    static void Show(engine::Text* label, ShownCount& shown, int value, const char* prefix);
    ShownCount shownLevel_;
    // A count on a button's badge: whatever its size, it stays inside the badge.
    struct ShownBadge {
        int value = 0;
        std::string text;
        int fontSize = 0;  // the label's own size, for up to two digits
        int shownSize = 0;
        bool built = false;
    };
    static void ShowBadge(engine::Text* label, ShownBadge& shown, int value);
    ShownBadge shownHints_, shownResets_;

    engine::InstanceClaim<GamePlay> instance_{Inst};
};

// Decimal text of a float as the log shows it: the shortest text that reads back as the same
// value, so whole numbers print without a fraction ("-770").
std::string FloatText(float value);
