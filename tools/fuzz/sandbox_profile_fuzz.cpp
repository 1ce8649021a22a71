// The sandbox profile reader: any text becomes a profile or a reason naming the member, never
// an exception; what it takes is in range; and a profile written back out reads the same.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "services/SandboxProfile.h"
#include "tools/fuzz/FuzzCheck.h"

namespace {

using nlohmann::json;
using services::AdFormat;

// The order is min then max, so {2, 5} becomes [2, 5]; swapping them would make the written
// profile differ from the one taken.
json Delay(const services::DelayRange& d) {
    return json::array({d.min, d.max});
}

// Equal ends are allowed: {0, 0} and {5, 5} pass, while {5, 2} fails on min <= max.
void CheckDelay(const services::DelayRange& d) {
    fuzz::Check(d.min >= 0 && d.min <= d.max && d.max <= 86400, "a delay out of range");
}

// Both ends count as valid. A NaN fails too, because every comparison with it is false.
void CheckChance(double p) {
    fuzz::Check(p >= 0 && p <= 1, "a chance out of range");
}

bool FullScreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

// Checks and writes in one pass. Members that do not apply to the format are neither checked nor
// written, so a profile can only compare equal after rereading if the reader gives them the same
// values when they are absent.
json Format(const services::FormatBehaviour& b, AdFormat f) {
    CheckChance(b.fill);
    CheckDelay(b.delay);
    json out{{"fill", b.fill}, {"delay", Delay(b.delay)}};
    if (FullScreen(f)) {
        CheckChance(b.showFail);
        CheckDelay(b.closeAfter);
        out["showFail"] = b.showFail;
        out["closeAfter"] = Delay(b.closeAfter);
    }
    if (f == AdFormat::Rewarded) out["viewer"] = b.viewerCompletes ? "complete" : "skip";
    return out;
}

const char* Consent(services::ConsentSetting s) {
    switch (s) {
        case services::ConsentSetting::Obtained:
            return "obtained";
        case services::ConsentSetting::NotRequired:
            return "not_required";
        case services::ConsentSetting::Required:
            return "required";
        case services::ConsentSetting::Error:
            return "error";
    }
    // Reached only when the value is none of the four cases. Fail has to end the run, as no return
    // follows it; the switch in Form relies on the same.
    fuzz::Fail("a consent status with no name");
}

const char* Form(services::ConsentFormAnswer a) {
    switch (a) {
        case services::ConsentFormAnswer::Accept:
            return "accept";
        case services::ConsentFormAnswer::Decline:
            return "decline";
        case services::ConsentFormAnswer::Error:
            return "error";
    }
    fuzz::Fail("a consent form answer with no name");
}

json Written(const services::SandboxProfile& p) {
    json networks = json::object();
    for (const char letter : services::SandboxProfile::kNetworks) {
        // Dereferenced without a test: Network must give a result for every letter in kNetworks.
        const services::NetworkBehaviour& n = *p.Network(letter);
        CheckChance(n.init.ok);
        CheckDelay(n.init.delay);
        json out{{"init", {{"ok", n.init.ok}, {"delay", Delay(n.init.delay)}}}};
        std::vector<AdFormat> formats = {AdFormat::Banner, AdFormat::Interstitial,
                                         AdFormat::Rewarded};
        // Only this letter carries consent and the app-open and native formats. For the others
        // those parts are left out of both the checks and the output.
        if (letter == 'G') {
            CheckDelay(n.consent.delay);
            out["consent"] = {{"status", Consent(n.consent.status)},
                              {"form", Form(n.consent.form)},
                              {"delay", Delay(n.consent.delay)}};
            formats.push_back(AdFormat::AppOpen);
            formats.push_back(AdFormat::Native);
        }
        // The format's name is the member's key, so ToString must give the spelling the reader
        // looks for.
        for (const AdFormat f : formats) out[services::ToString(f)] = Format(n.Format(f), f);
        networks[std::string(1, letter)] = out;
    }
    // An array keeps the entries in their original order, which an object keyed by network or
    // event would not.
    json script = json::array();
    for (const services::ScriptEntry& e : p.script) {
        json out{{"network", std::string(1, e.network)}, {"event", services::ToString(e.event)}};
        // Format and event must agree both ways: an Init entry with a format fails, and so does
        // any other event without one.
        fuzz::Check(e.format.has_value() == (e.event != services::ScriptEvent::Init),
                    "a script entry's format does not match its event");
        if (e.format) out["format"] = services::ToString(*e.format);
        // The same ok flag is spelled differently by event: true is "complete" for a reward and
        // "ok" for the rest, false is "skip" or "fail".
        if (e.event == services::ScriptEvent::Reward)
            out["outcome"] = e.ok ? "complete" : "skip";
        else
            out["outcome"] = e.ok ? "ok" : "fail";
        // A missing delay stays missing instead of being written as some default, so the entry
        // reads back without one.
        if (e.delay) {
            CheckDelay(*e.delay);
            out["delay"] = Delay(*e.delay);
        }
        script.push_back(out);
    }
    return json{{"networks", networks}, {"script", script}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Declared outside the try block because the checks after it need the result.
    services::ProfileParse parsed;
    try {
        parsed = services::ParseSandboxProfile(text);
    } catch (const std::exception& e) {
        fuzz::Fail("the reader threw", e.what());
    }
    // Exactly one of the two must be present: a profile with an error text fails, and so does no
    // profile with an empty error.
    fuzz::Check(parsed.profile.has_value() == parsed.error.empty(),
                "a profile is either taken or refused with a reason", parsed.error);
    if (!parsed.profile) {
        // A refusal says where: the JSON text, the whole document, or a member by name.
        const bool placed = parsed.error.starts_with("not valid JSON") ||
                            parsed.error.starts_with("the profile should be one JSON object") ||
                            parsed.error.starts_with("member '");
        fuzz::Check(placed, "a refusal that names no member", parsed.error);
        return 0;
    }
    // JSON text cannot carry a raw NUL: a profile taken with one was read only in part.
    fuzz::Check(text.find('\0') == std::string_view::npos, "a profile with a NUL byte is taken");

    // The JSON library prints a double with enough digits to read back as the same value, which
    // the exact comparison below depends on.
    const std::string written = Written(*parsed.profile).dump();
    const services::ProfileParse again = services::ParseSandboxProfile(written);
    fuzz::Check(again.profile.has_value(), "a written profile is refused", again.error);
    // Compares whole profiles, so it also catches a value the reader took but Written has no
    // member for, unless that value is what the reader supplies by itself.
    fuzz::Check(*again.profile == *parsed.profile, "a written profile reads back differently",
                written);
    return 0;
}
