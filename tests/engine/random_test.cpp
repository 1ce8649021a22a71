#include "engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using engine::Random;

// The draws are the documented algorithm (xoshiro256** seeded by SplitMix64, 32-bit rejection
// for ranges, 53 bits for floats), so that a seed deals the same boards on every platform. The
// expected numbers come from a separate implementation of that description, not from this one.
TEST(Random, DrawsFollowTheDocumentedAlgorithm) {
    Random zero(0);
    EXPECT_EQ(zero.Next(), 0x99ec5f36cb75f2b4u);
    EXPECT_EQ(zero.Next(), 0xbf6e1f784956452au);
    EXPECT_EQ(zero.Next(), 0x1a5f849d4933e6e0u);

    Random one(1);
    std::vector<int> digits;
    for (int i = 0; i < 12; ++i) digits.push_back(one.Range(0, 10));
    EXPECT_EQ(digits, (std::vector<int>{5, 2, 6, 7, 8, 2, 9, 2, 2, 0, 9, 1}));

    Random fallback(0x5eed);  // the seed a default-made Random has
    Random made;
    std::vector<int> small, large;
    for (int i = 0; i < 8; ++i) small.push_back(fallback.Range(-5, 5));
    for (int i = 0; i < 2; ++i) large.push_back(fallback.Range(0, INT_MAX));
    EXPECT_EQ(small, (std::vector<int>{3, 2, -3, -1, 2, 1, -4, 2}));
    EXPECT_EQ(large, (std::vector<int>{1183028924, 1003072946}));
    EXPECT_EQ(made.Range(-5, 5), 3);

    Random unit(42);
    EXPECT_EQ(unit.Range(0.0f, 1.0f), static_cast<float>(0.08386297105988216));
    EXPECT_EQ(unit.Range(0.0f, 1.0f), static_cast<float>(0.3789802506626686));
    EXPECT_EQ(unit.Range(10.0f, 20.0f), static_cast<float>(10 + 10 * 0.6800434110281394));
}

TEST(Random, IntegerRangeExcludesTheUpperBoundAndCoversTheRest) {
    Random random(42);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int v = random.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
    for (int i = 0; i < 200; ++i) {
        const int v = random.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
        ASSERT_EQ(random.Range(7, 8), 7);
    }
    // Empty ranges give the lower bound and draw nothing.
    Random a(9), b(9);
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    EXPECT_EQ(a.Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(a.Next(), b.Next());
    for (int i = 0; i < 100; ++i) ASSERT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatRangeStaysInsideAndSeedsRepeat) {
    Random random(7);
    for (int i = 0; i < 5000; ++i) {
        const float v = random.Range(0.25f, 0.5f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LT(v, 0.5f);
    }
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);

    auto sequence = [](Random& r) {
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) out.push_back(r.Range(0, 1000));
        out.push_back(static_cast<int>(r.Range(0.0f, 1000.0f)));
        return out;
    };
    Random a(123), b(123), c(124);
    const std::vector<int> first = sequence(a);
    EXPECT_EQ(first, sequence(b));
    EXPECT_NE(first, sequence(c));
    a.Seed(123);
    EXPECT_EQ(sequence(a), first);
}

}  // namespace
