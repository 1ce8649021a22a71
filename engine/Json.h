#pragma once
// Mapping JSON objects onto plain records. An absent (or null) member reads as its type's
// default - empty text, false, 0 - without complaint; a member of the wrong JSON type also
// reads as the default but leaves an error naming the member's path, so a caller can log it.
//
//   struct Banner { std::string Id; bool On = false; };
//   void FromJson(const nlohmann::json& j, Banner& b, engine::JsonErrors& e) {
//       engine::ReadMember(j, "Id", b.Id, e);
//       engine::ReadMember(j, "On", b.On, e);
//   }
//   engine::JsonErrors errors("AdsConfig");
//   engine::ReadMember(document, "banner", config.banner, errors);  // nested:
//   "AdsConfig.banner.Id"
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct JsonErrors {
    JsonErrors() = default;
    // `root` names the record being read and starts every member path.
    explicit JsonErrors(std::string root);

    std::vector<std::string> messages;
    bool empty() const { return messages.empty(); }
    std::string Joined(std::string_view separator = "; ") const;

    // "root.outer.key" for a member of the object currently read.
    std::string PathOf(std::string_view key) const;
    void Add(std::string message) { messages.push_back(std::move(message)); }
    // Adds "member 'path' should be <expected>, got <what value is>".
    void AddTypeError(std::string_view key, std::string_view expected, const nlohmann::json& value);
    // Adds "'root' should be an object, got ..." for a document that is not an object.
    void AddNotAnObject(const nlohmann::json& document);

    // While alive, member paths are inside `key` (used for nested records).
    class Nested {
      public:
        Nested(JsonErrors& errors, std::string_view key);
        ~Nested();
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

      private:
        JsonErrors& errors_;
        std::size_t previousLength_;
    };

  private:
    std::string path_;
};

// Each reads obj[key] into out; `obj` that is not an object has no members.
void ReadMember(const nlohmann::json& obj, std::string_view key, std::string& out,
                JsonErrors& errors);
void ReadMember(const nlohmann::json& obj, std::string_view key, bool& out, JsonErrors& errors);
// JSON integers that fit; a number with a fraction part or out of range is an error.
void ReadMember(const nlohmann::json& obj, std::string_view key, int& out, JsonErrors& errors);
void ReadMember(const nlohmann::json& obj, std::string_view key, float& out, JsonErrors& errors);
void ReadMember(const nlohmann::json& obj, std::string_view key, double& out, JsonErrors& errors);
// Any element of the wrong type makes the whole list empty.
void ReadMember(const nlohmann::json& obj, std::string_view key, std::vector<std::string>& out,
                JsonErrors& errors);

// The member, or null when obj is not an object or lacks it.
const nlohmann::json* FindMember(const nlohmann::json& obj, std::string_view key);

template <class Record>
concept JsonRecord = requires(const nlohmann::json& j, Record& r, JsonErrors& e) {
    FromJson(j, r, e);
};

// A nested record: an object member is read with the record's FromJson (found by
// argument-dependent lookup); anything else but absent/null is an error.
template <JsonRecord Record>
void ReadMember(const nlohmann::json& obj, std::string_view key, Record& out, JsonErrors& errors) {
    out = Record{};
    const nlohmann::json* member = FindMember(obj, key);
    if (!member || member->is_null()) return;
    if (!member->is_object()) {
        errors.AddTypeError(key, "an object", *member);
        return;
    }
    JsonErrors::Nested inside(errors, key);
    FromJson(*member, out, errors);
}

// A whole document: it must be an object.
template <JsonRecord Record>
Record ReadRecord(const nlohmann::json& document, JsonErrors& errors) {
    Record out{};
    if (!document.is_object()) {
        errors.AddNotAnObject(document);
        return out;
    }
    FromJson(document, out, errors);
    return out;
}

// A value for a message: its type and the start of its compact JSON text, cut to about
// `length` characters ("..." marks the cut). Written without recursion and stopping at the cut,
// so a value nested 50,000 deep or a megabyte long costs no more than a short one.
std::string DescribeJsonValue(const nlohmann::json& value, std::size_t length = 40);
// The excerpt alone: `"text"`, `[1,[2]]`, `{"a":...`.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t length = 40);
// Text from outside (a key, a path) cut to about `length` bytes, keeping its start and its end.
std::string ShortText(std::string_view text, std::size_t length = 80);

// Parses JSON text without throwing; on failure returns nothing and fills *error if given.
// A key given more than once in one object keeps its last value; with `duplicateKeys` each such
// key is named once by its path ("a.b", "list[2].key"), so the caller can warn: the first
// kMaxNamedDuplicateKeys of them, each path cut short (a document can repeat a key at every
// level of a deep nesting, and paths that long, one per level, would not fit in memory).
inline constexpr std::size_t kMaxNamedDuplicateKeys = 20;
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr,
                                        std::vector<std::string>* duplicateKeys = nullptr);

}  // namespace engine
