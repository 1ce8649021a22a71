/*
 * Builds a strip for a native ad inside a panel, hidden at first, and hands its picture, texts and
 * root object to a manager component placed on that panel.
 */
#include "scenes/NativeAdArea.h"

#include "Ads_Manager/NativeAdsManager.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Widgets.h"

using widgets::Child;
using widgets::kInk;
using widgets::Label;

engine::GameObject& BuildNativeAdArea(engine::World& world, engine::GameObject& parent, float y) {
    // The manager sits on the parent itself, so every showing of the panel asks for a new ad.
    auto& manager = parent.AddComponent<NativeAdsManager>();
    engine::GameObject& area = Child(world, parent, "Native_Ad", {0, y, 0}, {860, 90});
    area.AddComponent<engine::Image>().color = {0.93f, 0.93f, 0.90f, 1};
    auto& press = area.AddComponent<engine::Button>();
    // The ad is looked up at press time, so a press reaches whichever one is shown then; with the
    // manager gone, no ad or no click handler, it does nothing.
    press.AddListener([target = manager.refAs<NativeAdsManager>()] {
        if (target && target->shownAd() && target->shownAd()->PerformClick)
            target->shownAd()->PerformClick();
    });
    engine::GameObject& icon = Child(world, area, "Native_Icon", {-380, 0, 0}, {72, 72});
    auto& image = icon.AddComponent<engine::Image>();
    image.color = {1, 1, 1, 1};
    // Lets presses on the icon reach the strip's button.
    image.raycastTarget = false;
    engine::Text& head = Label(world, area, "Native_Head", "", {20, 22, 0}, 26, kInk, true);
    engine::Text& body = Label(world, area, "Native_Body", "", {20, -6, 0}, 20);
    engine::Text& store = Label(world, area, "Native_Store", "", {20, -30, 0}, 18);
    // Centred at x 20, a 640 wide text spans -300 to 340, clear of the icon's right edge at -344.
    for (engine::Text* t : {&head, &body, &store}) t->transform().sizeDelta.x = 640;
    manager.AdsImage = image.refAs<engine::Image>();
    manager.HeadText = head.refAs<engine::Text>();
    manager.BodyText = body.refAs<engine::Text>();
    manager.StoreText = store.refAs<engine::Text>();
    manager.Ad_Object = area.ref();
    // Hides only the strip; the manager's own object, the parent, is unaffected.
    area.SetActive(false);
    return area;
}
