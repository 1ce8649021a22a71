/*
 * Builds a hidden one-line notice on a canvas that outlives scene changes, and leaves a component
 * on that canvas holding a reference to it.
 */
#include "scenes/UnsavedNotice.h"

#include "Scripts/Unsaved_Notice.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Widgets.h"
#include "scenes/art/Artwork.h"

void BuildUnsavedNotice(engine::World& world, const art::Artwork* art) {
    // The search covers inactive objects and uses the root name given to Instantiate below, so the
    // two strings must stay equal.
    if (world.FindIncludingInactive("Unsaved_Notice")) return;
    engine::GameObject& root = world.Instantiate(
        [&](engine::GameObject& canvas) {
            // Over the screens and their panels, under a full-screen ad's loader.
            canvas.AddComponent<engine::ScreenFitCanvas>().sortingOrder = 15;
            auto& watch = canvas.AddComponent<Unsaved_Notice>();

            // One line at the top edge, above the boards' frames and the panels' cards.
            constexpr engine::Vec2 kSize{700, 58};
            // Hung from the top centre, the 58-high card has its middle at -33, which leaves a gap
            // of 4 units above it. With artwork the header band is as tall as the card itself.
            engine::GameObject& notice =
                widgets::Card(world, canvas, "Unsaved_Notice_Card", {0, -kSize.y * 0.5f - 4, 0},
                              kSize, art, art::ColourOf(art::Tone::Secondary), art ? kSize.y : 0);
            notice.transform().anchorMin = notice.transform().anchorMax = {0.5f, 1};
            if (auto* image = notice.GetComponent<engine::Image>()) image->raycastTarget = false;
            widgets::Label(world, notice, "Unsaved_Notice_Text", "Progress cannot be saved for now",
                           {0, 0, 0}, widgets::kSmallSize,
                           art ? widgets::kWhite : widgets::kSecondary, true);
            notice.SetActive(false);
            watch.Notice = notice.ref();
        },
        "Unsaved_Notice", {}, nullptr);
    world.DontDestroyOnLoad(root);
}
