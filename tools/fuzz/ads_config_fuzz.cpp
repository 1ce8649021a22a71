// The ad configuration mapping: any document, as a server might send it, becomes either a
// record or a reason, never an exception; and a record written back out reads back the same.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Ads_Manager/StartingAds.h"
#include "tools/fuzz/FuzzCheck.h"

namespace {

using nlohmann::json;

json Written(const AdsConfig& c) {
    const AdmobConfig& g = c.admobConfig;
    const UnityConfig& u = c.unityConfig;
    const ironsourceconfig& i = c.ironSourceConfig;
    const AdsSequenceConfig& s = c.AdsSequence;
    return json{
        {"admobConfig",
         {{"Admob", g.Admob},
          {"AdmobBannerStart", g.AdmobBannerStart},
          {"Admob_ID_Banner", g.Admob_ID_Banner},
          {"Admob_ID_Interstitial", g.Admob_ID_Interstitial},
          {"Admob_ID_Reward", g.Admob_ID_Reward},
          {"Admob_ID_AppOpen", g.Admob_ID_AppOpen},
          {"Admob_ID_Native", g.Admob_ID_Native}}},
        {"unityConfig",
         {{"Unity", u.Unity}, {"UnityBanner", u.UnityBanner}, {"Unity_App_ID", u.Unity_App_ID}}},
        {"ironSourceConfig",
         {{"IronSource", i.IronSource},
          {"IronSourceBanner", i.IronSourceBanner},
          {"Appkey", i.Appkey}}},
        {"AdsSequence",
         {{"Interstitial_Sequence", s.Interstitial_Sequence},
          {"Reward_Sequence", s.Reward_Sequence},
          {"Banner_Sequence", s.Banner_Sequence},
          {"CurrentVersion", s.CurrentVersion},
          {"Interstitial_Skip", s.Interstitial_Skip},
          {"Open_Int", s.Open_Int}}},
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const AdsConfigParse parsed = ParseAdsConfig(document);
    fuzz::Check(parsed.config.has_value() == parsed.failure.empty(),
                "a document is either used or rejected with a reason", parsed.failure);
    if (!parsed.config) return 0;

    // JSON text cannot carry a raw NUL: a document accepted with one was read only in part.
    fuzz::Check(document.find('\0') == std::string_view::npos,
                "a document with a NUL byte is accepted");

    // The record's text survived the parser, so it must write out and read back unchanged.
    const json written = Written(*parsed.config);
    std::string text;
    try {
        text = written.dump();
    } catch (const json::exception& e) {
        fuzz::Fail("the record holds text that cannot be written as JSON", e.what());
    }
    const AdsConfigParse again = ParseAdsConfig(text);
    fuzz::Check(again.config.has_value(), "a written record is rejected", again.failure);
    fuzz::Check(again.warnings.empty(), "a written record reads with warnings",
                again.warnings.empty() ? "" : again.warnings.front());
    fuzz::Check(Written(*again.config) == written, "a written record reads back differently", text);
    return 0;
}
