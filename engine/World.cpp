/*
 * Owns the game objects and drives their components through a frame. A component is listed by
 * Register, wakes alone or with its batch, is started by StartReady once active, and is then
 * updated while it stays active and its object lives. Destroy only marks an object and its
 * children; FlushDestroyed, called between the phases of Advance, frees them, so Destroy may be
 * called from inside a loop over them. A scene asked for while a frame or batch is open waits in
 * pendingScene_. A hold stops game time, while platform events are still delivered.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Tween.h"
#include "engine/Ui.h"

namespace engine {

namespace {
// Slack for rounding in RunFor: ten steps of 0.1 add up to just under 1.0, and without it one
// second would take an eleventh frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Reachability Application::internetReachability() const {
    return backend_ ? backend_->NetworkReachability() : Reachability::NotReachable;
}

void Application::Quit() {
    quitRequested = true;
    if (backend_) backend_->Quit();
}

void Application::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    if (backend_) backend_->OpenUrl(url);
}

World::World(Backend& backend, WorldConfig config) : backend_(backend) {
    log_.SetEcho(config.echoLog);
    if (!config.logFile.empty()) log_.OpenFile(config.logFile);
    prefs_ = std::make_unique<PreferenceStore>(config.prefsFile, log_);
    http_ = std::make_unique<HttpClient>(log_);
    random_.Seed(config.seed);
    app_.identifier = config.identifier;
    app_.version = config.version;
    app_.backend_ = &backend_;
    scheduler_.inbox().SetWake([&backend] { backend.Wake(); });
}

World::~World() {
    lifetime_.reset();
    // Objects go through the usual teardown here, while the world's members still exist, so
    // OnDisable and OnDestroy can still use the log, the clock and the tweens.
    for (auto& o : objects_)
        if (!o->destroyed_) Destroy(*o);
    FlushDestroyed();
    sequences_.clear();
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->id_ = nextObjectId_++;
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent) ref.transform().SetParent(parent, false);
    return ref;
}

GameObject& World::Instantiate(const Prefab& prefab, std::string name, Vec3 localPosition,
                               Transform* parent) {
    GameObject& object = CreateObject(std::move(name), parent);
    // Inside an open batch (a scene being built, or a prefab that instantiates another) the new
    // components join that batch and wake with it, once the outermost builder has finished.
    if (batch_) {
        prefab(object);
        object.transform().localPosition = localPosition;
        return object;
    }
    std::vector<Component*> batch;
    batch_ = &batch;
    prefab(object);
    // Closed before activation, so a component added by an Awake is activated at once instead of
    // being pushed into the vector that ActivateBatch is walking. The position is set before that
    // too, so Awake sees the final one and not the prefab's.
    batch_ = nullptr;
    object.transform().localPosition = localPosition;
    ActivateBatch(batch);
    return object;
}

void World::Register(Component& component) {
    startsMayBeReady_ = true;
    components_.push_back(&component);
    updaters_.push_back(&component);
    if (auto* f = dynamic_cast<PathFollower*>(&component)) followers_.push_back(f);
    if (auto* c = dynamic_cast<ScreenFitCanvas*>(&component)) canvases_.push_back(c);
    if (batch_) {
        component.pendingAwake_ = true;
        batch_->push_back(&component);
        return;
    }
    std::vector<Component*> one{&component};
    ActivateBatch(one);
}

void World::ActivateBatch(std::vector<Component*>& batch) {
    // Cleared for the whole batch first. An Awake may switch on another object of the batch, and
    // OnActiveChanged skips components still marked, so one this loop had already passed as
    // inactive would miss its Awake.
    for (Component* c : batch) c->pendingAwake_ = false;
    for (Component* c : batch) {
        GameObject& o = c->gameObject();
        if (o.destroyed_ || c->awoken_ || !o.activeInHierarchy()) continue;
        c->awoken_ = true;
        c->Awake();
        if (!o.destroyed_ && c->isActiveAndEnabled() && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
    // Inactive components are queued too; StartReady puts them back until they can start.
    for (Component* c : batch) pendingStart_.push_back(c);
}

// Wakes components that were inactive until now, then keeps OnEnable and OnDisable in pairs
// through enabledCalled_. A disabled component still gets its Awake, but no OnEnable, and so no
// OnDisable when the object is switched off.
void World::OnActiveChanged(GameObject& object, bool nowActive) {
    startsMayBeReady_ = true;
    for (auto& owned : object.components_) {
        Component* c = owned.get();
        if (c->pendingAwake_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->enabledCalled_ && !object.destroyed_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
}

void World::Destroy(GameObject& object) {
    if (object.destroyed_) return;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->MarkDestroyed();
        for (Transform* c : o->transform_.children()) stack.push_back(&c->gameObject());
    }
    anyDestroyed_ = true;
}

// Marks the root, not the object itself, because a scene load looks at the mark on roots alone.
// The whole tree around the object is therefore kept.
void World::DontDestroyOnLoad(GameObject& object) {
    Transform* root = &object.transform();
    while (root->parent()) root = root->parent();
    root->gameObject().persistent_ = true;
}

// Disables all components before the first OnDestroy, so no component is still enabled when a
// neighbour is torn down. One that never woke gets no OnDestroy.
void World::DestroyNow(GameObject& object) {
    for (auto& owned : object.components_) {
        Component* c = owned.get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    for (auto& owned : object.components_)
        if (owned->awoken_) owned->OnDestroy();
    tweens_.StopAll(object);
}

void World::FlushDestroyed() {
    while (anyDestroyed_) {
        anyDestroyed_ = false;
        std::vector<GameObject*> doomed;
        for (auto& o : objects_)
            if (o->destroyed_) doomed.push_back(o.get());
        if (doomed.empty()) break;
        // Handlers may destroy more; those are caught by the next pass.
        for (GameObject* o : doomed) DestroyNow(*o);
        auto isDoomedComponent = [&](Component* c) { return c && c->owner_->destroyed_; };
        // These lists hold raw pointers into the objects, so they are cleared of them before the
        // objects are freed at the end of the pass.
        std::erase_if(components_, isDoomedComponent);
        std::erase_if(updaters_, isDoomedComponent);
        std::erase_if(pendingStart_, isDoomedComponent);
        std::erase_if(followers_, [&](PathFollower* f) { return f->gameObject().destroyed_; });
        std::erase_if(canvases_, [&](ScreenFitCanvas* c) { return c->gameObject().destroyed_; });
        for (GameObject* o : doomed) {
            Transform& t = o->transform();
            if (t.parent_ && !t.parent_->owner_->destroyed_) std::erase(t.parent_->children_, &t);
            t.parent_ = nullptr;
            t.children_.clear();
        }
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    }
}

GameObject* World::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name() == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindAll(std::string_view name) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name() == name) found.push_back(o.get());
    return found;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent()) roots.push_back(o.get());
    return roots;
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

void World::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been registered.");
        return;
    }
    // A later request replaces an earlier one: asking for scene A and then B within one frame
    // builds only B. An unknown name returned above and leaves an earlier request standing.
    pendingScene_ = std::string(name);
    if (!inFrame_ && !batch_) {
        std::string target = std::move(*pendingScene_);
        pendingScene_.reset();
        PerformSceneLoad(target);
    }
}

void World::PerformSceneLoad(const std::string& name) {
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->persistent_) Destroy(*o);
    // The old scene is torn down before activeScene_ changes, so its OnDestroy handlers still see
    // the old name.
    FlushDestroyed();
    activeScene_ = name;
    std::vector<Component*> batch;
    // The builder runs under a batch, so the objects it creates all exist before the first Awake
    // and can look each other up.
    batch_ = &batch;
    scenes_.at(name)(*this);
    batch_ = nullptr;
    ActivateBatch(batch);
    FlushDestroyed();
}

void World::Advance() {
    inFrame_ = true;
    // A LookAgainWithin request lasts until the next frame begins; whoever still needs it asks
    // again.
    lookWithin_.reset();
    scheduler_.BeginFrame();
    // Read once, before the events arrive, so the whole frame keeps one answer. A pause among this
    // frame's events holds the game from the next frame on.
    const bool gameRuns = !gameHeld();
    clock_.Advance(backend_.NextFrameSeconds(), gameRuns, !app_.inBackground);
    DeliverEvents(gameRuns);
    // Canvases follow the screen, which the platform may have resized.
    for (ScreenFitCanvas* canvas : canvases_)
        if (canvas->isActiveAndEnabled()) canvas->Apply();
    FlushDestroyed();
    if (gameRuns) {
        StartAndUpdate();
        FlushDestroyed();
        StepSequences();
        scheduler_.RunDue(Scheduler::Phase::Calls, true);
        FlushDestroyed();
        tweens_.Step(clock_.deltaTime);
        StepFollowers();
        FlushDestroyed();
    }
    inFrame_ = false;
}

void World::LoadAskedScene() {
    if (!pendingScene_) return;
    std::string target = std::move(*pendingScene_);
    // Emptied before the load, so a scene that the new scene asks for while being built is kept
    // for later and not wiped.
    pendingScene_.reset();
    PerformSceneLoad(target);
}

void World::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void World::RunFor(double gameSeconds) {
    double until = clock_.time + gameSeconds - kTimeEpsilon;
    // A stopped clock would never get there; give up after the same time in real frames.
    double realLimit = clock_.unscaledTime + std::max(gameSeconds, 0.0) * 4 + 1;
    while (clock_.time < until && clock_.unscaledTime < realLimit) Step();
}

// Holds are a set, not a count: holding twice with the same pointer is undone by one ReleaseGame.
void World::HoldGame(const void* holder) {
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end())
        holders_.push_back(holder);
}

void World::ReleaseGame(const void* holder) {
    std::erase(holders_, holder);
}

// Components are told only when the first source pauses and when the last one resumes. If the
// platform and an ad both pause, the return of one changes nothing yet. The hold is taken under
// the same pointer, so ResumeApp also ends a hold that pointer took through HoldGame.
void World::PauseApp(const void* source) {
    if (std::find(pausers_.begin(), pausers_.end(), source) != pausers_.end()) return;
    pausers_.push_back(source);
    HoldGame(source);
    if (pausers_.size() == 1) TellPause(true);
}

void World::ResumeApp(const void* source) {
    if (std::erase(pausers_, source) == 0) return;
    ReleaseGame(source);
    if (pausers_.empty()) TellPause(false);
}

void World::OnReturnFromBackground(std::weak_ptr<const void> owner, std::function<void()> heard) {
    returnListeners_.push_back({std::move(owner), std::move(heard)});
}

void World::TellReturn() {
    std::erase_if(returnListeners_, [](const ReturnListener& l) { return l.owner.expired(); });
    // A listener may add another: it hears the next return.
    const std::vector<ReturnListener> now = returnListeners_;
    // Checked again here, because an earlier listener may have let go of a later one's owner.
    for (const ReturnListener& l : now)
        if (!l.owner.expired()) l.heard();
}

void World::TellPause(bool paused) {
    app_.isPaused = paused;
    // The count is fixed first, so a component added by a handler is not told of this change.
    // Inactive and disabled components are told as well, as long as they have woken.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->owner_->destroyed_) c->OnApplicationPause(paused);
    }
}

void World::DeliverEvents(bool gameRuns) {
    PlatformEvents events;
    backend_.PollEvents(events);
    input_.downThisFrame_ = {};
    // The platform is one source of pauses among others (World::PauseApp).
    for (bool paused : events.pauseChanges) {
        // Worked out before inBackground is overwritten. For the changes {true, false} in one
        // poll, timesSentAway rises by one, the app pauses and resumes, and the listeners hear one
        // return. A repeated true is not counted again.
        const bool returned = !paused && app_.inBackground;
        if (paused && !app_.inBackground) ++app_.timesSentAway;
        app_.inBackground = paused;
        if (paused)
            PauseApp(&app_);
        else
            ResumeApp(&app_);
        if (returned) TellReturn();
    }
    if (events.quitRequested) app_.quitRequested = true;
    for (const InputEvent& e : events.input) DeliverInput(e);
    // Sent away, the app hears no service: their answers wait for the return, as the timed ones
    // do. Under the app's own full-screen ad they come on.
    if (!app_.inBackground) {
        http_->Poll();
        scheduler_.inbox().Drain();
    }
    scheduler_.RunDue(Scheduler::Phase::Services, gameRuns, false, !app_.inBackground);
}

void World::StartReady() {
    startsMayBeReady_ = false;
    std::vector<Component*> starting;
    // Taken out of the member first, so components created by a Start queue up for the next frame
    // and do not disturb this loop.
    starting.swap(pendingStart_);
    for (Component* c : starting) {
        if (c->owner_->destroyed_ || c->started_) continue;
        if (!c->isActiveAndEnabled() || !c->awoken_) {
            pendingStart_.push_back(c);  // starts when it first becomes active
            continue;
        }
        c->started_ = true;
        c->Start();
    }
}

void World::StartAndUpdate() {
    if (startsMayBeReady_) StartReady();
    bool dropped = false;
    // Components added by an Update wait for the next frame. The loop goes by index because adding
    // one may move the vector's storage.
    std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c->started_ && !c->owner_->destroyed_ && c->isActiveAndEnabled()) {
            c->Update();
            dropped = dropped || !c->updates_;
        }
    }
    if (dropped) std::erase_if(updaters_, [](const Component* c) { return !c->updates_; });
}

void World::StepFollowers() {
    std::size_t n = followers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        PathFollower* f = followers_[i];
        if (!f->gameObject().destroyed_ && f->isActiveAndEnabled()) f->Step(clock_.deltaTime);
    }
}

// Tells how long the caller may wait before the next frame: 0 for at once, empty when nothing is
// due. While the game is held, tweens, followers, sequences and new components do not count, since
// Advance would not step them.
std::optional<double> World::SecondsUntilDue() const {
    const bool gameRuns = !gameHeld();
    if (gameRuns) {
        // A component added (a scene loaded at the end of the frame) or switched on starts
        // in the next frame.
        if (startsMayBeReady_) return 0.0;
        if (tweens_.Count() > 0) return 0.0;
        for (const PathFollower* f : followers_)
            if (!f->gameObject().destroyed_ && f->isActiveAndEnabled()) return 0.0;
        for (const auto& seq : sequences_)
            if (!seq->stopped && !seq->ownerAlive.expired() && !seq->timer && !seq->child &&
                !seq->ready)
                return 0.0;  // waits for the next frame
    }
    if (scheduler_.inbox().Pending() > 0 && !app_.inBackground) return 0.0;
    std::optional<double> due = scheduler_.SecondsUntilNext(gameRuns, !app_.inBackground);
    // Shortens the wait, or sets it when there was none: with a call due in 5 seconds, a look
    // within 0.5 gives 0.5, and so it does with nothing due.
    const auto atMost = [&due](double seconds) { due = std::min(due.value_or(seconds), seconds); };
    if (http_->Pending() > 0) atMost(kTransferLookSeconds);
    if (lookWithin_) atMost(*lookWithin_);
    return due;
}

void World::LookAgainWithin(double seconds) {
    // Negative waits become 0, and the shortest request of the frame wins: 3 and then 1 gives 1.
    seconds = std::max(seconds, 0.0);
    lookWithin_ = std::min(lookWithin_.value_or(seconds), seconds);
}

std::vector<GameObject*> World::RootsInDrawOrder() const {
    std::vector<std::pair<int, GameObject*>> sorted;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent() && o->activeSelf()) {
            auto* canvas = o->GetComponent<ScreenFitCanvas>();
            sorted.emplace_back(canvas ? canvas->sortingOrder : 0, o.get());
        }
    // The sort must be stable to keep creation order among equals. Roots without a canvas count as
    // order 0: orders 5, none, 0 and -1 come out as -1, none, 0, 5.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*> roots;
    roots.reserve(sorted.size());
    for (auto& entry : sorted) roots.push_back(entry.second);
    return roots;
}

void World::VisitInDrawOrder(const std::function<void(GameObject&)>& visit) const {
    for (GameObject* root : RootsInDrawOrder()) VisitFrom(root->transform(), visit);
}

void World::VisitFrom(Transform& t, const std::function<void(GameObject&)>& visit) const {
    visit(t.gameObject());
    // A parent is visited before its children, so they draw over it. An inactive child is skipped
    // with everything below it.
    for (Transform* c : t.children())
        if (c->gameObject().activeSelf() && !c->gameObject().destroyed_) VisitFrom(*c, visit);
}

}  // namespace engine
