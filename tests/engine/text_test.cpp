#include "engine/Text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

TEST(Text, AnyBytesAreShownAsValidUtf8OnOneLine) {
    struct Case {
        std::string raw;
        std::string shown;
        bool utf8 = false;
    };
    const Case cases[] = {
        {"plain text", "plain text", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x8b", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x8b",
         true},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc3", "\\xc3"},                             // cut short at the end
        {"\xc3(", "\\xc3("},                           // cut short inside
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\x80x", "\\x80x"},                           // a stray continuation byte
        {"a\nb\r\tc", "a\\nb\\r\\tc", true},
        {std::string("nul\0", 4), "nul\\0", true},
        {"\x1b[2J\x7f", "\\x1b[2J\\u007f", true},
        {"\xc2\x85 \xc2\x9b", "\\u0085 \\u009b", true},  // C1 controls: next line, CSI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const std::string shown = engine::ShowSafely(c.raw);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(engine::IsValidUtf8(shown));
        EXPECT_EQ(engine::IsValidUtf8(c.raw), c.utf8);
    }
    EXPECT_EQ(engine::ShowSafely("two\nlines\r", true), "two\nlines\\r");
}

// The driver shows every answer safely; a JSON answer holding any control character must still
// read back as the same JSON.
TEST(Text, AJsonAnswerShownSafelyIsTheSameJson) {
    nlohmann::json value;
    for (int c = 0; c < 0x20; ++c) value[std::string(1, char(c)) + "key"] = c;
    value["\x7f"] = 0x7f;
    value["\xc2\x85 \xc2\x9b"] = 0x85;
    const std::string shown = engine::ShowSafely(value.dump());
    ASSERT_TRUE(nlohmann::json::accept(shown)) << shown;
    EXPECT_EQ(nlohmann::json::parse(shown), value);
}

}  // namespace
