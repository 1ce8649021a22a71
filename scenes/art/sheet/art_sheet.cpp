// flitter-art-sheet DIR: writes the game's artwork to PNG files in DIR, to look at it outside
// the game: the tiles, the butterflies, the backgrounds and the user-interface pieces.
#include <filesystem>
#include <iostream>
#include <vector>

#include "scenes/art/Artwork.h"
#include "scenes/art/Paint.h"

// Draws the artwork once, then gathers sprites into lists and writes each list as one PNG. Any
// argument count but one prints the usage and returns 2 before anything is drawn or created.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: flitter-art-sheet DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Creates missing parent directories too and accepts a directory that already exists. Any
    // other failure throws, and nothing here catches it, so the program ends before drawing.
    std::filesystem::create_directories(dir);
    auto art = art::Artwork::Draw();
    art::WriteSheet(art->tiles(), 6, 128, dir / "tiles.png");
    art::WriteSheet(art->butterflies(), 6, 128, dir / "butterflies.png");

    // Holds two sprites for each of the four sceneries, then the home background and the cover: 4
    // x 2 + 2 = 10.
    std::vector<engine::SpriteRef> backgrounds;
    for (auto s :
         {art::Scenery::Meadow, art::Scenery::Sky, art::Scenery::Dusk, art::Scenery::Night}) {
        backgrounds.push_back(art->BoardBackground(s, {1370, 785}));
        backgrounds.push_back(art->ScreenBackground(s, {1920, 1080}));
    }
    backgrounds.push_back(art->HomeBackground({1920, 1080}));
    backgrounds.push_back(art->Cover({1920, 1080}));
    art::WriteSheet(backgrounds, 2, 64, dir / "backgrounds.png");
    std::vector<engine::SpriteRef> ads;
    // These letters must match those in services/AdNetworks.h, since the tint is chosen by letter.
    for (char network : {'G', 'U', 'I'}) ads.push_back(art->AdScreen(network, {1920, 1080}));
    ads.push_back(art->AdFrame({640, 100}));
    art::WriteSheet(ads, 2, 64, dir / "ads.png");

    std::vector<engine::SpriteRef> ui{art->Card({960, 640}, 130, art::ColourOf(art::Tone::Plain)),
                                      art->Panel({440, 900})};
    art::WriteSheet(ui, 2, 64, dir / "cards.png");
    std::vector<engine::SpriteRef> pieces;
    for (auto t : {art::Tone::Primary, art::Tone::Secondary, art::Tone::Plain, art::Tone::Gold})
        pieces.push_back(art->Button(t, {320, 120}));
    pieces.push_back(art->Button(art::Tone::Plain, {180, 150}));
    pieces.push_back(art->BarTrack({400, 40}));
    pieces.push_back(art->BarFill({400, 40}));
    pieces.push_back(art->AdFrame({320, 50}));
    art::WriteSheet(pieces, 4, 64, dir / "buttons.png", art::Hex(0xe8e0d0));
    std::vector<engine::SpriteRef> small;
    // The cast needs the Icon values to run from 0 to kIcons - 1 without gaps. An icon added
    // within that range joins the sheet by itself.
    for (int i = 0; i < art::kIcons; ++i) small.push_back(art->IconOf(static_cast<art::Icon>(i)));
    small.push_back(art->Badge());
    small.push_back(art->GlowFrame());
    small.push_back(art->CheckBox());
    art::WriteSheet(small, 10, 96, dir / "icons.png", art::Hex(0x5c79b8));
    std::cout << "wrote the artwork to " << dir.string() << "\n";
    return 0;
}
