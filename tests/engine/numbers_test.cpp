#include "engine/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using engine::detail::ParseFloatPortable;
using engine::detail::ShortestTextPortable;

template <class T>
std::string Standard(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

// The portable writer stands in for std::to_chars where the library lacks it: it must write
// exactly the same text, on ordinary values and on the awkward ones (powers of two, where the
// nearest short decimal can miss on the narrow side, the ends of the range, subnormals).
TEST(Numbers, PortableShortestTextIsTheStandardText) {
    // clang-format off
    const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.1, 0.3, 1e22, 1e23, 123456789012345680.0,
                              5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 9.5,
                              100.0, 1e15, 1e16, 1e-5, 0.0001, 12.266666666666856, 80.0,
                              9.007199254740993e15};
    // clang-format on
    for (double d : doubles) EXPECT_EQ(ShortestTextPortable(d), Standard(d)) << d;
    for (int power : {1000, -1000, 53, -1074}) {
        const double d = std::ldexp(1.0, power);
        EXPECT_EQ(ShortestTextPortable(d), Standard(d)) << d;
    }
    const float floats[] = {0.0f,  79.94998931884766f, 0.1f, 1e-45f,      3.4028235e38f,
                            1e10f, 16777216.0f,        0.5f, 33554432.0f, 1.17549435e-38f};
    for (float f : floats) EXPECT_EQ(ShortestTextPortable(f), Standard(f)) << f;

    std::mt19937_64 bits(2024);
    for (int i = 0; i < 3000; ++i) {
        const auto d = std::bit_cast<double>(bits());
        const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
        if (std::isfinite(d)) {
            ASSERT_EQ(ShortestTextPortable(d), Standard(d)) << d;
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(ShortestTextPortable(f), Standard(f)) << f;
        }
        // Numbers of the sizes a game shows (times, volumes, positions).
        const double shown = std::ldexp(static_cast<double>(bits() % 100000), -(i % 24));
        ASSERT_EQ(ShortestTextPortable(shown), Standard(shown)) << shown;
        ASSERT_EQ(ShortestTextPortable(static_cast<float>(shown)),
                  Standard(static_cast<float>(shown)));
    }
    EXPECT_EQ(ShortestTextPortable(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(ShortestTextPortable(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(ShortestTextPortable(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// The portable reader takes what std::from_chars takes, stops where it stops and refuses what
// it refuses.
TEST(Numbers, PortableParseFloatReadsAsTheStandardDoes) {
    const char* texts[] = {"0",        "1.5",      "-2",
                           ".5",       "5.",       "1e3",
                           "1E-3",     "1e",       "1e+",
                           "2e+x",     "12abc",    "  1",
                           "+1",       "-",        ".",
                           "",         "inf",      "-Infinity",
                           "infx",     "nan",      "NaN(123)",
                           "nan(",     "1e400",    "0x10",
                           "0.000001", "00012.50", "1.7976931348623157e308",
                           "5e-324",   "--1",      "1..2"};
    for (const char* text : texts) {
        const std::string s = text;
        double expected = -7, got = -7;
        const auto want = std::from_chars(s.data(), s.data() + s.size(), expected);
        const auto have = ParseFloatPortable(s.data(), s.data() + s.size(), got);
        EXPECT_EQ(have.ec, want.ec) << '"' << s << '"';
        EXPECT_EQ(have.ptr - s.data(), want.ptr - s.data()) << '"' << s << '"';
        if (want.ec == std::errc()) {
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << s;
            else
                EXPECT_EQ(got, expected) << s;
        }
    }
}

}  // namespace
