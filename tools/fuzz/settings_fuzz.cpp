// The settings loader: any override file is taken or refused with a SettingsError naming the
// problem; nothing else escapes, and settings it took write back out and load the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "app/core/Settings.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// One folder per fuzzing process (the fuzzer runs inputs one at a time).
const fs::path& WorkFolder() {
    static const fuzz::ScratchFolder folder("flitter-settings-fuzz");
    return folder.path;
}

// Replaces the whole file, so a short input never keeps the tail of a longer one before it.
void WriteFile(const fs::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fuzz::Fail("cannot write the fuzz input file", file.string());
}

// Only a SettingsError becomes an empty result. Any other exception passes through and ends the
// run, which is how the harness notices it.
std::optional<app::Settings> Load(const fs::path& file, std::string* error = nullptr) {
    try {
        return app::Settings::Load(file);
    } catch (const app::SettingsError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// The keys must be the ones the loader reads. A field added to Settings and its comparison belongs
// here too, or an input that sets it would load back differently.
nlohmann::json Written(const app::Settings& s) {
    return {{"packageId", s.packageId},
            {"version", s.version},
            {"dataFolder", s.dataFolder.string()},
            {"adConfigUrl", s.adConfigUrl},
            {"adDefaultConfig", s.adDefaultConfig.string()},
            {"pushAppId", s.pushAppId},
            {"storeHost", s.storeHost},
            {"sandboxProfile", s.sandboxProfile.string()},
            {"fontPath", s.fontPath.string()}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path input = WorkFolder() / "input.json";
    WriteFile(input, data, size);
    const std::optional<app::Settings> loaded = Load(input);
    // A refusal is a valid outcome, and leaves nothing to write back.
    if (!loaded) return 0;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::Check(text.find('\0') == std::string_view::npos,
                "a settings file with a NUL byte is taken");

    std::string dumped;
    try {
        // By default dump() throws on a string that is not valid UTF-8, so settings taken with
        // such bytes are reported here rather than at the reload.
        dumped = Written(*loaded).dump();
    } catch (const nlohmann::json::exception& e) {
        fuzz::Fail("taken settings hold text that cannot be written as JSON", e.what());
    }
    const fs::path again = WorkFolder() / "again.json";
    WriteFile(again, dumped.data(), dumped.size());
    std::string error;
    const std::optional<app::Settings> reloaded = Load(again, &error);
    // Comes before the comparison because that dereferences `reloaded`, which is empty after a
    // refusal; `error` then carries the loader's reason.
    fuzz::Check(reloaded.has_value(), "taken settings, written back, are refused", error);
    fuzz::Check(*reloaded == *loaded, "taken settings, written back, load differently", dumped);
    return 0;
}
