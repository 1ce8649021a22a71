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
        // Bidirectional controls reorder what follows them, so a title can make a line read
        // backwards: right-to-left override and embedding, the isolates, the marks.
        {"\xe2\x80\xaegnp.exe", "\\u202egnp.exe", true},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d", true},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069", true},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c", true},
        // Line and paragraph separators end a line in some viewers, as a line feed does.
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "a\\u2028b\\u2029", true},
        // Right-to-left letters themselves are text, not controls.
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true},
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
    value["\xe2\x80\xae \xe2\x81\xa6 \xe2\x80\xa8"] = 0x202e;
    const std::string shown = engine::ShowSafely(value.dump());
    ASSERT_TRUE(nlohmann::json::accept(shown)) << shown;
    EXPECT_EQ(nlohmann::json::parse(shown), value);
}

}  // namespace
