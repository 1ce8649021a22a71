// Deep and wide nesting in every document that comes from outside: the settings file, the
// sandbox profile, the ad document, the reminder file and the driver's `board load`. The input
// picks the document, the member that gets the nesting and its shape (arrays or objects nested
// up to 300,000 deep, lists up to 300,000 long, a key repeated at every level) and what lies at
// its bottom. Each reader takes the document or refuses it with a reason: no crash (a recursion
// the document drives overflows the stack), in bounded time, and every line it writes is short.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Ads_Manager/AdsConfig.h"
#include "app/core/Settings.h"
#include "app/driver/Driver.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "services/LocalNotifications.h"
#include "services/SandboxProfile.h"
#include "services/WallClock.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// A message naming a member and quoting a short excerpt of its value, or a few of them joined.
constexpr std::size_t kLongestLine = 8192;
constexpr std::size_t kLargestDocument = 3 << 20;

const fs::path& WorkFolder() {
    static const fuzz::ScratchFolder folder("flitter-nesting-fuzz");
    return folder.path;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fuzz::Fail("cannot write the fuzz input file", file.string());
}

void CheckLines(const std::vector<std::string>& lines, std::string_view reader) {
    for (const std::string& line : lines)
        fuzz::Check(line.size() <= kLongestLine, "a line too long",
                    std::string(reader) + ": " + line.substr(0, 200));
}

// Each document with `@` where a member's value goes: the one the input picks gets the
// nesting, the others null.
enum Document { kSettings, kProfile, kAds, kReminders, kBoard, kDocuments };

const std::vector<std::string_view>& Templates(int document) {
    static const std::vector<std::string_view> settings = {
        R"({"packageId": "com.flitter.butterfly", "version": @, "adConfigUrl": @,)"
        R"( "storeHost": @, "pushAppId": @, "fontPath": @, "dataFolder": @})",
        R"({"sandboxProfile": @, "adDefaultConfig": @, "unknown": @})",
        R"(@)",
    };
    static const std::vector<std::string_view> profile = {
        R"({"networks": {"G": {"init": @, "banner": {"fill": @, "delay": @}, "rewarded": @},)"
        R"( "U": @, "I": {"interstitial": {"viewer": @}}}, "script": @})",
        R"({"script": [@, {"network": "G", "event": "init", "outcome": @, "delay": @}]})",
        R"(@)",
    };
    static const std::vector<std::string_view> ads = {
        R"({"admobConfig": @, "unityConfig": {"Unity": @, "UnityBanner": true, "Unity_App_ID": @},)"
        R"( "ironSourceConfig": @, "AdsSequence": {"Interstitial_Sequence": @, "Reward_Sequence":)"
        R"( [@], "CurrentVersion": @}})",
        R"(@)",
    };
    static const std::vector<std::string_view> reminders = {
        R"({"channels": [@, {"id": @, "name": "n", "description": "d", "importance": @}],)"
        R"( "pending": [{"id": @, "channel": "c", "title": @, "text": "x", "smallIcon": "",)"
        R"( "largeIcon": "", "fireTime": @}], "displayed": @, "lastId": @})",
        R"(@)",
    };
    static const std::vector<std::string_view> board = {R"(@)", R"([@])", R"([["", @], @])"};
    static const std::vector<std::string_view>* all[] = {&settings, &profile, &ads, &reminders,
                                                         &board};
    return *all[document];
}

// Reads the input's bytes in order; past the end every read is 0.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned Next() { return at_ < size_ ? data_[at_++] : 0u; }
    unsigned Next16() { return Next() << 8 | Next(); }
    std::string_view Rest() {
        const std::string_view rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
        at_ = size_;
        return rest;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

// The nested value: `depth` levels (arrays, objects or both in turn, a key repeated at each
// level or not) around a list of `width` copies of the leaf.
std::string Nesting(Bytes& in) {
    const unsigned shape = in.Next();
    const std::size_t depth = std::size_t(in.Next16()) * (shape & 0x80 ? 5 : 1);
    const std::size_t width = std::size_t(in.Next16()) * (shape & 0x40 ? 5 : 1);
    const bool rawLeaf = shape & 0x20;
    const bool repeatKeys = shape & 0x10;
    const unsigned kinds = shape & 0x3;  // 0 arrays, 1 objects, 2 both in turn, 3 by the depth
    const std::string_view rest = in.Rest();
    std::string leaf = rawLeaf
                           ? std::string(rest)
                           : nlohmann::json(std::string(rest))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (leaf.empty()) leaf = "1";
    for (char& c : leaf)
        if (c == '\n' || c == '\r') c = ' ';  // `board load` takes one line

    std::string out;
    std::vector<bool> objects;
    for (std::size_t level = 0; level < depth && out.size() < kLargestDocument; ++level) {
        const bool object =
            kinds == 1 || (kinds == 2 && level % 2) || (kinds == 3 && level % 7 < 3);
        objects.push_back(object);
        out += object ? (repeatKeys ? R"({"k":0,"k":)" : R"({"k":)") : "[";
    }
    if (width == 0) {
        out += leaf;
    } else {
        out += '[';
        for (std::size_t i = 0; i < width && out.size() < kLargestDocument; ++i) {
            if (i) out += ',';
            out += leaf;
        }
        out += ']';
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) out += *it ? '}' : ']';
    return out;
}

std::string Document(const std::vector<std::string_view>& templates, Bytes& in) {
    const std::string_view form = templates[in.Next() % templates.size()];
    std::size_t members = 0;
    for (char c : form) members += c == '@';
    const std::size_t chosen = in.Next() % members;
    const std::string nesting = Nesting(in);
    std::string out;
    std::size_t member = 0;
    for (char c : form) {
        if (c != '@')
            out += c;
        else
            out += member++ == chosen ? nesting : "null";
    }
    return out;
}

void ReadSettings(const std::string& text) {
    const fs::path file = WorkFolder() / "settings.json";
    WriteFile(file, text);
    try {
        std::vector<std::string> warnings;
        (void)app::Settings::Load(file, &warnings);
        CheckLines(warnings, "settings");
    } catch (const app::SettingsError& e) {
        CheckLines({e.what()}, "settings");
    }
}

void ReadProfile(const std::string& text) {
    const services::ProfileParse parsed = services::ParseSandboxProfile(text);
    fuzz::Check(parsed.profile.has_value() == parsed.error.empty(),
                "a profile is either taken or refused with a reason", parsed.error);
    CheckLines({parsed.error}, "sandbox profile");
    CheckLines(parsed.warnings, "sandbox profile");
}

void ReadAds(const std::string& text) {
    const AdsConfigParse parsed = ParseAdsConfig(text);
    fuzz::Check(parsed.config.has_value() == parsed.failure.empty(),
                "a document is either used or rejected with a reason", parsed.failure);
    CheckLines({parsed.failure}, "ad document");
    CheckLines(parsed.warnings, "ad document");
}

void ReadReminders(const std::string& text) {
    const services::NotificationBookRead read = services::ReadNotificationBook(text);
    CheckLines({read.error}, "reminder file");
    CheckLines(read.warnings, "reminder file");
    // The sandbox started on it as its file: whatever it logs is short too.
    const fs::path file = WorkFolder() / "notifications.json";
    WriteFile(file, text);
    engine::Log log;
    log.SetEcho(false);
    engine::Clock clock;
    engine::Scheduler due(clock);
    {
        services::SandboxLocalNotifications sandbox(
            file, std::make_shared<services::SettableWallClock>(), log, due);
    }
    std::vector<std::string> lines;
    for (const engine::LogLine& line : log.Lines()) lines.push_back(line.text);
    CheckLines(lines, "reminder file in the sandbox");
}

// One driver on the game screen for the whole run: a game per input would cost seconds each.
driver::Driver& GameDriver() {
    static const std::unique_ptr<driver::Driver> d = [] {
        driver::DriverOptions options;
        options.scene = "main";
        options.dataFolder = WorkFolder() / "driver";
        const fs::path settings = WorkFolder() / "driver-settings.json";
        // No network: the ad document is the built-in one.
        WriteFile(settings, R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})");
        options.settings = settings;
        auto made = std::make_unique<driver::Driver>(options);
        made->Execute("wait 1");
        return made;
    }();
    return *d;
}

void LoadBoard(const std::string& text) {
    const std::string reply = GameDriver().Execute("board load " + text);
    CheckLines({reply}, "board load");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int document = int(in.Next() % kDocuments);
    const std::string text = Document(Templates(document), in);
    switch (document) {
        case kSettings:
            ReadSettings(text);
            break;
        case kProfile:
            ReadProfile(text);
            break;
        case kAds:
            ReadAds(text);
            break;
        case kReminders:
            ReadReminders(text);
            break;
        default:
            LoadBoard(text);
            break;
    }
    return 0;
}
