/*
 * Turns JSON text into plain values and gathers type mismatches as messages for the caller to log.
 * ParseJson yields a document; the ReadMember overloads then each reset their output, look the key
 * up through FindMember, and either store a value that fits or add a message to the JsonErrors
 * passed in. That object holds the path of the record being read, which Nested lengthens and
 * restores around a deeper read. Repeated keys need a separate walk over the text, because the
 * parsed document keeps just one value for each key.
 */
#include "engine/Json.h"

#include <cmath>
#include <limits>
#include <set>

namespace engine {
namespace {

// What a value is, for an error message: numbers show themselves, since "got number" alone
// does not say why 1.5 or 3000000000 is no int.
std::string Describe(const nlohmann::json& value) {
    if (value.is_number()) return "number " + value.dump();
    // The type's name alone, such as "array", keeps a long value out of the message.
    return value.type_name();
}

}  // namespace

JsonErrors::JsonErrors(std::string root) : path_(std::move(root)) {}

std::string JsonErrors::Joined(std::string_view separator) const {
    std::string out;
    for (const auto& message : messages) {
        if (!out.empty()) out += separator;
        out += message;
    }
    return out;
}

// An empty path returns the bare key, so a message never starts with a dot.
std::string JsonErrors::PathOf(std::string_view key) const {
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

// The length is stored before the body extends the path: for "AdsConfig" it is 9, and inside
// "banner" the path grows to 16 characters.
JsonErrors::Nested::Nested(JsonErrors& errors, std::string_view key)
    : errors_(errors), previousLength_(errors.path_.size()) {
    errors_.path_ = errors_.PathOf(key);
}

// Cutting back to the stored length works because nesting only appends. Guards on one JsonErrors
// must therefore end in the reverse order of their creation.
JsonErrors::Nested::~Nested() {
    errors_.path_.resize(previousLength_);
}

// The result points into obj, so it is good only while obj lives and is not modified.
const nlohmann::json* FindMember(const nlohmann::json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

void ReadMember(const nlohmann::json& obj, std::string_view key, std::string& out,
                JsonErrors& errors) {
    // Resetting first means that both the early return and the type error leave the default, not
    // what the caller's record held before.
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
    // The unsigned test must come first, since is_number_integer is true for unsigned values too.
    // Read as int64, 18446744073709551615 would wrap to -1 and pass the range check below.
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
    // Reached by integers outside the range, such as 2147483648, and by every other type. 1.0
    // lands here too, because the parser stores it as a float.
    errors.AddTypeError(
        key, "an integer from " + std::to_string(kMin) + " to " + std::to_string(kMax), *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, double& out, JsonErrors& errors) {
    out = 0.0;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    // Integers are accepted as well, but above 2^53 they may round: 9007199254740993 reads as
    // 9007199254740992.
    if (member->is_number())
        out = member->get<double>();
    else
        errors.AddTypeError(key, "a number", *member);
}

void ReadMember(const nlohmann::json& obj, std::string_view key, float& out, JsonErrors& errors) {
    out = 0.0f;
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    const double value = member->is_number() ? member->get<double>() : 0.0;
    // The range is checked as a double because narrowing a value beyond float's range is
    // undefined. 1e39 is reported, while 0.1 just rounds to the nearest float.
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
        if (!element.is_string()) {
            // The index becomes part of the key, so PathOf gives a path such as "root.names[2]".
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
        // The second insert succeeds only at the first repeat. A key given three times fails the
        // first insert twice, but is added to found_ once.
        if (!object.keys.insert(key).second && object.reported.insert(key).second)
            found_.push_back(PathTo(key));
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

    // Labels the value about to be read when it sits directly in an array, counting from "[0]". In
    // an object key() has already set the label, and a top-level value has no container.
    bool Element() {
        if (!stack_.empty() && !stack_.back().isObject)
            stack_.back().label = "[" + std::to_string(stack_.back().next++) + "]";
        return true;
    }
    bool Open(bool isObject) {
        // This must run before the push: the new container is itself an element of its parent,
        // which is still on top of the stack here.
        Element();
        stack_.emplace_back().isObject = isObject;
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    // Joins the labels of the enclosing containers, then the key. The innermost label is left out,
    // as it still names an earlier member. For {"list":[0,0,{"key":1,"key":2}]} the labels "list"
    // and "[2]" join without a dot, and the key makes it "list[2].key".
    std::string PathTo(const std::string& key) const {
        std::string path;
        auto append = [&path](const std::string& part, bool isKey) {
            if (isKey && !path.empty()) path += '.';
            path += part;
        };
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
        if (duplicateKeys) {
            // Collected locally and moved out at the end, so an exception during the second walk
            // leaves the caller's list as it was.
            std::vector<std::string> found;
            DuplicateKeyFinder finder(found);
            nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
            *duplicateKeys = std::move(found);
        }
        return document;
    } catch (const nlohmann::json::exception& e) {
        // Covers malformed text, with the parser's own description of the problem. On success
        // *error is not touched, so the returned optional is what tells the two apart.
        if (error) *error = e.what();
    } catch (const std::exception& e) {  // allocation failure on a huge document
        if (error) *error = e.what();
    }
    return std::nullopt;
}

}  // namespace engine
