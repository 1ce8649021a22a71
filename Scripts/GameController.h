#pragma once
// The game screen's controller: the selection and its highlights, the screen's start, the
// connection rules between two selected tiles, the on-board lists, and (in its own block) the
// removal of a matched pair and the hint search.
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/Pair_Route.h"
#include "engine/Audio.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

class GamePlay;
class Tile_Controller;

class GameController : public engine::Component {
  public:
    GameController();

    // The live controller of the game scene, or null.
    inline static GameController* instance = nullptr;

    engine::Ref<engine::GameObject> First_Clicked_Object;
    engine::Ref<engine::GameObject> Second_Clicked_Object;
    engine::Ref<engine::GameObject> Blue1, Blue2;
    engine::Ref<engine::GameObject> Hint1, Hint2;
    bool HINT = false;
    bool HINT1 = false;
    engine::Ref<engine::Button> Hint_Btn;
    engine::Ref<engine::Button> Reset_Btn;
    int Score = 0;
    engine::Ref<engine::LineRenderer> Line;
    float L_4_Box = 0;
    float L_5_Box = 0;
    float L_26_Box = 0;

    engine::Ref<engine::GameObject> Level_Complete_Panel;
    engine::Ref<engine::GameObject> Game_Over_Panel;
    engine::Ref<engine::GameObject> WatchAdsForHint_Panel;
    engine::Ref<engine::GameObject> WatchAdsForReset_Panel;
    engine::Ref<engine::GameObject> Pause_Panel;
    engine::Ref<engine::GameObject> Setting_Panel;

    std::string F, S;                    // tile names of the last tested pair
    std::vector<engine::Vec3> LinePos;   // path points handed to the removal sequence
    std::vector<bool> ForDirectConnect;  // scratch of the straight test

    engine::Ref<engine::Image> ForAnim1;  // flying copy
    engine::Ref<engine::Image> ForAnim2;  // resting copy
    std::vector<engine::Prefab> anim_Butter;
    engine::Ref<engine::GameObject> Parent;
    std::vector<engine::Ref<engine::WaypointPath>> All_Path;
    std::vector<engine::Ref<engine::GameObject>> Possible;

    std::vector<engine::Ref<engine::GameObject>> UP_LIST;
    std::vector<engine::Ref<engine::GameObject>> Down_LIST;
    std::vector<engine::Ref<engine::GameObject>> Left_LIST;
    std::vector<engine::Ref<engine::GameObject>> Right_LIST;

    // Lifecycle.
    void Awake() override;
    void Start() override;
    void Update() override;

    // Puts the first tile's scale back to 1.
    void SetOriginalPos();

    // Tests the selected pair; on a route, hands its points to the removal sequence.
    void MainLogic();
    // The decision of MainLogic for the selected pair, without its effects (F, S and the
    // straight test's scratch are written as MainLogic writes them): the connection rule, its
    // cells mapped to the tiles and their positions.
    Pair_Route Decide_Pair();

    // The legs of the rule (Pair_Rule, Scripts/Pair_Grid.h) for the selected pair, on the board
    // as it is now.
    Pair_Route DirectConnect(int firstRow, int firstColumn, int secondRow, int secondColumn);
    Pair_Route UpDown(float f) const;
    Pair_Route LeftRight(float f) const;

    // Horizontal-first route: its horizontal leg, then its vertical leg.
    Pair_Route Check_Selected____Left__to__Right____Positive(int first_selected_row,
                                                             int first_selected_column,
                                                             int second_selected_row,
                                                             int second_selected_column) const;
    Pair_Route Check_Selected____Right__to__Left____Negative(int first_selected_row,
                                                             int first_selected_column,
                                                             int second_selected_row,
                                                             int second_selected_column) const;
    Pair_Route Check_Selected___to__Down____Positive(int first_selected_row,
                                                     int first_selected_column,
                                                     int second_selected_row,
                                                     int second_selected_column) const;
    Pair_Route Check_Selected___to__UP____Negative(int first_selected_row,
                                                   int first_selected_column,
                                                   int second_selected_row,
                                                   int second_selected_column) const;
    // Vertical-first route: its vertical leg, then its horizontal leg.
    Pair_Route Check_Selected____Up__to__Down____Positive(int first_selected_row,
                                                          int first_selected_column,
                                                          int second_selected_row,
                                                          int second_selected_column) const;
    Pair_Route Check_Selected____Down__to__Up____Negative(int first_selected_row,
                                                          int first_selected_column,
                                                          int second_selected_row,
                                                          int second_selected_column) const;
    Pair_Route Check_Selected___to__RIGHT____Positive(int first_selected_row,
                                                      int first_selected_column,
                                                      int second_selected_row,
                                                      int second_selected_column) const;
    Pair_Route Check_Selected___to__LEFT____Negative(int first_selected_row,
                                                     int first_selected_column,
                                                     int second_selected_row,
                                                     int second_selected_column) const;

    // Appends the tiles still in play and their pictures to the board builder's on-board lists
    // (the caller empties them first); an empty board completes the level.
    void CheckAvailabeCardOnBoard();

    // The removal sequence of the route that MainLogic has just appended to LinePos; the caller
    // starts it, and its first step runs inside that call. Several may run at once: each keeps
    // its own route, picture, tiles and flying copies in its own frame.
    engine::Routine LDF();
    // The level is won (the re-check found no tile in play). Runs once per game screen.
    void Level_Complete();
    // Removal sequences started and not yet at their re-check.
    int Removals_Running() const { return removalsRunning_; }

    // The hint button.
    void OnClkHintBtn();
    // Band searches of the 5 x 8, 7 x 10 and 9 x 12 bands; the 10 x 14 band's runs in OnClkHintBtn.
    void MyHint_less_4level();
    void MyHint_less_25level();
    void MyHint_less_40level();
    // The full search's pair test for the tile at (r, c).
    void All_Possible(int r, int c);
    // The hint display on two tiles, returned for the caller to start.
    engine::Routine HintAnim(engine::Ref<engine::GameObject> one,
                             engine::Ref<engine::GameObject> two);
    // Shows a hint at once, without the timed part.
    void Hints(engine::Ref<engine::GameObject> one, engine::Ref<engine::GameObject> two);

  private:
    // A decision of the rule for the selected pair, named (r1, c1) and (r2, c2), as path points.
    Pair_Route Route_Of(Pair_Route::Kind kind, int r1, int c1, int r2, int c2) const;
    // A one-turn leg of the rule on the board as it is now, as path points.
    enum class Rule_Leg : std::uint8_t {
        Row_To_Corner,
        Column_From_Corner,
        Column_To_Corner,
        Row_From_Corner
    };
    Pair_Route Walk(Rule_Leg leg, int r1, int c1, int r2, int c2, int step) const;
    // What MainLogic does with a decision: a route goes to the removal sequence; some failures
    // put the first tile's scale back.
    void Act_On(const Pair_Route& route);

    // One pass of the hint request (the request repeats it after a shuffle it asked for).
    void Hint_Request();
    // The band search over the top-left rows x columns; Left_LIST and Right_LIST take rows
    // 0 to edgeRows - 1.
    void Band_Search(int rows, int columns, int edgeRows, bool smallestBand);
    // The band's tiles and pictures, read once per search (the pair tests change no picture).
    struct Search_Board;
    void All_Possible(int r, int c, const Search_Board& board);
    void Show_Hint(const engine::Ref<engine::GameObject>& one,
                   const engine::Ref<engine::GameObject>& two);
    // Nothing joinable: asks for a shuffle and notes whether the board was dealt again.
    void Shuffle_For_Hint();
    // A flying or resting copy of its own for a removal that starts while another holds the
    // scene's copies.
    engine::Ref<engine::GameObject> Copy_Of(const engine::Ref<engine::Image>& original);

    int removalsRunning_ = 0;
    std::size_t linePointsInFlight_ = 0;  // LinePos entries that belong to running removals
    bool forAnimInUse_ = false;           // ForAnim1 and ForAnim2 are flying a removal
    bool levelCompleted_ = false;
    bool hintAgain_ = false;              // the last hint pass had the board shuffled
    engine::SequenceId hintDisplay_ = 0;  // the newest HintAnim
    bool hintPlaying_ = false;            // a HintAnim is in its 2 s

  public:
    // The off marks of the settings panel's music and sound switches.
    engine::Ref<engine::GameObject> Music_Off;
    engine::Ref<engine::GameObject> Sound_Off;

    // The game screen's buttons and the buttons of its popups.
    void Pause_Btn_Click();
    void Setting_Btn_Click();
    void Quit_Btn_Click();
    void Home_Btn_Click();
    void Retry_Btn_Click();
    void Next_Btn_Click();
    void Resume_Btn_Click();
    void Setting_Panel_Close_Click();
    void Watch_Ads_Hint_Click();
    void Watch_Ads_Hint_Close_Click();
    void Watch_Ads_Reset_Click();
    void Watch_Ads_Reset_Close_Click();
    void Music_On_Off_Btn_Click();
    void Sound_On_Off_Btn_Click();

    // Delayed steps, run by name with Invoke.
    void Wait_Ads();
    void Wait_Home_Scene();
    void Wait_Main_Scene();

  private:
    // Names the delayed steps. Runs while the controller is being made, so that level
    // completion finds Wait_Ads before any button was pressed.
    bool Register_Panel_Steps();
    [[maybe_unused]] bool panelStepsRegistered_ = Register_Panel_Steps();

    // The two offers differ only in their panel and the payout flag their ad sets.
    void Close_Offer(const engine::Ref<engine::GameObject>& panel);
    void Accept_Offer(const engine::Ref<engine::GameObject>& panel, bool GamePlay::*payoutFlag);

    engine::InstanceClaim<GameController> instance_{instance};
};
