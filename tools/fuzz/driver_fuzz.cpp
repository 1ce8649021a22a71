// The driver's command parser on a live headless app: every command line gets exactly one
// answer (a line per level for `bot play`), answers are well-formed UTF-8 and JSON where they
// are not `ok`/`error:`, nothing escapes as an exception, and every `prefs set` answered `ok`
// is there afterwards - in the running app and in the store reopened after it has gone.
//
// Input: command lines. A first line starting with "--" is a command line for ParseOptions
// (checked as such); of what it gives, only --seed, --scene and --screen are used, since files
// and the frame step are not the fuzzer's to choose.
//
// Bounds, so that one input stays well under a second: at most kMaxCommands commands; `frames`
// and `wait` longer than kMaxFrames / kMaxWaitSeconds run that long instead; `bot play` plays one
// level and at most kMaxBotRuns times per input; once kMaxGameSeconds of game time have passed
// the rest of the input is skipped. The ad configuration address is a closed local port, so the
// fetch fails at once and the run never touches the network.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Prefs_Keys.h"
#include "app/driver/Driver.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxCommands = 48;
constexpr long kMaxFrames = 600;
constexpr double kMaxWaitSeconds = 10;
constexpr int kMaxBotRuns = 2;
constexpr double kMaxGameSeconds = 400;

// The fuzzing process's folder, with settings that keep the driver off the network.
struct DriverScratch {
    fuzz::ScratchFolder folder{"flitter-driver-fuzz"};
    fs::path path = folder.path;
    fs::path settings = path / "settings.json";
    DriverScratch() {
        std::ofstream(settings) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
    }
};

const DriverScratch& Scratch() {
    static const DriverScratch scratch;
    return scratch;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The command as run: the line itself, or its bounded form.
std::optional<std::string> Bounded(std::string_view line, const std::vector<std::string>& words,
                                   int& botRuns) {
    const std::string& verb = words[0];
    if (verb == "frames" && words.size() == 2) {
        if (auto n = Number<long>(words[1]); n && *n > kMaxFrames)
            return "frames " + std::to_string(kMaxFrames);
    } else if (verb == "wait" && words.size() == 2) {
        if (auto s = Number<double>(words[1]); s && std::isfinite(*s) && *s > kMaxWaitSeconds)
            return "wait " + std::to_string(kMaxWaitSeconds);
    } else if (verb == "bot" && words.size() >= 2 && words[1] == "play") {
        if (++botRuns > kMaxBotRuns) return std::nullopt;
        if (words.size() == 3 && Number<long>(words[2])) return std::string("bot play 1");
    }
    return std::string(line);
}

bool IsJson(std::string_view text) {
    return nlohmann::json::accept(text.begin(), text.end());
}

void CheckAnswer(std::string_view command, const std::vector<std::string>& words,
                 std::string_view answer) {
    const std::string what(command);
    fuzz::Check(!answer.empty(), "a command got no answer", what);
    fuzz::Check(fuzz::ValidUtf8(answer), "an answer is not valid UTF-8", what);
    const bool bot = words[0] == "bot";
    for (std::string_view line : Lines(answer)) {
        if (line.starts_with("ok") || line.starts_with("error: ")) continue;
        fuzz::Check(IsJson(line), "an answer is neither ok, error: nor JSON",
                    what + " -> " + std::string(line.substr(0, 200)));
    }
    if (!bot)
        fuzz::Check(answer.find('\n') == std::string_view::npos,
                    "one command answered with several lines", what);
}

bool GameKey(std::string_view key) {
    return std::find(Prefs_Keys::All.begin(), Prefs_Keys::All.end(), key) != Prefs_Keys::All.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data), size));

    driver::DriverOptions options;
    options.scene = "main";
    if (!lines.empty() && lines.front().starts_with("--")) {
        const driver::ParsedOptions parsed = driver::ParseOptions(Words(lines.front()));
        if (parsed.error.empty()) {
            options.seed = parsed.options.seed;
            options.scene = parsed.options.scene;
            options.screen = parsed.options.screen;
        }
        lines.erase(lines.begin());
    }
    const fs::path data_folder = Scratch().path / "data";
    std::error_code ec;
    fs::remove_all(data_folder, ec);
    options.dataFolder = data_folder;
    options.settings = Scratch().settings;

    std::map<std::string, int> acknowledged;  // keys the game itself does not write
    {
        driver::Driver d(options);
        int commands = 0, botRuns = 0;
        for (std::string_view line : lines) {
            if (d.finished() || commands == kMaxCommands ||
                d.world().time().unscaledTime > kMaxGameSeconds)
                break;
            const std::vector<std::string> words = Words(line);
            if (words.empty() || words[0].starts_with('#')) {
                fuzz::Check(d.Execute(line).empty(), "a blank or comment line got an answer");
                continue;
            }
            ++commands;
            const std::optional<std::string> command = Bounded(line, words, botRuns);
            if (!command) continue;
            const std::string answer = d.Execute(*command);
            CheckAnswer(*command, words, answer);
            if (answer == "ok" && words[0] == "prefs" && words.size() == 4 && words[1] == "set" &&
                !GameKey(words[2]))
                if (auto v = Number<int>(words[3])) acknowledged[words[2]] = *v;
        }
        for (const auto& [key, value] : acknowledged)
            fuzz::Check(d.world().prefs().GetInt(key) == value,
                        "an acknowledged value reads back differently", key);
    }
    if (!acknowledged.empty()) {
        engine::Log log;
        log.SetEcho(false);
        engine::PreferenceStore store(data_folder / "prefs.sqlite", log);
        for (const auto& [key, value] : acknowledged)
            fuzz::Check(store.GetInt(key) == value,
                        "an acknowledged value is not in the reopened store", key);
    }
    return 0;
}
