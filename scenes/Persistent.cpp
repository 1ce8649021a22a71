/*
 * Builds the object trees that outlive single scenes: the app manager with music, sound, analytics
 * and two panels, then the ad configuration loader, the ad manager with its loading overlay, and
 * an unsaved notice. The sounds are computed instead of loaded: lists of tones go through Mix, or
 * noise through Flutter, and MakeClip wraps either in a clip that makes its samples on demand.
 * BuildPersistent picks the clip set, then assembles each tree inside a builder callback, handing
 * components references to the objects they control. Panels and the overlay are left inactive, to
 * be shown through those references. Artwork is optional, and layouts shift when it is null.
 */
#include "scenes/Persistent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Ads_Manager/StartingAds.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/MusicBase.h"
#include "Scripts/SoundBase.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/UnsavedNotice.h"
#include "scenes/Widgets.h"
#include "scenes/art/Artwork.h"
#include "services/AppMetrica.h"

namespace {

// Buffer sizes, tone timing and the rate stored in each clip all use this one value; if they
// disagreed, pitch and length would change on playback.
constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

// Lists fill this by position, so the field order matters. {0, 0.06, 1400, 700, 0.5, 60} starts at
// once, lasts 60 ms, falls from 1400 to 700 Hz at half level and fades at 60 per second, down to
// about 3% (e^-3.6) by its end.
struct Tone {
    double start;   // seconds
    double length;  // seconds
    double fromHz;
    double toHz;   // a sweep when it differs from fromHz
    double level;  // 0..1
    double decay;  // exponential decay per second; 0 = flat with soft ends
    bool triangle = false;
};

// Mixes tones into a buffer of `seconds`; every tone starts and ends at zero so loops join.
std::vector<float> Mix(double seconds, const std::vector<Tone>& tones) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate), 0.0f);
    for (const Tone& tone : tones) {
        auto first = static_cast<std::size_t>(tone.start * kRate);
        auto count = static_cast<std::size_t>(tone.length * kRate);
        double phase = 0;
        // A tone that runs past the buffer is cut off there, without its release. A zero length
        // gives a zero count, so the division by tone.length below is not reached.
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            double t = double(i) / kRate;
            double u = t / tone.length;
            double hz = tone.fromHz + (tone.toHz - tone.fromHz) * u;
            // Phase is summed sample by sample because the pitch may move. Taking sin(kTau * hz *
            // t) directly would bend a sweep too far: one from 1400 to 700 Hz would arrive at 0
            // Hz.
            phase += kTau * hz / kRate;
            // asin(sin(phase)) folds the phase into a triangle between -pi/2 and pi/2, and the
            // factor 2/pi scales it to -1..1, the same range as the sine.
            double wave = tone.triangle ? (2 / std::numbers::pi) * std::asin(std::sin(phase))
                                        : std::sin(phase);
            // A 5 ms rise and a 20 ms fall keep the tone from clicking at its edges, whatever its
            // decay.
            double attack = std::min(1.0, t / 0.005);
            double release = std::min(1.0, (tone.length - t) / 0.02);
            double body = tone.decay > 0 ? std::exp(-tone.decay * t) : 1.0;
            // Overlapping tones add up, so a sum may pass 1 here; MakeClip clamps it later.
            out[first + i] += static_cast<float>(wave * tone.level * attack * release * body);
        }
    }
    return out;
}

// A clip whose samples are mixed when it is first played.
engine::ClipRef MakeClip(std::string name, std::function<std::vector<float>()> mix) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    // The closure owns the mixing function, so nothing is computed here and the clip does not
    // depend on the caller's variables still existing.
    clip->make = [mix = std::move(mix)] {
        const std::vector<float> mixed = mix();
        std::vector<std::int16_t> samples;
        samples.reserve(mixed.size());
        // Clamping comes before the conversion because a value outside the 16-bit range has no
        // defined result when cast. Full scale becomes 32767 or -32767.
        for (float v : mixed)
            samples.push_back(static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        return samples;
    };
    return clip;
}

// The tone list is moved into the closure, since mixing happens long after the caller's list is
// gone.
engine::ClipRef MakeClip(std::string name, double seconds, std::vector<Tone> tones) {
    return MakeClip(std::move(name),
                    [seconds, tones = std::move(tones)] { return Mix(seconds, tones); });
}

// Equal temperament: 12 semitones double the frequency. Note(0) is 440 Hz, Note(3) about 523 Hz
// and Note(-12) 220 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Soft wing beats: bursts of filtered noise at a flutter rate, fading in and out.
std::vector<float> Flutter() {
    const double seconds = 0.5;
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    // A fixed seed makes the noise, and so the clip, identical on each run.
    std::uint32_t seed = 0x2545f491u;
    float low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The top 24 bits
        // are then mapped to -1 up to just below 1; a float holds 24 bits exactly.
        seed = seed * 1664525u + 1013904223u;
        float noise = float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        // A one-pole low-pass: the output moves 8% of the way to the new noise value per sample,
        // which dulls the hiss.
        low += 0.08f * (noise - low);
        double t = double(i) / kRate;
        // Swings between 0 and 1 sixteen times a second, giving eight beats in the half second.
        // The envelope is a half sine, zero at the start and highest at 0.25 s.
        double beat = 0.5 + 0.5 * std::sin(kTau * 16.0 * t);
        double envelope = std::sin(std::numbers::pi * t / seconds);
        out[i] = static_cast<float>(low * 1.6 * beat * envelope);
    }
    return out;
}

// A calm eight-second loop: a pentatonic melody over a slow bass, 120 beats a minute.
engine::ClipRef MusicLoop() {
    const double beat = 0.5;
    const int melody[] = {3, 7, 10, 15, 12, 10, 7, 10, 5, 8, 12, 17, 15, 12, 10, 8};
    const int bass[] = {-21, -21, -16, -16, -23, -23, -18, -18};
    // Sixteen melody notes of one beat and eight bass notes of two beats both fill 16 beats, or 8
    // s. The last ones end at 7.975 s and 7.98 s, so the loop point falls in silence. Changing one
    // array's length means changing its loop bound and keeping the totals equal.
    std::vector<Tone> tones;
    for (int i = 0; i < 16; ++i)
        tones.push_back({i * beat, beat * 0.95, Note(melody[i]), Note(melody[i]), 0.16, 2.5, true});
    for (int i = 0; i < 8; ++i)
        tones.push_back(
            {i * 2 * beat, 2 * beat * 0.98, Note(bass[i]), Note(bass[i]), 0.12, 0.8, false});
    return MakeClip("music", 16 * beat, std::move(tones));
}

}  // namespace

std::shared_ptr<const ShellClips> SynthesizeShellClips() {
    auto clips = std::make_shared<ShellClips>();
    clips->music = MusicLoop();
    clips->Btnclick = MakeClip("Btnclick", 0.06, {{0, 0.06, 1400, 700, 0.5, 60}});
    clips->Butterfly_Flying = MakeClip("Butterfly_Flying", Flutter);
    clips->popup_Open = MakeClip("popup_Open", 0.16, {{0, 0.16, 500, 900, 0.4, 10}});
    clips->wrongMatch =
        MakeClip("wrongMatch", 0.3, {{0, 0.14, 220, 210, 0.4, 8}, {0.15, 0.15, 185, 175, 0.4, 8}});
    clips->winsound = MakeClip("winsound", 0.8,
                               {{0.00, 0.14, Note(3), Note(3), 0.35, 6},
                                {0.12, 0.14, Note(7), Note(7), 0.35, 6},
                                {0.24, 0.14, Note(10), Note(10), 0.35, 6},
                                {0.36, 0.44, Note(15), Note(15), 0.4, 4}});
    clips->gameover = MakeClip("gameover", 0.9,
                               {{0.00, 0.22, Note(-2), Note(-2), 0.35, 4, true},
                                {0.22, 0.22, Note(-5), Note(-5), 0.35, 4, true},
                                {0.44, 0.46, Note(-9), Note(-12), 0.4, 3, true}});
    return clips;
}

// Fills the slots through the member pointers in kShellClipNames, so a clip added to ShellClips
// but not to that table would stay null here. The sample maker is left unset.
std::shared_ptr<const ShellClips> SilentShellClips() {
    auto clips = std::make_shared<ShellClips>();
    for (const auto& [slot, name] : kShellClipNames) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->sampleRate = kRate;
        clips.get()->*slot = std::move(clip);
    }
    return clips;
}

namespace {

using widgets::Child;
using widgets::FullScreen;
using widgets::kCard;
using widgets::kInk;
using widgets::kPrimary;
using widgets::kSecondary;
using widgets::Label;
using widgets::PanelButton;

// The persistent panels' captions are 48 high.
constexpr int kCaptionSize = 48;

void BuildExitPanel(engine::World& world, engine::GameObject& root, DDOL_Manager& manager,
                    widgets::Art art) {
    auto [panel, content] = widgets::BuildFadingPanel(world, root, "Exit_Panel");

    widgets::TitledCard(world, content, {0, 20, 0}, {960, 560}, "Quit the game?", art,
                        art::ColourOf(art::Tone::Secondary));
    Label(world, content, "Message", "Your progress is kept for next time.", {0, 40, 0}, 40, kInk);

    // The listeners hold this reference by value and test it on each press, so a press that finds
    // no manager does nothing.
    auto self = manager.refAs<DDOL_Manager>();
    widgets::ArtButton(world, content, "Exit_Yes_Btn", "Yes", {-200, -130, 0}, {320, 120}, art,
                       {art::Tone::Secondary, art::Icon::Exit, widgets::IconAt::Left, kCaptionSize})
        .AddListener([self] {
            if (auto* m = self.get()) m->Exit_Yes_Btn_Click();
        });
    widgets::ArtButton(world, content, "Exit_No_Btn", "No", {200, -130, 0}, {320, 120}, art,
                       {art::Tone::Primary, art::Icon::Play, widgets::IconAt::Left, kCaptionSize})
        .AddListener([self] {
            if (auto* m = self.get()) m->Exit_No_Btn_Click();
        });

    // Hidden only once its contents are built; the manager reaches it through the reference stored
    // next.
    panel.SetActive(false);
    manager.Exit_Panel = panel.ref();
}

void BuildInternetPanel(engine::World& world, engine::GameObject& root, DDOL_Manager& manager,
                        widgets::Art art) {
    engine::GameObject& panel =
        FullScreen(world, root, "Internet_Panel", {0.04f, 0.04f, 0.08f, 0.86f});
    widgets::TitledCard(world, panel, {0, 0, 0}, {1000, 480}, "No internet connection", art,
                        art::ColourOf(art::Tone::Plain), 56);
    // Without artwork a null sprite is passed, and the tint is applied only if an image comes
    // back. The message sits at -110 to clear the icon, which reaches down to -35, and moves up to
    // -40 when there is no artwork.
    if (engine::Image* icon = widgets::Picture(world, panel, "Icon", {0, 20, 0}, {110, 110},
                                               art ? art->IconOf(art::Icon::NoSignal) : nullptr))
        icon->color = widgets::ColorOf(art::ColourOf(art::Tone::Plain));
    Label(world, panel, "Message", "The game goes on once you are back online.",
          {0, art ? -110.0f : -40.0f, 0}, 40, kInk);
    panel.SetActive(false);
    manager.Internet_Panel = panel.ref();
}

}  // namespace

engine::GameObject& BuildPersistent(engine::World& world, const SceneConfig& config,
                                    const PersistentServices& services) {
    // Clips supplied in the configuration win, so a caller can pass the silent set and skip
    // synthesis.
    std::shared_ptr<const ShellClips> clips =
        config.shellClips ? config.shellClips : SynthesizeShellClips();

    // Built as one template, so every component wakes with its fields already set (the
    // analytics component stays disabled until the manager enables it).
    engine::GameObject& root = world.Instantiate(
        [&](engine::GameObject& canvas) {
            // Over every scene's own canvas: the exit and no-connection panels cover the screens.
            canvas.AddComponent<engine::ScreenFitCanvas>().sortingOrder = 10;
            auto& manager = canvas.AddComponent<DDOL_Manager>();
            manager.push = services.push;
            manager.pushAppId = config.pushAppId;

            engine::GameObject& musicObject = world.CreateObject("Music", &canvas.transform());
            auto& music = musicObject.AddComponent<engine::AudioSource>();
            music.clip = clips->music;
            music.loop = true;
            music.playOnAwake = true;
            musicObject.AddComponent<MusicBase>().Music = music.refAs<engine::AudioSource>();

            engine::GameObject& soundObject = world.CreateObject("Sound", &canvas.transform());
            soundObject.AddComponent<engine::AudioSource>();
            auto& sound = soundObject.AddComponent<SoundBase>();
            sound.Btnclick = clips->Btnclick;
            sound.Butterfly_Flying = clips->Butterfly_Flying;
            sound.popup_Open = clips->popup_Open;
            sound.wrongMatch = clips->wrongMatch;
            sound.winsound = clips->winsound;
            sound.gameover = clips->gameover;

            engine::GameObject& analyticsObject =
                world.CreateObject("AppMetrica", &canvas.transform());
            auto& appMetrica =
                analyticsObject.AddComponent<services::AppMetrica>(services.analytics);
            // Has to happen inside the builder, before the component wakes; the manager gets the
            // reference it needs to enable it later.
            appMetrica.SetEnabled(false);
            manager.appMetrica = appMetrica.refAs<services::AppMetrica>();

            BuildExitPanel(world, canvas, manager, config.art.get());
            // Last, so that it lies over the exit confirmation.
            BuildInternetPanel(world, canvas, manager, config.art.get());
        },
        "DDOL_Manager", {}, nullptr);
    world.DontDestroyOnLoad(root);

    // The configuration loader and the ad manager: each its own persistent root, and a later copy
    // removes itself. The manager's canvas carries the loader overlay shown while a full-screen
    // ad loads; it catches presses while it shows.
    world.Instantiate(
        [&](engine::GameObject& object) {
            auto& loader = object.AddComponent<StartingAds>();
            loader.JsonUrl = config.adConfigUrl;
            loader.DefaultConfig = config.adDefaultConfigText;
        },
        "StartingAds", {}, nullptr);
    world.Instantiate(
        [&](engine::GameObject& canvas) {
            // The loader overlay lies over everything, the persistent panels included.
            canvas.AddComponent<engine::ScreenFitCanvas>().sortingOrder = 20;
            auto& manager = canvas.AddComponent<AdsManager>();
            engine::GameObject& overlay =
                FullScreen(world, canvas, "Loader", {0.04f, 0.04f, 0.08f, 0.72f});
            // The text is centred without artwork and shifted 40 to the right with it, leaving
            // room for the icon at -290 on the 760-wide ribbon.
            if (const art::Artwork* art = config.art.get()) {
                // The striped ribbon of the sandbox ads, so the wait reads as an ad's.
                widgets::Picture(world, overlay, "Ribbon", {0, 0, 0}, {760, 150},
                                 art->AdFrame({760, 150}));
                if (engine::Image* icon = widgets::Picture(world, overlay, "Icon", {-290, 0, 0},
                                                           {90, 90}, art->IconOf(art::Icon::Video)))
                    icon->color = widgets::ColorOf(art::ColourOf(art::Tone::Gold));
            }
            Label(world, overlay, "Text", "Loading ad...", {config.art ? 40.0f : 0.0f, 0, 0}, 56,
                  {1, 1, 1, 1}, true);
            overlay.SetActive(false);
            manager.Loader = overlay.ref();
            manager.UseAdapterTemplates(services.ads);
            // Passed as a function so that the ad manager gets the loading panel's state at the
            // moment it asks, not the state at build time.
            manager.loadingPanelShown = [] { return LoadingManager::Loading_Panel_Shown(); };
        },
        "AdsManager", {}, nullptr);
    BuildUnsavedNotice(world, config.art.get());

    return root;
}
