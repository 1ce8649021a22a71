/*
 * Checks how JSON text becomes plain C++ records and what is reported when it doesn't fit. Two
 * sample records have FromJson functions that pass each member to ReadMember, which fills the
 * field or leaves its default and adds a message with the member's full path to a shared
 * JsonErrors. Later tests feed text to ParseJson, looking at syntax errors, keys given twice, and
 * inputs large or deep enough to expose slow or recursive handling. The last one checks how values
 * and names are shortened for use in messages.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <climits>

namespace sample {

struct Inner {
    std::string Id;
    bool On = false;
};

struct Config {
    Inner inner;  // read first, so later paths show the nesting was undone
    std::string Name;
    bool Enabled = false;
    int Count = 0;
    float Ratio = 0.0f;
    double Precise = 0.0;
    std::vector<std::string> Tags;
};

// Stands in the same namespace as its record, so that the engine's templates can find it by
// argument-dependent lookup.
void FromJson(const nlohmann::json& j, Inner& out, engine::JsonErrors& e) {
    engine::ReadMember(j, "Id", out.Id, e);
    engine::ReadMember(j, "On", out.On, e);
}

// The nested record goes through the same ReadMember call as the plain fields. Paths grow on the
// way down: starting from the root name Config, a fault in the inner record is reported as
// Config.inner.Id.
void FromJson(const nlohmann::json& j, Config& out, engine::JsonErrors& e) {
    engine::ReadMember(j, "inner", out.inner, e);
    engine::ReadMember(j, "Name", out.Name, e);
    engine::ReadMember(j, "Enabled", out.Enabled, e);
    engine::ReadMember(j, "Count", out.Count, e);
    engine::ReadMember(j, "Ratio", out.Ratio, e);
    engine::ReadMember(j, "Precise", out.Precise, e);
    engine::ReadMember(j, "Tags", out.Tags, e);
}

}  // namespace sample

namespace {

using nlohmann::json;

// Every value differs from the default of its field, so a member that was not read would show. The
// Unknown entry has no field and must be passed over without an error.
const json kFull = {
    {"inner", {{"Id", "ca-app-pub-1"}, {"On", true}}},
    {"Name", "banner"},
    {"Enabled", true},
    {"Count", 7},
    {"Ratio", 0.5},
    {"Precise", 2.25},
    {"Tags", {"a", "b"}},
    {"Unknown", "ignored"},
};

sample::Config Read(const json& document, engine::JsonErrors& errors) {
    return engine::ReadRecord<sample::Config>(document, errors);
}

TEST(Json, FullDocumentMapsEveryMember) {
    engine::JsonErrors errors("Config");
    const sample::Config c = Read(kFull, errors);
    EXPECT_TRUE(errors.empty()) << errors.Joined();
    EXPECT_EQ(c.inner.Id, "ca-app-pub-1");
    EXPECT_TRUE(c.inner.On);
    EXPECT_EQ(c.Name, "banner");
    EXPECT_TRUE(c.Enabled);
    EXPECT_EQ(c.Count, 7);
    EXPECT_FLOAT_EQ(c.Ratio, 0.5f);
    EXPECT_DOUBLE_EQ(c.Precise, 2.25);
    EXPECT_EQ(c.Tags, (std::vector<std::string>{"a", "b"}));
}

TEST(Json, AbsentAndNullMembersReadAsDefaultsSilently) {
    // A document without members, one with explicit nulls and one whose nested object is empty
    // must all give the same record and no message.
    for (const json& document : {json::object(),
                                 json{{"inner", nullptr},
                                      {"Name", nullptr},
                                      {"Enabled", nullptr},
                                      {"Count", nullptr},
                                      {"Tags", nullptr}},
                                 json{{"inner", json::object()}}}) {
        SCOPED_TRACE(document.dump());
        engine::JsonErrors errors("Config");
        const sample::Config c = Read(document, errors);
        EXPECT_TRUE(errors.empty()) << errors.Joined();
        EXPECT_EQ(c.inner.Id, "");
        EXPECT_FALSE(c.inner.On);
        EXPECT_EQ(c.Name, "");
        EXPECT_FALSE(c.Enabled);
        EXPECT_EQ(c.Count, 0);
        EXPECT_EQ(c.Ratio, 0.0f);
        EXPECT_TRUE(c.Tags.empty());
    }
}

TEST(Json, MistypedMemberIsDefaultedAndNamedWhileTheRestStillReads) {
    struct Case {
        const char* member;
        json value;
        std::string error;
    };
    // Several Count values lie just past the limits of int: 2147483648 is one above the highest
    // and -2147483649 one below the lowest. The largest unsigned 64-bit value is there because it
    // would turn into -1 if it were read as signed. 1e39 is a valid double but more than a float
    // can hold. Errors are matched as part of the message, so some cases give only its end.
    const Case cases[] = {
        {"Name", 5, "member 'Config.Name' should be a string, got number 5"},
        {"Enabled", 1, "member 'Config.Enabled' should be a boolean, got number 1"},
        {"Enabled", "true", "member 'Config.Enabled' should be a boolean, got string"},
        {"Count", 1.5,
         "member 'Config.Count' should be an integer from -2147483648 to 2147483647, got number "
         "1.5"},
        {"Count", 2.0, "got number 2.0"},  // a float, even a whole one
        {"Count", 2147483648LL, "got number 2147483648"},
        {"Count", -2147483649LL, "got number -2147483649"},
        {"Count", 18446744073709551615ULL, "got number 18446744073709551615"},
        {"Count", "3", "got string"},
        {"Ratio", "fast",
         "member 'Config.Ratio' should be a number in the range of a float, got string"},
        {"Ratio", 1e39,
         "member 'Config.Ratio' should be a number in the range of a float, got number"},
        {"Precise", true, "member 'Config.Precise' should be a number, got boolean"},
        {"Tags", "a", "member 'Config.Tags' should be an array of strings, got string"},
        {"Tags", json{"a", 2}, "member 'Config.Tags[1]' should be a string, got number 2"},
        {"inner", json::array(), "member 'Config.inner' should be an object, got array"},
        {"inner", json{{"Id", true}}, "member 'Config.inner.Id' should be a string, got boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value.dump());
        // Starts from the full document and replaces a single member, so any other difference in
        // the result comes from a fault that spread.
        json document = kFull;
        document[c.member] = c.value;
        engine::JsonErrors errors("Config");
        const sample::Config got = Read(document, errors);
        // Exactly one message is expected: a bad member must not set off further errors.
        ASSERT_EQ(errors.messages.size(), 1u) << errors.Joined();
        EXPECT_NE(errors.messages[0].find(c.error), std::string::npos) << errors.messages[0];

        // Builds the expected record from the unchanged document, then sets just the faulty member
        // back to its default.
        engine::JsonErrors none;
        sample::Config expected = Read(kFull, none);
        const std::string member = c.member;
        if (member == "Name") expected.Name = "";
        if (member == "Enabled") expected.Enabled = false;
        if (member == "Count") expected.Count = 0;
        if (member == "Ratio") expected.Ratio = 0.0f;
        if (member == "Precise") expected.Precise = 0.0;
        // One bad element empties the whole list: ["a", 2] does not leave "a" behind.
        if (member == "Tags") expected.Tags.clear();
        // The replacement takes the place of the whole nested object. {"Id": true} has no On
        // member, so both inner fields end up at their defaults.
        if (member == "inner") expected.inner = {};
        EXPECT_EQ(got.inner.Id, expected.inner.Id);
        EXPECT_EQ(got.inner.On, expected.inner.On);
        EXPECT_EQ(got.Name, expected.Name);
        EXPECT_EQ(got.Enabled, expected.Enabled);
        EXPECT_EQ(got.Count, expected.Count);
        EXPECT_EQ(got.Ratio, expected.Ratio);
        EXPECT_EQ(got.Precise, expected.Precise);
        EXPECT_EQ(got.Tags, expected.Tags);
    }
}

TEST(Json, IntegerLimitsAreAccepted) {
    for (const long long value :
         {static_cast<long long>(INT_MIN), -1LL, 0LL, static_cast<long long>(INT_MAX)}) {
        engine::JsonErrors errors;
        // Starts at a value that is not among those tested, so a read that left the variable
        // untouched would fail the comparison.
        int out = 99;
        engine::ReadMember(json{{"n", value}}, "n", out, errors);
        EXPECT_TRUE(errors.empty()) << errors.Joined();
        EXPECT_EQ(out, value);
    }
    engine::JsonErrors errors;
    double big = 0;
    engine::ReadMember(json{{"d", 1e39}}, "d", big, errors);  // fine as a double
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(big, 1e39);
}

TEST(Json, ErrorsCollectAcrossMembersAndDocumentMustBeAnObject) {
    engine::JsonErrors errors("Config");
    // Three members are wrong, one of them inside the nested object. Reading has to go on after
    // each to collect all three messages.
    Read(json{{"Name", 1}, {"Count", "x"}, {"inner", {{"On", "yes"}}}}, errors);
    EXPECT_EQ(errors.messages.size(), 3u);
    EXPECT_NE(errors.Joined().find("Config.inner.On"), std::string::npos);

    engine::JsonErrors top("Config");
    const sample::Config c = Read(json::array({1, 2}), top);
    ASSERT_EQ(top.messages.size(), 1u);
    // When the document itself has the wrong type, the message names the root and leaves out the
    // word "member", and the record keeps its defaults.
    EXPECT_EQ(top.messages[0], "'Config' should be an object, got array");
    EXPECT_EQ(c.Name, "");

    // Without a root name the path is just the key, with no dot in front.
    engine::JsonErrors noRoot;
    std::string s;
    engine::ReadMember(json{{"k", 1}}, "k", s, noRoot);
    EXPECT_EQ(noRoot.messages.at(0), "member 'k' should be a string, got number 1");
}

TEST(Json, ParseReportsBadTextWithoutThrowing) {
    std::string error;
    const auto good = engine::ParseJson(R"({"a": [1, 2], "b": "x"})", &error);
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ((*good)["b"], "x");

    // Covers empty text, a cut-off object, a missing value, text after a complete document, a
    // misspelt literal and an unclosed string.
    for (const char* bad : {"", "{", "{\"a\": }", "{} trailing", "nul", "\"unterminated"}) {
        SCOPED_TRACE(bad);
        // Emptied each time, so that every bad text has to produce a message of its own.
        error.clear();
        EXPECT_FALSE(engine::ParseJson(bad, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(engine::ParseJson("[", nullptr).has_value());  // no error sink is fine too
    // The parser alone would stop at the NUL and take the object before it.
    EXPECT_FALSE(engine::ParseJson(std::string("{\"a\": 1}\0garbage", 16), &error).has_value());
    // The object {"a": 1} fills bytes 0 to 7, so the NUL stands at offset 8. The length of 16 is
    // passed explicitly because a string built from the literal alone would end at that NUL.
    EXPECT_NE(error.find("NUL byte at offset 8"), std::string::npos) << error;
    // The token the parser stopped in is quoted short, however long it is.
    EXPECT_FALSE(engine::ParseJson("[\"" + std::string(1 << 20, 'a') + "\x01", &error));
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    // The faulty string is over a million characters long, so the limit shows that it isn't quoted
    // whole.
    EXPECT_LE(error.size(), 200u);
}

// A key given twice in one object is taken silently by the parser (the last wins): the parse
// names each such key by its path, once, so a caller can warn.
TEST(Json, ParseNamesTheKeysGivenTwiceInOneObject) {
    struct Case {
        const char* text;
        std::vector<std::string> duplicates;
    };
    // Paths join keys with dots and give array positions in brackets; a document that is itself an
    // array starts with a bracket. The order is that in which the repeats are met: in the fourth
    // text the inner object repeats its key before the outer one does, so a.a comes before a. A
    // key given three times is still named once.
    const Case cases[] = {
        {R"({"a": 1, "b": {"a": 2}, "c": [{"a": 3}, {"a": 4}]})", {}},  // one per object
        {R"({"a": 1, "a": 2, "a": 3})", {"a"}},
        {R"({"x": {"k": 1, "k": 2}, "y": [0, {"k": 1, "j": 2, "k": 3}]})", {"x.k", "y[1].k"}},
        {R"({"a": {"a": 1, "a": 2}, "a": 0})", {"a.a", "a"}},
        {R"([[{"p": 1}], [{"q": 1, "q": 2}]])", {"[1][0].q"}},
        {R"({"": 1, "": 2})", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Begins with an entry in it, to show that the parse replaces what the list held and
        // doesn't add to it.
        std::vector<std::string> duplicates{"left over"};
        const auto parsed = engine::ParseJson(c.text, nullptr, &duplicates);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(duplicates, c.duplicates);
        EXPECT_EQ(*parsed, nlohmann::json::parse(c.text));  // the same document as without
    }
    std::vector<std::string> duplicates;
    // Text that breaks off after a repeated key must still fail, even though a list for the
    // repeats was passed.
    EXPECT_FALSE(engine::ParseJson(R"({"a": 1, "a": )", nullptr, &duplicates).has_value());
}

// Looking for repeated keys costs one pass: a long list of objects (a profile's script, the
// reminder file) is read as fast as without the look. A look that went over the list once per
// element would take minutes here.
TEST(Json, RepeatedKeysAreFoundInOnePassOverALongList) {
    std::string text = R"({"list": [)";
    // Only the first object repeats its key, so the one expected path is list[0].k.
    for (int i = 0; i < 200000; ++i) text += i ? R"(, {"k": 1})" : R"({"k": 1, "k": 2})";
    text += "]}";
    std::vector<std::string> duplicates;
    const auto parsed = engine::ParseJson(text, nullptr, &duplicates);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["list"].size(), 200000u);
    EXPECT_EQ(duplicates, std::vector<std::string>{"list[0].k"});
}

// A key repeated at every level of a deep nesting: the first few are named, each by a path cut
// short. Naming them all, by full paths, would take memory quadratic in the depth.
TEST(Json, RepeatedKeysInADeepNestingAreNamedBriefly) {
    // Each level adds two characters to the path, so the full paths would have 1, 3, 5 and so on
    // up to 9999 characters, 25 million in all for 5000 levels.
    constexpr int kDepth = 5000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += R"({"a": 1, "a": )";
    text += "1";
    text.append(kDepth, '}');
    std::vector<std::string> duplicates;
    const auto parsed = engine::ParseJson(text, nullptr, &duplicates);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(duplicates.size(), engine::kMaxNamedDuplicateKeys);
    // Repeats are named from the outside in, because here each second key is met before the object
    // it holds. The third level is therefore a.a.a.
    EXPECT_EQ(duplicates[0], "a");
    EXPECT_EQ(duplicates[2], "a.a.a");
    for (const std::string& path : duplicates) EXPECT_LE(path.size(), 160u);
}

// Values in messages: as their compact JSON text while that is short, cut after the length
// asked for otherwise; neither depth nor size of the value matters.
TEST(Json, ExcerptsAreShortWhateverTheValue) {
    using nlohmann::json;
    // Builds its text in a loop and parses it: nested(3, true) gives [[[1]]]. A depth of 100000
    // would be likely to exhaust the stack if excerpts were made by recursing through the whole
    // value.
    const auto nested = [](int depth, bool arrays) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += arrays ? "[" : R"({"k":)";
        text += "1";
        for (int i = 0; i < depth; ++i) text += arrays ? "]" : "}";
        return *engine::ParseJson(text);
    };
    json wide = json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    // The default limit is 40 bytes including the three dots, which leaves 37 for the text. In the
    // last case the quote and 35 letters take 36 bytes; the next character needs two, so it is
    // left out whole and the excerpt ends up at 39.
    const struct {
        json value;
        const char* excerpt;
    } cases[] = {
        {json(1.5), "1.5"},
        {json(nullptr), "null"},
        {json("caf\u00e9"), "\"caf\u00e9\""},
        {json{{"a", 1}, {"b", json{true, "x"}}}, R"({"a":1,"b":[true,"x"]})"},
        {json::array(), "[]"},
        {json::object(), "{}"},
        {json(std::string(1 << 20, 'z')), "\"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz..."},
        {wide, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,1..."},
        {nested(100000, true), "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."},
        {nested(100000, false), R"({"k":{"k":{"k":{"k":{"k":{"k":{"k":{"...)"},
        // cut before a character, never inside one
        {json(std::string(35, 'a') + "\u00e9\u00e9"), "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::JsonExcerpt(c.value), c.excerpt);
        EXPECT_LE(engine::JsonExcerpt(c.value).size(), 40u);
    }
    EXPECT_EQ(engine::DescribeJsonValue(nested(3, true)), "array [[[1]]]");
    EXPECT_EQ(engine::DescribeJsonValue(json("x")), "string \"x\"");
    // With a limit of 12, nine bytes of text remain beside the dots.
    EXPECT_EQ(engine::JsonExcerpt(wide, 12), "[0,1,2,3,...");

    EXPECT_EQ(engine::ShortText("networks.G"), "networks.G");
    // Names lose their middle and keep both ends: five characters, three dots and five characters
    // make 13.
    EXPECT_EQ(engine::ShortText("abcdefghijklmnopqrstuvwxyz", 13), "abcde...vwxyz");
    // cut between characters at both ends
    EXPECT_EQ(engine::ShortText("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 9),
              "\u00e9...\u00e9");
}

}  // namespace
