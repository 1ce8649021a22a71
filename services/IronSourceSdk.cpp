/*
 * Passes ad requests to the shared SandboxHost and reports the answers through the events,
 * skipping those nobody has set. A filled interstitial or rewarded video load sets its ready flag
 * and takes an ad id, and one later show uses the flag up. A banner has no show step: it appears
 * as soon as its load is filled.
 */
#include "services/IronSourceSdk.h"

#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace services {

namespace {
constexpr char kI = 'I';
const IronSourceError kNoFill{509, "No fill"};
const IronSourceError kShowFailed{520, "The ad could not be shown"};
}  // namespace

void SandboxIronSourceSdk::ValidateIntegration() {
    host_->log().Info("IronSource integration: sandbox SDK, no mediation adapters.");
}

void SandboxIronSourceSdk::Init(const std::string& appKey) {
    appKey_ = appKey;
    host_->Init(kI, alive_, [this](bool ok) {
        if (ok) Fire(events.onSdkInitializationCompletedEvent);
    });
}

void SandboxIronSourceSdk::LoadBanner() {
    host_->Load(kI, AdFormat::Banner, banner_, [this](bool filled) {
        if (filled) {
            host_->presenter().ShowBanner(kI, "ironSource banner");
            Fire(events.bannerOnAdLoadedEvent);
        } else if (events.bannerOnAdLoadFailedEvent) {
            events.bannerOnAdLoadFailedEvent(kNoFill);
        }
    });
}

void SandboxIronSourceSdk::DestroyBanner() {
    // The load under way was handed the old token; replacing it lets that answer be dropped
    // without touching alive_, which the other formats use.
    banner_ = std::make_shared<const bool>(true);
    host_->presenter().HideBanner(kI);
}

void SandboxIronSourceSdk::LoadInterstitial() {
    host_->Load(kI, AdFormat::Interstitial, alive_, [this](bool filled) {
        if (filled) {
            interstitialReady_ = true;
            interstitialId_ = host_->NextAdId();
            Fire(events.interstitialOnAdReadyEvent);
        } else if (events.interstitialOnAdLoadFailed) {
            events.interstitialOnAdLoadFailed(kNoFill);
        }
    });
}

void SandboxIronSourceSdk::ShowInterstitial() {
    if (!interstitialReady_) return;
    // Cleared before the host is asked, so a second call returns above, and a show that fails also
    // needs a new load.
    interstitialReady_ = false;
    host_->Show(
        kI, AdFormat::Interstitial, "ironSource interstitial", interstitialId_, alive_,
        [this](bool opened) {
            if (!opened) {
                if (events.interstitialOnAdShowFailedEvent)
                    events.interstitialOnAdShowFailedEvent(kShowFailed);
                return;
            }
            Fire(events.interstitialOnAdOpenedEvent);
            Fire(events.interstitialOnAdShowSucceededEvent);
        },
        [this](AdEnd) { Fire(events.interstitialOnAdClosedEvent); });
}

void SandboxIronSourceSdk::LoadRewardedVideo() {
    host_->Load(kI, AdFormat::Rewarded, alive_, [this](bool filled) {
        // An unfilled answer also takes away an ad that was available, whereas an unfilled
        // interstitial load leaves the ready flag as it was.
        rewardedAvailable_ = filled;
        if (filled) rewardedId_ = host_->NextAdId();
        Fire(filled ? events.rewardedVideoOnAdAvailable : events.rewardedVideoOnAdUnavailable);
    });
}

void SandboxIronSourceSdk::ShowRewardedVideo() {
    if (!rewardedAvailable_) return;
    rewardedAvailable_ = false;
    host_->Show(
        kI, AdFormat::Rewarded, "ironSource rewarded video", rewardedId_, alive_,
        [this](bool opened) {
            if (!opened) {
                if (events.rewardedVideoOnAdShowFailedEvent)
                    events.rewardedVideoOnAdShowFailedEvent(kShowFailed);
                return;
            }
            Fire(events.rewardedVideoOnAdOpenedEvent);
        },
        [this](AdEnd end) {
            // Rewarded comes before closed, and only for AdEnd::Completed; another end gives
            // closed alone.
            if (end == AdEnd::Completed) Fire(events.rewardedVideoOnAdRewardedEvent);
            Fire(events.rewardedVideoOnAdClosedEvent);
        });
}

}  // namespace services
