#pragma once
// The world: every object, the scenes, the frame loop and the services components reach.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Focus.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/backend/Backend.h"

namespace engine {

class Button;
class Toggle;
class ScreenFitCanvas;

// The app as the platform sees it.
class Application {
  public:
    std::string identifier;
    std::string version;
    bool isPaused = false;
    // The platform itself has sent the app away (minimised, hidden page), whatever else pauses
    // it; and how many times it did so in this run.
    bool inBackground = false;
    std::uint64_t timesSentAway = 0;
    bool quitRequested = false;
    // Every address handed to the platform, in order: the one record of them.
    std::vector<std::string> openedUrls;

    Reachability internetReachability() const;
    void Quit();
    void OpenURL(const std::string& url);

  private:
    friend class World;
    Backend* backend_ = nullptr;
};

struct WorldConfig {
    std::filesystem::path prefsFile;  // empty: in memory
    std::filesystem::path logFile;    // empty: none
    bool echoLog = true;
    std::uint64_t seed = 0x5eed;
    std::string identifier;  // the app's own, for the platform (a store page, say)
    std::string version = "1.0.0";

    // In memory, no log echo: what unit tests want.
    static WorldConfig Quiet() {
        WorldConfig c;
        c.echoLog = false;
        return c;
    }
};

using SceneBuilder = std::function<void(World&)>;

// What a press reached.
struct PressResult {
    GameObject* hit = nullptr;  // topmost control under the point
    Button* button = nullptr;   // the button that took the press, if any
    Toggle* toggle = nullptr;   // or the check box it switched
    bool pressed = false;
};

class World {
  public:
    World(Backend& backend, WorldConfig config = {});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();
    // Expires as the world starts to end: for what may outlive it and must not touch it then.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds an object from a template at a local position under a parent.
    GameObject& Instantiate(const Prefab& prefab, std::string name, Vec3 localPosition,
                            Transform* parent = nullptr);
    // Destruction happens at the end of the current step; the object is inert from now on.
    void Destroy(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    // The first active object with this name, in creation order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindIncludingInactive(std::string_view name) const;
    // Every object with this name, shown or not, in creation order.
    std::vector<GameObject*> FindAll(std::string_view name) const;
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& o : objects_)
            if (!o->IsDestroyed())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    std::vector<GameObject*> Roots() const;
    std::size_t ObjectCount() const { return objects_.size(); }

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    // Loads at the end of the current frame (at once when no frame is running).
    void LoadScene(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }
    bool HasScene(std::string_view name) const;

    // The frame loop. Step is one whole frame (engine::RunFrame: the world's step, the
    // back end's present, the scene load), for callers that step the world by hand.
    void Step();
    // The world's part of a frame: the clock, the platform's events, the components, the
    // scheduler, tweens and followers.
    void Advance();
    // Loads a scene asked for during the frame, once the frame is presented.
    void LoadAskedScene();
    void RunFrames(int frames);
    void RunFor(double gameSeconds);  // steps until this much game time has passed
    bool InFrame() const { return inFrame_; }

    // Presses the topmost pressable control under a screen point, as the platform does.
    PressResult PressAt(Vec2 screenPoint);
    // The topmost control under a point that would catch a press (or null).
    GameObject* HitTest(Vec2 screenPoint) const;
    // What a press at this point would reach, without pressing (`pressed` stays false).
    PressResult ControlUnder(Vec2 screenPoint) const;

    // Services.
    Clock& time() { return clock_; }
    const Clock& time() const { return clock_; }
    Input& input() { return input_; }
    Application& application() { return app_; }
    ScreenSize screen() const { return backend_.Screen(); }
    Log& log() { return log_; }
    PreferenceStore& prefs() { return *prefs_; }
    HttpClient& http() { return *http_; }
    Random& random() { return random_; }
    // Callbacks handed to the next frame, from any thread.
    Inbox& queue() { return scheduler_.inbox(); }
    // What is due later: services' answers, delayed calls, the sequences' waits.
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }
    Tweener& tweens() { return tweens_; }
    AudioOutput& audio() { return backend_.Audio(); }
    Backend& backend() { return backend_; }

    // Sequences and delayed calls (components reach these through their own methods).
    SequenceId StartSequence(Component& owner, Routine routine);
    void StopSequence(SequenceId id);
    void StopSequences(const Component& owner);
    std::size_t RunningSequences() const;
    std::size_t RunningSequences(const Component& owner) const;
    void ScheduleInvoke(Component& owner, std::string name, float delay);
    void CancelInvokes(const Component& owner, std::optional<std::string_view> name);
    bool IsInvoking(const Component& owner, std::optional<std::string_view> name) const;
    struct PendingInvoke {
        std::string object;
        std::string method;
        double dueAt;
    };
    std::vector<PendingInvoke> PendingInvokes() const;
    // Real seconds until the next timed wait, delayed call or service answer is due; 0 when
    // something moves every frame (a tween, a path follower, a sequence waiting for the next
    // frame), a component waits to start or the inbox holds a callback (in front); at most
    // kTransferLookSeconds while an HTTP request is in flight (it moves on only when polled), and
    // at most what a component asked for this frame (LookAgainWithin); none when nothing waits on
    // time. The frame driver sleeps this long while the picture stands still.
    std::optional<double> SecondsUntilDue() const;
    static constexpr double kTransferLookSeconds = 0.25;
    // A component that counts real time down in its Update (a retry) needs a frame within this
    // many seconds, though nothing is scheduled: the frame driver rests no longer. Asked anew
    // each frame.
    void LookAgainWithin(double seconds);

    // Holding the game stands it still, as a phone pauses an app behind an ad's own screen:
    // while any holder holds it, no component starts or updates, game time does not pass, and
    // no sequence, delayed call, tween, path follower or game-time entry runs. The platform's
    // events, the inbox, platform-time entries (TimeBase::Platform) and the render go on. A
    // frame that starts held stays held to its end.
    void HoldGame(const void* holder);
    void ReleaseGame(const void* holder);
    bool gameHeld() const { return !holders_.empty(); }

    // The app paused as the platform pauses it: by the platform itself (a minimised window, a
    // hidden page) or by another activity over it (a full-screen ad). Each source holds the game
    // while it pauses; components hear OnApplicationPause(true) when the first source pauses and
    // OnApplicationPause(false) when the last one resumes, never for a source joining or leaving
    // an app that stays paused. A source pausing twice counts once. While the platform itself
    // has sent the app away, the inbox and the HTTP answers wait for the return too.
    void PauseApp(const void* source);
    void ResumeApp(const void* source);
    // Heard each time the platform brings the app back from the background, before that
    // frame's services' answers: for a service whose platform-time waits stood still while the
    // app was away but whose own clock did not (a wall clock). Dropped once `owner` expires.
    void OnReturnFromBackground(std::weak_ptr<const void> owner, std::function<void()> heard);

    // The draw order: every object depth first, later siblings over earlier ones.
    void VisitInDrawOrder(const std::function<void(GameObject&)>& visit) const;
    // Shown roots, canvases by sorting order, equal orders in creation order.
    std::vector<GameObject*> RootsInDrawOrder() const;
    // The keyboard's focus frame over the controls.
    Focus& focus() { return focus_; }
    const Focus& focus() const { return focus_; }

  private:
    friend class GameObject;
    friend class Component;

    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);

    struct Sequence {
        SequenceId id;
        Component* owner;
        std::weak_ptr<const void> ownerAlive;
        std::shared_ptr<Routine> routine;
        // What it waits for: a time (in the scheduler), a predicate, a child, else the next frame.
        std::uint64_t suspendedFrame = 0;
        std::optional<Scheduler::Ticket> timer;
        bool timerDue = false;
        std::function<bool()> ready;
        std::shared_ptr<Routine> child;
        bool stopped = false;
        bool running = false;
    };
    void Register(Component& component);
    SequenceId Launch(Component& owner, std::shared_ptr<Routine> routine);
    void ActivateBatch(std::vector<Component*>& batch);
    void OnActiveChanged(GameObject& object, bool nowActive);
    void ResumeSequence(Sequence& seq);
    void AfterSuspend(Sequence& seq);
    bool SequenceReady(const Sequence& seq) const;
    void StopSequence(Sequence& seq);
    void StepSequences();
    void StepFollowers();
    void DeliverEvents(bool gameRuns);
    void TellPause(bool paused);
    void DeliverInput(const InputEvent& event);
    void StartAndUpdate();
    void StartReady();
    void FlushDestroyed();
    void DestroyNow(GameObject& object);
    void PerformSceneLoad(const std::string& name);
    void VisitFrom(Transform& t, const std::function<void(GameObject&)>& visit) const;

    Backend& backend_;
    Log log_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<HttpClient> http_;
    std::optional<double> lookWithin_;  // LookAgainWithin this frame
    Random random_;
    Clock clock_;
    Input input_;
    Application app_;
    Scheduler scheduler_{clock_};
    std::vector<const void*> holders_;
    std::vector<const void*> pausers_;
    struct ReturnListener {
        std::weak_ptr<const void> owner;
        std::function<void()> heard;
    };
    std::vector<ReturnListener> returnListeners_;
    void TellReturn();
    Tweener tweens_;
    Focus focus_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                // creation order
    std::vector<Component*> updaters_;  // those with an Update of their own, creation order
    std::vector<Component*> pendingStart_;
    // Whether a waiting component may have become ready to start since the last pass: one was
    // added, or an object's activity or a component's switch changed. Until then the waiting
    // list is not walked.
    bool startsMayBeReady_ = false;
    std::vector<PathFollower*> followers_;
    std::vector<ScreenFitCanvas*> canvases_;
    std::vector<Component*>* batch_ = nullptr;  // while a scene or template is built
    std::vector<std::unique_ptr<Sequence>> sequences_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    std::uint64_t nextObjectId_ = 1;
    SequenceId nextSequenceId_ = 1;
    bool inFrame_ = false;
    bool anyDestroyed_ = false;
};

}  // namespace engine
