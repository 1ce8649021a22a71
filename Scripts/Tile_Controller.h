#pragma once
// The press handler on every tile: records the first and second selected tile in the
// game-screen controller and hands a complete pair to the connection test.
#include "engine/Object.h"
#include "engine/Ui.h"

class Tile_Controller : public engine::Component {
  public:
    bool isAvailabeforPlayOnBoard = true;  // cleared when the tile's pair is removed
    // The tile's own animation states: "Tile_Scale" pressed, "Tile_Stop" rest, "Tile_Hint".
    engine::Ref<engine::Animator> Tiles;

    void Awake() override;
    void Tile_Prefab_Click();

  private:
    bool HasPicture() const;
    void PlayState(const char* state);
};
