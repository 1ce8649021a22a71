/*
 * Turns presses into a selection of two tiles held in the game controller. The first press fills
 * one slot and the second fills the other, which at once either cancels the selection or starts
 * the pair test. Both slots are empty again afterwards, ready for the next pair.
 */
#include "Scripts/Tile_Controller.h"

#include "Scripts/GameController.h"
#include "Scripts/SoundBase.h"

void Tile_Controller::Awake() {
    if (!Tiles)
        if (auto* animator = gameObject().GetComponent<engine::Animator>())
            Tiles = animator->refAs<engine::Animator>();
}

bool Tile_Controller::HasPicture() const {
    const auto* image = gameObject().GetComponent<engine::Image>();
    return image && image->sprite;
}

void Tile_Controller::PlayState(const char* state) {
    if (Tiles) Tiles->Play(state);
}

void Tile_Controller::Tile_Prefab_Click() {
    GameController* G = GameController::instance;
    if (!G) return;
    const engine::Ref<engine::GameObject> self = gameObject().ref();

    // A tile without a picture fills neither slot, so pressing one leaves a first selection
    // standing.
    if (!G->First_Clicked_Object && HasPicture()) {
        SoundBase::PlayOnce(&SoundBase::Btnclick);
        G->First_Clicked_Object = self;
        G->HINT = false;
        G->HINT1 = false;
        PlayState("Tile_Scale");
    } else if (!G->Second_Clicked_Object && HasPicture()) {
        SoundBase::PlayOnce(&SoundBase::Btnclick);
        G->Second_Clicked_Object = self;
        PlayState("Tile_Scale");
    }

    // Whatever the pair test decides, the selection is over when a second tile was pressed.
    if (G->Second_Clicked_Object && G->First_Clicked_Object &&
        G->Second_Clicked_Object->name() == G->First_Clicked_Object->name()) {
        // The same tile pressed twice fills both slots; equal names cancel the selection without a
        // pair test.
        PlayState("Tile_Stop");
        G->SetOriginalPos();
        G->First_Clicked_Object.reset();
        G->Second_Clicked_Object.reset();
    } else if (G->First_Clicked_Object && G->Second_Clicked_Object) {
        // This rests the second tile only; the first tile's animator is not touched here.
        PlayState("Tile_Stop");
        G->MainLogic();
        G->First_Clicked_Object.reset();
        G->Second_Clicked_Object.reset();
    }
}
