/*
 * Reads members of a parsed JSON object into typed variables, collecting complaints in a
 * JsonErrors instead of throwing, and cuts values and paths to a length fit for a message. A
 * reader first resets its output, then looks the member up with FindMember, so an absent, null or
 * mistyped member leaves the default behind. Nested scopes lengthen the path in the shared
 * JsonErrors, and messages added meanwhile carry it. ParseJson builds the document first and then,
 * if asked, runs a second pass over the same text for repeated keys.
 */
#include "engine/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace engine {
namespace {

// What a value is, for an error message: numbers show themselves, since "got number" alone
// does not say why 1.5 or 3000000000 is no int.
std::string Describe(const nlohmann::json& value) {
    if (value.is_number()) return "number " + value.dump();
    return value.type_name();
}

}  // namespace

namespace {

// Where the character holding byte `at` starts.
std::size_t CharacterStart(std::string_view text, std::size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them reaches the lead
    // byte: in a text of the two bytes C3 A9, position 1 gives 0. A position at the end of the
    // text is returned unchanged, because there is no byte to look at.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// Appends a scalar's JSON text; a long string is cut before it is quoted.
void AppendScalar(std::string& out, const nlohmann::json& value, std::size_t room) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Cutting first keeps a huge string from being escaped in full. The cut can split a
        // character, which the default error handler would answer by throwing; the replace handler
        // writes U+FFFD instead.
        const nlohmann::json cut(text.substr(0, std::min(text.size(), room)));
        out += cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        out += value.dump();  // a number, boolean or null: short, never nested
    }
}

}  // namespace

std::string JsonExcerpt(const nlohmann::json& value, std::size_t length) {
    // At least 4, so that the limit - 3 below leaves one character before the dots.
    const std::size_t limit = std::max<std::size_t>(length, 4);
    std::string out;
    // The containers being written and the next of their elements; each level writes at
    // least one character, so the stack never grows past the cut.
    std::vector<std::pair<const nlohmann::json*, nlohmann::json::const_iterator>> open;
    const nlohmann::json* next = &value;
    // Runs until the text is longer than the limit, not just equal to it: one byte too many is the
    // proof that something has to be cut.
    while (out.size() <= limit) {
        // A set `next` is a value still to be written; a null one means carrying on with the
        // innermost open container.
        if (next) {
            const nlohmann::json& v = *next;
            next = nullptr;
            if (v.is_array() || v.is_object()) {
                out += v.is_array() ? '[' : '{';
                open.emplace_back(&v, v.cbegin());
            } else {
                // A string longer than this room takes the output past the limit once its two
                // quotes are added, so a shortened string always gets its dots. A character split
                // here lies behind the final cut.
                AppendScalar(out, v, limit + 1 - std::min(out.size(), limit));
            }
            continue;
        }
        if (open.empty()) break;
        auto& [container, it] = open.back();
        if (it == container->cend()) {
            out += container->is_array() ? ']' : '}';
            open.pop_back();
            continue;
        }
        // The iterator has not moved yet, so this puts a comma before each element but the first.
        if (it != container->cbegin()) out += ',';
        if (container->is_object()) {
            AppendScalar(out, nlohmann::json(it.key()), limit);
            out += ':';
        }
        // The iterator moves on before the element is written, so when a nested container closes,
        // its parent resumes at the following element.
        next = &*it;
        ++it;
    }
    // With length 10 and a string of fifty letters a, the loop leaves 13 bytes; they are cut to 7
    // and the dots bring the result to 10.
    if (out.size() > limit) {
        // Never inside a character: the text stays UTF-8.
        out.resize(CharacterStart(out, limit - 3));
        out += "...";
    }
    return out;
}

std::string ShortText(std::string_view text, std::size_t length) {
    const std::size_t limit = std::max<std::size_t>(length, 8);
    if (text.size() <= limit) return std::string(text);
    // The room left by the dots is halved, the odd byte going to the tail: a limit of 80 gives 38
    // + 3 + 39. The head's end moves back and the tail's start moves forward to a character
    // boundary, so the result can only get shorter.
    const std::size_t head = CharacterStart(text, (limit - 3) / 2);
    std::size_t tail = text.size() - (limit - 3 - (limit - 3) / 2);
    while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(tail));
}

std::string DescribeJsonValue(const nlohmann::json& value, std::size_t length) {
    return std::string(value.type_name()) + " " + JsonExcerpt(value, length);
}

JsonErrors::JsonErrors(std::string root) : path_(std::move(root)) {}

std::string JsonErrors::Joined(std::string_view separator) const {
    std::string out;
    for (const auto& message : messages) {
        if (!out.empty()) out += separator;
        out += message;
    }
    return out;
}

std::string JsonErrors::PathOf(std::string_view key) const {
    // Without a root or an outer member there is nothing to put before the dot, so the key stands
    // alone.
    if (path_.empty()) return std::string(key);
    std::string out = path_;
    out += '.';
    out += key;
    return out;
}

void JsonErrors::AddTypeError(std::string_view key, std::string_view expected,
                              const nlohmann::json& value) {
    Add("member '" + PathOf(key) + "' should be " + std::string(expected) + ", got " +
        Describe(value));
}

void JsonErrors::AddNotAnObject(const nlohmann::json& document) {
    Add((path_.empty() ? std::string("document") : "'" + path_ + "'") +
        " should be an object, got " + Describe(document));
}

JsonErrors::Nested::Nested(JsonErrors& errors, std::string_view key)
    : errors_(errors), previousLength_(errors.path_.size()) {
    // The old length was taken before this line, and it is all the destructor needs: "AdsConfig"
    // (9) becomes "AdsConfig.banner" and is cut back to 9. Scopes must therefore end in the
    // reverse order of their creation.
    errors_.path_ = errors_.PathOf(key);
}

JsonErrors::Nested::~Nested() {
    errors_.path_.resize(previousLength_);
}

// The pointer leads into `obj` itself, so it is valid only while that value lives unchanged.
const nlohmann::json* FindMember(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

void ReadMember(const nlohmann::json& obj, std::string_view key, std::string& out,
                JsonErrors& errors) {
    out.clear();
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    if (member->is_string())
        out = member->get_ref<const std::string&>();
    else
        errors.AddTypeError(key, "a string", *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, bool& out, JsonErrors& errors) {
    out = false;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    if (member->is_boolean())
        out = member->get<bool>();
    else
        errors.AddTypeError(key, "a boolean", *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, int& out, JsonErrors& errors) {
    out = 0;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this test comes first: read as int64, 18446744073709551615 would turn into -1 and
    // pass. 3000000000 fails the range check and falls through to the error, as does 1.0, which is
    // stored as a float.
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(kMax)) {
            out = static_cast<int>(value);
            return;
        }
    } else if (member->is_number_integer()) {
        const auto value = member->get<std::int64_t>();
        if (value >= kMin && value <= kMax) {
            out = static_cast<int>(value);
            return;
        }
    }
    errors.AddTypeError(
        key, "an integer from " + std::to_string(kMin) + " to " + std::to_string(kMax), *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, double& out, JsonErrors& errors) {
    out = 0.0;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    if (member->is_number())
        out = member->get<double>();
    else
        errors.AddTypeError(key, "a number", *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, float& out, JsonErrors& errors) {
    out = 0.0f;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    // The range is checked as a double because converting one beyond float's range is undefined:
    // 1e39 is reported, not converted. The 0.0 for a non-number would pass that check, hence the
    // second is_number test.
    const double value = member->is_number() ? member->get<double>() : 0.0;
    if (member->is_number() && std::abs(value) <= std::numeric_limits<float>::max())
        out = static_cast<float>(value);
    else
        errors.AddTypeError(key, "a number in the range of a float", *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, std::vector<std::string>& out,
                JsonErrors& errors) {
    out.clear();
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    if (!member->is_array()) {
        errors.AddTypeError(key, "an array of strings", *member);
        return;
    }
    for (std::size_t i = 0; i < member->size(); ++i) {
        const nlohmann::json& element = (*member)[i];
        // A null element is an error here, unlike a null member. The index becomes part of the
        // path, as in "names[2]", and reading stops at the first bad element.
        if (!element.is_string()) {
            errors.AddTypeError(std::string(key) + "[" + std::to_string(i) + "]", "a string",
                                element);
            out.clear();
            return;
        }
        out.push_back(element.get<std::string>());
    }
}

namespace {

// Reads the document's events to name the keys that an object repeats. A second, event-only
// pass: the parser's own per-value callback costs time quadratic in an array's length.
class DuplicateKeyFinder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit DuplicateKeyFinder(std::vector<std::string>& found) : found_(found) {}

    bool null() override { return Element(); }
    bool boolean(bool) override { return Element(); }
    bool number_integer(number_integer_t) override { return Element(); }
    bool number_unsigned(number_unsigned_t) override { return Element(); }
    bool number_float(number_float_t, const string_t&) override { return Element(); }
    bool string(string_t&) override { return Element(); }
    bool binary(binary_t&) override { return Element(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override {
        Container& object = stack_.back();
        // The first insert fails for a key already seen in this object; the second lets it be
        // named only once, however often it returns.
        if (!object.keys.insert(key).second && found_.size() < kMaxNamedDuplicateKeys &&
            object.reported.insert(key).second)
            found_.push_back(ShortText(PathTo(key), 160));
        // Set before the value's events arrive, so that paths inside a nested value can pass
        // through this key.
        object.label = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    struct Container {
        bool isObject = false;
        std::string label;  // the current member's key, or "[index]" in an array
        std::size_t next = 0;
        std::set<std::string> keys, reported;
    };

    // Counts array elements only: an object's label comes from key(), and the root value has no
    // container around it.
    bool Element() {
        if (!stack_.empty() && !stack_.back().isObject)
            stack_.back().label = "[" + std::to_string(stack_.back().next++) + "]";
        return true;
    }
    bool Open(bool isObject) {
        // The new container is itself an element of its parent, so the parent's label must be set
        // before the push.
        Element();
        stack_.emplace_back().isObject = isObject;
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    std::string PathTo(const std::string& key) const {
        std::string path;
        auto append = [&path](const std::string& part, bool isKey) {
            if (isKey && !path.empty()) path += '.';
            path += part;
        };
        // Stops short of the innermost container, whose label still holds the previous key. For
        // the repeated key in {"list":[0,0,{"key":1,"key":2}]} the outer labels give "list" and
        // "[2]", and the key makes it "list[2].key".
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
            append(stack_[i].label, stack_[i].isObject);
        append(key, true);
        return path;
    }

    std::vector<std::string>& found_;
    std::vector<Container> stack_;
};

}  // namespace

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error,
                                        std::vector<std::string>* duplicateKeys) {
    // The parser stops at a NUL byte as if the text ended there: whatever follows would be
    // silently ignored, so a NUL anywhere makes the document malformed.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "a NUL byte at offset " + std::to_string(nul);
        return std::nullopt;
    }
    try {
        nlohmann::json document = nlohmann::json::parse(text.begin(), text.end());
        // Reached only when the text parsed, so the finder meets well-formed input. The names go
        // to a local list first: on failure the caller's list keeps what it had, on success it is
        // replaced.
        if (duplicateKeys) {
            std::vector<std::string> found;
            DuplicateKeyFinder finder(found);
            nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
            *duplicateKeys = std::move(found);
        }
        return document;
    } catch (const nlohmann::json::exception& e) {
        // The parser quotes the token it stopped in, which can be a whole long string.
        if (error) *error = ShortText(e.what(), 200);
    } catch (const std::exception& e) {  // allocation failure on a huge document
        if (error) *error = e.what();
    }
    // Reached only from the handlers above.
    return std::nullopt;
}

}  // namespace engine
