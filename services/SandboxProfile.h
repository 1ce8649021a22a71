#pragma once
// How the sandbox ad networks behave, read from a JSON profile. Every member is optional; an
// absent one keeps the built-in value, which is what a player gets (config/sandbox/default.json
// spells the same values out).
//
//   {"networks": {"G": {"init": {...}, "consent": {...}, "banner": {...}, "interstitial": {...},
//                       "rewarded": {...}, "appOpen": {...}, "native": {...}},
//                 "U": {"init", "banner", "interstitial", "rewarded"},
//                 "I": {"init", "banner", "interstitial", "rewarded"}},
//    "script": [{"network": "G", "format": "interstitial", "event": "load", "outcome": "fail"}]}
//
// init: ok (true/false, or the chance of success), delay. consent (G only): status
// (obtained, not_required, required, error), form (accept, decline, error), delay. Formats:
// fill (chance a load fills), delay (load latency); full-screen formats also showFail (chance a
// show fails) and closeAfter (seconds on screen); rewarded also viewer (complete, skip).
// A delay is seconds, or [min, max] for a uniform draw. Script entries are one-off outcomes,
// each taken by the first matching event (init, load, show, reward) before the chances apply:
// outcome ok or fail (reward: complete or skip), with an optional delay of its own.
// Unknown members, wrong types and values out of range are errors naming the member.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/AdNetworks.h"
#include "services/AdPresenter.h"

namespace services {

// Seconds; a draw from [min, max] when they differ.
struct DelayRange {
    double min = 0;
    double max = 0;
    bool operator==(const DelayRange&) const = default;
};

struct InitBehaviour {
    double ok = 1.0;  // chance of success
    DelayRange delay{0.5, 0.5};
    bool operator==(const InitBehaviour&) const = default;
};

enum class ConsentSetting { Obtained, NotRequired, Required, Error };
enum class ConsentFormAnswer { Accept, Decline, Error };

struct ConsentBehaviour {
    ConsentSetting status = ConsentSetting::Obtained;
    ConsentFormAnswer form = ConsentFormAnswer::Accept;
    DelayRange delay{0.2, 0.2};
    bool operator==(const ConsentBehaviour&) const = default;
};

struct FormatBehaviour {
    double fill = 1.0;
    DelayRange delay{1.0, 1.0};
    double showFail = 0.0;
    DelayRange closeAfter{3.0, 3.0};
    bool viewerCompletes = true;
    bool operator==(const FormatBehaviour&) const = default;
};

struct NetworkBehaviour {
    InitBehaviour init;
    ConsentBehaviour consent;
    FormatBehaviour banner{1.0, {0.5, 0.5}};
    FormatBehaviour interstitial{};
    FormatBehaviour rewarded{1.0, {1.0, 1.0}, 0.0, {5.0, 5.0}, true};
    FormatBehaviour appOpen{};
    FormatBehaviour native{};

    const FormatBehaviour& Format(AdFormat format) const;
    FormatBehaviour& Format(AdFormat format);
    bool operator==(const NetworkBehaviour&) const = default;
};

enum class ScriptEvent { Init, Load, Show, Reward };
const char* ToString(ScriptEvent event);  // "init", "load", "show", "reward"

struct ScriptEntry {
    char network = 'G';
    std::optional<AdFormat> format;  // none for init
    ScriptEvent event = ScriptEvent::Load;
    bool ok = true;  // ok / complete; fail / skip
    std::optional<DelayRange> delay;
    bool operator==(const ScriptEntry&) const = default;
};

struct SandboxProfile {
    // The networks' letters, in services::kAdNetworks order.
    static constexpr std::array<char, kAdNetworks.size()> kNetworks = [] {
        std::array<char, kAdNetworks.size()> letters{};
        for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = kAdNetworks[i]->letter;
        return letters;
    }();
    std::array<NetworkBehaviour, kNetworks.size()> networks;  // in kNetworks order
    std::vector<ScriptEntry> script;

    // Null for a character that names no network.
    const NetworkBehaviour* Network(char letter) const;
    NetworkBehaviour* Network(char letter);
    bool operator==(const SandboxProfile&) const = default;
};

struct ProfileParse {
    std::optional<SandboxProfile> profile;
    std::string error;  // names the member, like "member 'networks.G.init.delay' should be ..."
    // A member given twice (the last is taken): "member 'networks.G' is given more than once..."
    std::vector<std::string> warnings;
};
// Text to profile; never throws.
ProfileParse ParseSandboxProfile(std::string_view text);

class ProfileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// The profile in a file; throws ProfileError naming the file (and the member) when it cannot
// be read or taken. Warnings, naming the file, are appended to *warnings when given.
SandboxProfile LoadSandboxProfile(const std::filesystem::path& file,
                                  std::vector<std::string>* warnings = nullptr);

}  // namespace services
