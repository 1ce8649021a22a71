// The artwork: every butterfly drawn, the 24 told apart without colour, the same pixels every
// run, pieces shared only while held and drawn well at the size they show, and sprites in the
// straight-alpha form the back ends expect.
#include "scenes/art/Artwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scenes/art/Butterflies.h"
#include "scenes/art/Paint.h"

namespace {

struct Grey {
    std::vector<float> luma;
    std::vector<bool> wing;  // the silhouette: mostly opaque pixels
};

Grey GreyOf(const engine::Sprite& s) {
    Grey g;
    for (std::uint32_t p : s.OwnPixels()) {
        const float r = float((p >> 16) & 0xff) / 255, gr = float((p >> 8) & 0xff) / 255,
                    b = float(p & 0xff) / 255;
        g.luma.push_back(0.2126f * r + 0.7152f * gr + 0.0722f * b);
        g.wing.push_back((p >> 24) > 127);
    }
    return g;
}

// Share of the two silhouettes' union that only one of them covers.
double SilhouetteDifference(const Grey& a, const Grey& b) {
    std::size_t either = 0, one = 0;
    for (std::size_t k = 0; k < a.wing.size(); ++k) {
        if (a.wing[k] || b.wing[k]) ++either;
        if (a.wing[k] != b.wing[k]) ++one;
    }
    return either ? double(one) / double(either) : 0;
}

// Mean grey-level difference where both have wings.
double PatternDifference(const Grey& a, const Grey& b) {
    std::size_t both = 0;
    double sum = 0;
    for (std::size_t k = 0; k < a.wing.size(); ++k)
        if (a.wing[k] && b.wing[k]) {
            ++both;
            sum += std::fabs(a.luma[k] - b.luma[k]);
        }
    return both ? sum / double(both) : 0;
}

double Coverage(const engine::Sprite& s) {
    const std::vector<std::uint32_t> pixels = s.OwnPixels();
    std::size_t opaque = 0;
    for (std::uint32_t p : pixels) opaque += (p >> 24) > 127;
    return double(opaque) / double(pixels.size());
}

TEST(Artwork, EveryButterflyIsDrawnOnItsTileAndAlone) {
    auto art = art::Artwork::Draw(1, 30);
    ASSERT_EQ(art->tiles().size(), 30u);
    ASSERT_EQ(art->butterflies().size(), 30u);
    for (std::size_t i = 0; i < 30; ++i) {
        for (const auto& sprite : {art->tiles()[i], art->butterflies()[i]}) {
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->name, std::to_string(i + 1));
            EXPECT_GT(sprite->width, 0);
            EXPECT_TRUE(sprite->pixels.empty()) << "drawn by the painter that shows it";
            ASSERT_EQ(sprite->OwnPixels().size(), std::size_t(sprite->width) * sprite->height);
        }
        // A butterfly fills a fair part of its square; a tile is a card almost edge to edge.
        EXPECT_GT(Coverage(*art->butterflies()[i]), 0.15) << i + 1;
        EXPECT_GT(Coverage(*art->tiles()[i]), 0.75) << i + 1;
    }
}

TEST(Artwork, NoTwoOfTheFirst24ShareOutlineAndPattern) {
    std::set<std::pair<art::Outline, art::Pattern>> seen;
    std::set<art::Outline> inFirstTwelve;
    for (int i = 0; i < 24; ++i) {
        const art::ButterflyDesign d = art::DesignOf(i);
        EXPECT_TRUE(seen.insert({d.outline, d.pattern}).second)
            << "picture " << i + 1 << " repeats " << art::NameOf(d.outline) << " with "
            << art::NameOf(d.pattern);
        if (i < 12) inFirstTwelve.insert(d.outline);
    }
    // The smallest boards draw from the first twelve: they already show every outline.
    EXPECT_EQ(inFirstTwelve.size(), 4u);
}

// A listener tells the pictures apart by name: every name differs, says the wing outline the
// picture shows, and is what both its tile and its lone butterfly are called.
TEST(Artwork, EveryButterflyHasItsOwnSpokenNameThatSaysItsOutline) {
    auto art = art::Artwork::Draw(1, 30);
    std::set<std::string> names;
    for (int i = 0; i < 30; ++i) {
        const std::string name = art->tiles()[std::size_t(i)]->spokenName;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        EXPECT_EQ(art->butterflies()[std::size_t(i)]->spokenName, name);
        const char* outline = "";
        switch (art::DesignOf(i).outline) {
            case art::Outline::Rounded:
                outline = "roundwing";
                break;
            case art::Outline::Swallowtail:
                outline = "swallowtail";
                break;
            case art::Outline::LongForewing:
                outline = "longwing";
                break;
            case art::Outline::Scalloped:
                outline = "scallopwing";
                break;
        }
        EXPECT_NE(name.find(outline), std::string::npos) << name << " is a " << outline;
    }
}

// Players who cannot tell colours apart still see pairs: in grey, every two of the first 24
// differ both in their outline and in what their wings show.
TEST(Artwork, TheFirst24DifferPairwiseInGrey) {
    auto art = art::Artwork::Draw(1, 24);
    std::vector<Grey> grey;
    for (const auto& b : art->butterflies()) grey.push_back(GreyOf(*b));
    double leastShape = 1, leastPattern = 1;
    for (std::size_t i = 0; i < grey.size(); ++i)
        for (std::size_t j = i + 1; j < grey.size(); ++j) {
            const double shape = SilhouetteDifference(grey[i], grey[j]);
            const double pattern = PatternDifference(grey[i], grey[j]);
            EXPECT_GT(shape, 0.05)
                << "pictures " << i + 1 << " and " << j + 1 << " have nearly the same outline";
            EXPECT_GT(pattern, 0.10)
                << "pictures " << i + 1 << " and " << j + 1 << " look alike in grey";
            leastShape = std::min(leastShape, shape);
            leastPattern = std::min(leastPattern, pattern);
        }
    RecordProperty("least_silhouette_difference", std::to_string(leastShape));
    RecordProperty("least_grey_pattern_difference", std::to_string(leastPattern));
}

TEST(Artwork, DrawsTheSamePixelsEveryTime) {
    auto one = art::Artwork::Draw(1, 24);
    auto two = art::Artwork::Draw(1, 24);
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(one->tiles()[i]->OwnPixels(), two->tiles()[i]->OwnPixels()) << i + 1;
        EXPECT_EQ(one->butterflies()[i]->OwnPixels(), two->butterflies()[i]->OwnPixels()) << i + 1;
    }
    for (auto s :
         {art::Scenery::Meadow, art::Scenery::Sky, art::Scenery::Dusk, art::Scenery::Night})
        EXPECT_EQ(one->BoardBackground(s, {1370, 785})->OwnPixels(),
                  two->BoardBackground(s, {1370, 785})->OwnPixels());
    EXPECT_EQ(one->Card({960, 640}, 130, art::Hex(0x5c79b8))->OwnPixels(),
              two->Card({960, 640}, 130, art::Hex(0x5c79b8))->OwnPixels());
}

TEST(Artwork, SizedPiecesAreSharedWhileHeldAndSizedForTheScreen) {
    auto art = art::Artwork::Draw(1, 0);
    const engine::SpriteRef button = art->Button(art::Tone::Primary, {320, 120});
    EXPECT_EQ(button->width, 320);
    EXPECT_EQ(button->height, 120);
    EXPECT_EQ(art->Button(art::Tone::Primary, {320, 120}), button) << "shared, not made again";
    EXPECT_NE(art->Button(art::Tone::Secondary, {320, 120}), button);
    EXPECT_NE(art->Button(art::Tone::Primary, {180, 120}), button);
    // Backgrounds are soft: drawn at half size and stretched to the size they show.
    const engine::SpriteRef board = art->BoardBackground(art::Scenery::Night, {1370, 785});
    EXPECT_EQ(board->width, 685);
    EXPECT_EQ(board->height, 393);
    EXPECT_FALSE(board->sharpAtAnySize);
    EXPECT_TRUE(button->sharpAtAnySize);

    // Once nothing holds a piece, the artwork does not keep it either: a scene's pictures go
    // with the scene.
    std::weak_ptr<const engine::Sprite> gone = art->Card({960, 640}, 130, art::Hex(0x5c79b8));
    EXPECT_TRUE(gone.expired());

    // Meant for a smaller screen, the pieces are as many pixels as they show.
    auto small = art::Artwork::Draw(0.5f, 0);
    const engine::SpriteRef half = small->Button(art::Tone::Primary, {320, 120});
    EXPECT_EQ(half->width, 160);
    EXPECT_EQ(half->height, 60);
    EXPECT_EQ(small->BoardBackground(art::Scenery::Night, {1370, 785})->width, 343);
}

// A piece that says it is opaque covers every pixel of its rectangle: a painter skips what lies
// under it. The full-screen backdrops say so.
TEST(Artwork, PiecesCalledOpaqueCoverEveryPixel) {
    auto art = art::Artwork::Draw(0.5f, 1);
    struct Case {
        const char* what;
        engine::SpriteRef sprite;
        bool opaque;
    };
    const Case cases[] = {{"home", art->HomeBackground({1920, 1080}), true},
                          {"screen", art->ScreenBackground(art::Scenery::Dusk, {1920, 1080}), true},
                          {"cover", art->Cover({1920, 1080}), true},
                          {"ad", art->AdScreen('U', {1920, 1080}), true},
                          {"board", art->BoardBackground(art::Scenery::Dusk, {1370, 785}), false},
                          {"card", art->Card({960, 640}, 130, art::Hex(0x5c79b8)), false},
                          {"tile", art->tiles()[0], false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.sprite->opaque, c.opaque) << c.what;
        std::size_t seeThrough = 0;
        for (std::uint32_t p : c.sprite->OwnPixels()) seeThrough += (p >> 24) != 0xff;
        if (c.opaque) {
            EXPECT_EQ(seeThrough, 0u) << c.what;
        }
    }
}

// A piece drawn at another size than its own is drawn there, not scaled: a card keeps its title
// band's share of the card.
TEST(Artwork, APieceDrawnSmallerKeepsItsProportions) {
    auto art = art::Artwork::Draw(1, 0);
    const art::Rgb blue = art::Hex(0x5c79b8);
    const engine::SpriteRef card = art->Card({960, 640}, 130, blue);
    std::vector<std::uint32_t> half(480 * 320);
    card->draw(480, 320, half.data());
    auto isBlue = [](std::uint32_t p) { return (p & 0xff) > ((p >> 16) & 0xff) + 40; };
    const std::vector<std::uint32_t> own = card->OwnPixels();
    EXPECT_TRUE(isBlue(own[std::size_t(100) * 960 + 480])) << "the band, at its own size";
    EXPECT_FALSE(isBlue(own[std::size_t(200) * 960 + 480]));
    EXPECT_TRUE(isBlue(half[std::size_t(50) * 480 + 240])) << "the band, at half the size";
    EXPECT_FALSE(isBlue(half[std::size_t(100) * 480 + 240])) << "the band is half as tall";
    // A square piece asked for an oblong cell fills it.
    std::vector<std::uint32_t> oblong(40 * 44, 0);
    art->IconOf(art::Icon::Play)->draw(40, 44, oblong.data());
    std::size_t drawn = 0;
    for (std::uint32_t p : oblong) drawn += (p >> 24) > 0;
    EXPECT_GT(drawn, oblong.size() / 10);
}

TEST(Artwork, SpritesKeepStraightAlpha) {
    art::Surface s(4, 1);
    cairo_t* cr = s.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_set_source_rgba(cr, 1, 0.5, 0, 0.5);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_set_source_rgba(cr, 0.2, 0.4, 1, 1);
    cairo_fill(cr);
    const engine::SpriteRef sprite = s.ToSprite("probe");
    ASSERT_EQ(sprite->pixels.size(), 4u);
    auto channel = [](std::uint32_t p, int shift) { return int((p >> shift) & 0xff); };
    // Half-covered orange keeps its full colour; Cairo alone would halve it.
    EXPECT_NEAR(channel(sprite->pixels[0], 24), 128, 1);
    EXPECT_NEAR(channel(sprite->pixels[0], 16), 255, 1);
    EXPECT_NEAR(channel(sprite->pixels[0], 8), 128, 2);
    EXPECT_EQ(channel(sprite->pixels[0], 0), 0);
    EXPECT_EQ(sprite->pixels[1], 0xff3366ffu);
    EXPECT_EQ(sprite->pixels[2], 0u) << "untouched pixels are clear";
}

}  // namespace
