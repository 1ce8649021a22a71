/*
 * Turns JSON text into a SandboxProfile, checking names, types and ranges on the way. The readers
 * go down the document level by level, write over the defaults already in place and carry the path
 * of the member they are at, so that a message can name it. The first problem is thrown as a
 * Failure, which ParseSandboxProfile turns into an error text and LoadSandboxProfile into a
 * ProfileError. A profile is therefore taken whole or not at all, while a key given twice only
 * adds a warning.
 */
#include "services/SandboxProfile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/Json.h"

namespace services {

namespace {

using nlohmann::json;

// The first problem found, as text; reading stops there.
struct Failure {
    // Becomes ProfileParse::error unchanged, so it has to make sense alone; LoadSandboxProfile
    // puts the file's name in front.
    std::string message;
};

// Never returns, which is why Choice can end with a call to it and the other readers can go on as
// if the value were good. A bad chance reads like "member 'networks.G.init.ok' should be a chance
// from 0 to 1, got ...".
[[noreturn]] void Fail(const std::string& path, const std::string& expected, const json& value) {
    throw Failure{"member '" + path + "' should be " + expected + ", got " +
                  engine::DescribeJsonValue(value)};
}

// Also the readers' type check: they call it before looking up members, so what follows can count
// on an object. A misspelt name such as "dealy" becomes an error here instead of quietly leaving
// the default in force.
void OnlyMembers(const json& object, const std::string& path,
                 const std::vector<std::string_view>& allowed) {
    if (!object.is_object()) Fail(path, "an object", object);
    for (const auto& [name, value] : object.items()) {
        bool known = false;
        for (std::string_view a : allowed) known = known || a == name;
        if (!known) {
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            throw Failure{"member '" + engine::ShortText(path.empty() ? name : path + "." + name) +
                          "' is not known (expected one of: " + list + ")"};
        }
    }
}

// The root's path is empty and gets no leading dot: "" and "script" give "script", "networks.G"
// and "init" give "networks.G.init".
std::string Join(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}

double Probability(const json& value, const std::string& path) {
    // The type test has to come first: get<double> on a string throws the JSON library's own
    // exception, which the handler for Failure in ParseSandboxProfile would not catch. Both ends,
    // 0 and 1, are allowed.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
        value.get<double>() > 1)
        Fail(path, "a chance from 0 to 1", value);
    return value.get<double>();
}

double Seconds(const json& value, const std::string& path) {
    // A day is far beyond any callback a test or a player waits for.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
        value.get<double>() > 86400)
        Fail(path, "seconds from 0 to 86400", value);
    return value.get<double>();
}

// A single number becomes a range with equal ends, which SandboxHost::Draw returns without a draw:
// 2 gives {2, 2}, while [1, 3] gives {1, 3}.
DelayRange Delay(const json& value, const std::string& path) {
    if (value.is_array()) {
        if (value.size() != 2) Fail(path, "seconds or [min, max]", value);
        const double min = Seconds(value[0], path + "[0]");
        const double max = Seconds(value[1], path + "[1]");
        // [2, 2] passes and [3, 1] is refused. Draw would take a reversed range as its min without
        // a word, so it has to be caught here.
        if (max < min) Fail(path, "[min, max] with min <= max", value);
        return {min, max};
    }
    const double s = Seconds(value, path);
    return {s, s};
}

template <class E>
E Choice(const json& value, const std::string& path,
         const std::vector<std::pair<std::string_view, E>>& choices) {
    // The list of names grows during the search and is complete by the time nothing has matched.
    // The comparison is exact, case included, and a value that is not a string matches nothing and
    // ends in the same message.
    std::string list;
    for (const auto& [name, e] : choices) {
        if (value.is_string() && value.get_ref<const std::string&>() == name) return e;
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    Fail(path, "one of " + list, value);
}

// The networks' letters as the profile's names for them.
std::vector<std::string_view> NetworkNames() {
    std::vector<std::string_view> names;
    // The views point into kNetworks itself, so the loop variable must stay a reference; a copy
    // would be gone after its step and leave the view dangling.
    for (const char& letter : SandboxProfile::kNetworks) names.emplace_back(&letter, 1);
    return names;
}

// Null means the member is absent. A member given as JSON null is present, so it reaches its
// reader and is refused there: "delay": null is an error, not a default. The pointer is good only
// while the document lives unchanged.
const json* Member(const json& object, std::string_view name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

void ReadInit(const json& j, const std::string& path, InitBehaviour& out) {
    OnlyMembers(j, path, {"ok", "delay"});
    if (const json* ok = Member(j, "ok")) {
        // true and false become 1.0 and 0.0, the ends at which SandboxHost::Decide settles without
        // a draw; a number such as 0.7 is kept as a chance.
        if (ok->is_boolean())
            out.ok = ok->get<bool>() ? 1.0 : 0.0;
        else if (ok->is_number())
            out.ok = Probability(*ok, Join(path, "ok"));
        else
            Fail(Join(path, "ok"), "true, false or a chance from 0 to 1", *ok);
    }
    if (const json* d = Member(j, "delay")) out.delay = Delay(*d, Join(path, "delay"));
}

// As in the other readers that fill an `out`, an absent member leaves the value it already holds,
// so {} changes nothing.
void ReadConsent(const json& j, const std::string& path, ConsentBehaviour& out) {
    OnlyMembers(j, path, {"status", "form", "delay"});
    // The enum is spelled out in the call because it cannot be deduced from a braced list.
    if (const json* s = Member(j, "status"))
        out.status = Choice<ConsentSetting>(*s, Join(path, "status"),
                                            {{"obtained", ConsentSetting::Obtained},
                                             {"not_required", ConsentSetting::NotRequired},
                                             {"required", ConsentSetting::Required},
                                             {"error", ConsentSetting::Error}});
    if (const json* f = Member(j, "form"))
        out.form = Choice<ConsentFormAnswer>(*f, Join(path, "form"),
                                             {{"accept", ConsentFormAnswer::Accept},
                                              {"decline", ConsentFormAnswer::Decline},
                                              {"error", ConsentFormAnswer::Error}});
    if (const json* d = Member(j, "delay")) out.delay = Delay(*d, Join(path, "delay"));
}

// Decides both which formats may have "showFail" and "closeAfter" and which a scripted show event
// may name.
bool FullScreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

void ReadFormat(const json& j, const std::string& path, AdFormat format, FormatBehaviour& out) {
    // The reads below do not ask about the format again. They rely on this check: a banner with
    // "showFail" has been refused before its value is looked at.
    if (format == AdFormat::Rewarded)
        OnlyMembers(j, path, {"fill", "delay", "showFail", "closeAfter", "viewer"});
    else if (FullScreen(format))
        OnlyMembers(j, path, {"fill", "delay", "showFail", "closeAfter"});
    else
        OnlyMembers(j, path, {"fill", "delay"});
    if (const json* v = Member(j, "fill")) out.fill = Probability(*v, Join(path, "fill"));
    if (const json* v = Member(j, "delay")) out.delay = Delay(*v, Join(path, "delay"));
    if (const json* v = Member(j, "showFail"))
        out.showFail = Probability(*v, Join(path, "showFail"));
    if (const json* v = Member(j, "closeAfter"))
        out.closeAfter = Delay(*v, Join(path, "closeAfter"));
    if (const json* v = Member(j, "viewer"))
        out.viewerCompletes =
            Choice<bool>(*v, Join(path, "viewer"), {{"complete", true}, {"skip", false}});
}

// The formats each network serves: AdMob alone has consent, app-open and native ads.
std::vector<AdFormat> Formats(char network) {
    // ReadScriptEntry uses this list too, so a format left out here can be neither configured nor
    // scripted for the network.
    if (network == 'G')
        return {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen,
                AdFormat::Native};
    return {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded};
}

void ReadNetwork(const json& j, const std::string& path, char letter, NetworkBehaviour& out) {
    // These names and Formats have to agree. A format added only to Formats is refused here as
    // unknown; one added only here is accepted and never read.
    if (letter == 'G')
        OnlyMembers(j, path,
                    {"init", "consent", "banner", "interstitial", "rewarded", "appOpen", "native"});
    else
        OnlyMembers(j, path, {"init", "banner", "interstitial", "rewarded"});
    if (const json* v = Member(j, "init")) ReadInit(*v, Join(path, "init"), out.init);
    if (const json* v = Member(j, "consent")) ReadConsent(*v, Join(path, "consent"), out.consent);
    for (const AdFormat f : Formats(letter))
        if (const json* v = Member(j, ToString(f)))
            ReadFormat(*v, Join(path, ToString(f)), f, out.Format(f));
}

// The network and the event are read before the format, because which formats are allowed depends
// on both.
ScriptEntry ReadScriptEntry(const json& j, const std::string& path) {
    OnlyMembers(j, path, {"network", "format", "event", "outcome", "delay"});
    ScriptEntry e;
    const json* network = Member(j, "network");
    if (!network) throw Failure{"member '" + Join(path, "network") + "' is missing"};
    std::vector<std::pair<std::string_view, char>> letters;
    for (std::string_view name : NetworkNames()) letters.emplace_back(name, name.front());
    e.network = Choice<char>(*network, Join(path, "network"), letters);
    const json* event = Member(j, "event");
    if (!event) throw Failure{"member '" + Join(path, "event") + "' is missing"};
    e.event = Choice<ScriptEvent>(*event, Join(path, "event"),
                                  {{"init", ScriptEvent::Init},
                                   {"load", ScriptEvent::Load},
                                   {"show", ScriptEvent::Show},
                                   {"reward", ScriptEvent::Reward}});
    const json* format = Member(j, "format");
    // A start-up belongs to the whole network, so a format is refused here, and Decide skips the
    // format when it matches an init entry.
    if (e.event == ScriptEvent::Init) {
        if (format) Fail(Join(path, "format"), "absent for an init event", *format);
    } else {
        if (!format) throw Failure{"member '" + Join(path, "format") + "' is missing"};
        // A value that is not a string and a name that is no format both end up empty here and
        // share the message below.
        const std::optional<AdFormat> f =
            format->is_string() ? AdFormatFromString(format->get_ref<const std::string&>())
                                : std::nullopt;
        const std::vector<AdFormat> served = Formats(e.network);
        // The network must serve the format, and the event must suit it: showing a banner is
        // refused because it is not full-screen, rewarding an interstitial because only rewarded
        // ads have a reward.
        const bool ok = f && std::find(served.begin(), served.end(), *f) != served.end() &&
                        (e.event != ScriptEvent::Show || FullScreen(*f)) &&
                        (e.event != ScriptEvent::Reward || *f == AdFormat::Rewarded);
        if (!ok)
            Fail(Join(path, "format"),
                 std::string("a format network ") + e.network + " can " +
                     (e.event == ScriptEvent::Show     ? "show"
                      : e.event == ScriptEvent::Reward ? "reward"
                                                       : "load"),
                 *format);
        e.format = f;
    }
    const json* outcome = Member(j, "outcome");
    if (!outcome) throw Failure{"member '" + Join(path, "outcome") + "' is missing"};
    // The words depend on the event: a reward takes "complete" or "skip", and "ok" is an error
    // there. Show reads the resulting flag as whether the viewer stayed to the end.
    if (e.event == ScriptEvent::Reward)
        e.ok = Choice<bool>(*outcome, Join(path, "outcome"), {{"complete", true}, {"skip", false}});
    else
        e.ok = Choice<bool>(*outcome, Join(path, "outcome"), {{"ok", true}, {"fail", false}});
    // Left empty when absent, which differs from 0: Decide then falls back on the profile's range,
    // whereas 0 answers with no delay.
    if (const json* d = Member(j, "delay")) e.delay = Delay(*d, Join(path, "delay"));
    return e;
}

}  // namespace

const FormatBehaviour& NetworkBehaviour::Format(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner:
            return banner;
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            return rewarded;
        case AdFormat::AppOpen:
            return appOpen;
        case AdFormat::Native:
            return native;
    }
    // Reached by a value that no case names; the method returns a reference, so it needs some
    // object to refer to.
    return interstitial;
}

FormatBehaviour& NetworkBehaviour::Format(AdFormat format) {
    // as_const picks the const overload; without it this method would call itself without end.
    // Casting const away is allowed because the object is not const here.
    return const_cast<FormatBehaviour&>(std::as_const(*this).Format(format));
}

// These are the words ReadScriptEntry accepts, but nothing ties the two lists together, so a
// change to one needs the same change in the other.
const char* ToString(ScriptEvent event) {
    switch (event) {
        case ScriptEvent::Init:
            return "init";
        case ScriptEvent::Load:
            return "load";
        case ScriptEvent::Show:
            return "show";
        case ScriptEvent::Reward:
            return "reward";
    }
    return "";
}

const NetworkBehaviour* SandboxProfile::Network(char letter) const {
    // networks[i] belongs to the letter kNetworks[i], so the two must keep the same order. An
    // unknown letter gives null, which SandboxHost::network replaces with default behaviour.
    for (std::size_t i = 0; i < kNetworks.size(); ++i)
        if (kNetworks[i] == letter) return &networks[i];
    return nullptr;
}

NetworkBehaviour* SandboxProfile::Network(char letter) {
    return const_cast<NetworkBehaviour*>(std::as_const(*this).Network(letter));
}

ProfileParse ParseSandboxProfile(std::string_view text) {
    ProfileParse result;
    std::string parseError;
    std::vector<std::string> duplicates;
    const std::optional<json> doc = engine::ParseJson(text, &parseError, &duplicates);
    if (!doc) {
        result.error = "not valid JSON: " + parseError;
        return result;
    }
    // Added before the members are checked, so these warnings are in the result even when the
    // profile is then refused.
    for (const std::string& member : duplicates)
        result.warnings.push_back("member '" + member +
                                  "' is given more than once; the last one is taken");
    try {
        if (!doc->is_object())
            throw Failure{"the profile should be one JSON object, got " +
                          std::string(doc->type_name())};
        OnlyMembers(*doc, "", {"networks", "script"});
        // Filled as a local and moved into the result only at the end, so a Failure half-way
        // leaves result.profile empty, the sign of refusal that LoadSandboxProfile tests.
        SandboxProfile profile;
        if (const json* networks = Member(*doc, "networks")) {
            OnlyMembers(*networks, "networks", NetworkNames());
            // The letters come from kNetworks itself, so Network finds each one and its pointer
            // can be dereferenced unchecked.
            for (const char letter : SandboxProfile::kNetworks)
                if (const json* n = Member(*networks, std::string(1, letter)))
                    ReadNetwork(*n, "networks." + std::string(1, letter), letter,
                                *profile.Network(letter));
        }
        if (const json* script = Member(*doc, "script")) {
            if (!script->is_array()) Fail("script", "an array", *script);
            // The order of the entries is kept because Decide takes the first match. The index
            // goes into the path, as in "script[2].outcome".
            for (std::size_t i = 0; i < script->size(); ++i)
                profile.script.push_back(
                    ReadScriptEntry((*script)[i], "script[" + std::to_string(i) + "]"));
        }
        result.profile = std::move(profile);
    } catch (const Failure& f) {
        result.error = f.message;
    }
    return result;
}

SandboxProfile LoadSandboxProfile(const std::filesystem::path& file,
                                  std::vector<std::string>* warnings) {
    const std::string where = "sandbox profile " + file.string() + ": ";
    // A profile is a few kilobytes; a larger file is not one.
    constexpr std::uintmax_t kMaxBytes = 1 << 20;
    std::error_code ec;
    // With an error code the call returns false instead of throwing, so a missing file and a
    // folder both end in the same ProfileError.
    if (!std::filesystem::is_regular_file(file, ec)) throw ProfileError(where + "cannot be read");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw ProfileError(where + "cannot be read");
    // Checked before the buffer is allocated, so an oversized file costs no memory. Exactly
    // 1048576 bytes still pass.
    if (size > kMaxBytes) throw ProfileError(where + "larger than 1 MiB");
    // Binary mode keeps the byte count equal to file_size. Where text mode shortens line ends, the
    // read would fall short and be reported as a failure.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)))
        throw ProfileError(where + "cannot be read");
    ProfileParse parsed = ParseSandboxProfile(text);
    if (!parsed.profile) throw ProfileError(where + parsed.error);
    // Warnings are added to what the caller's list already holds, and null means they are not
    // wanted. A refused profile has thrown by now, so its warnings are not passed on.
    if (warnings)
        for (const std::string& warning : parsed.warnings) warnings->push_back(where + warning);
    // The move is needed because returning the optional's content plainly would copy the whole
    // profile.
    return std::move(*parsed.profile);
}

}  // namespace services
