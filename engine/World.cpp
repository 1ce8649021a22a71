/*
 * Owns the game objects and drives them frame by frame. Step advances the clock, takes in platform
 * events, then, unless the game is held, runs starts and updates, sequences, delayed calls, tweens
 * and path followers, and finally renders. Destroy just marks objects; FlushDestroyed removes them
 * between stages, so code that is still running keeps valid pointers. Scenes and prefabs gather
 * their new components in a batch, which wakes once the whole is built. Sequences are coroutines
 * whose timed waits live in the same scheduler as the delayed calls. Presses are resolved through
 * the draw list.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Draw.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace engine {

namespace {
// Frame steps add up with rounding errors; without this slack RunFor could take one frame too
// many.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

Reachability Application::internetReachability() const {
    return backend_ ? backend_->NetworkReachability() : Reachability::NotReachable;
}

// The flag is set with or without a backend; DeliverEvents sets the same one when the platform
// asks to quit.
void Application::Quit() {
    quitRequested = true;
    if (backend_) backend_->Quit();
}

void Application::OpenURL(const std::string& url) {
    openedUrls.push_back(url);
    if (backend_) backend_->OpenUrl(url);
}

World::World(Backend& backend, WorldConfig config) : backend_(backend) {
    // The log is set up before the preference store and the HTTP client, which are both handed it.
    log_.SetEcho(config.echoLog);
    if (!config.logFile.empty()) log_.OpenFile(config.logFile);
    prefs_ = std::make_unique<PreferenceStore>(config.prefsFile, log_);
    http_ = std::make_unique<HttpClient>(log_);
    random_.Seed(config.seed);
    app_.identifier = config.packageId;
    app_.version = config.version;
    app_.backend_ = &backend_;
    // Holds a reference to the backend, which therefore has to outlive its use by the inbox.
    scheduler_.inbox().SetWake([&backend] { backend.Wake(); });
}

// Marks the remaining objects, persistent ones included, and flushes them here, so that their
// OnDisable and OnDestroy still find the members of the world in place.
World::~World() {
    for (auto& o : objects_)
        if (!o->destroyed_) Destroy(*o);
    FlushDestroyed();
    sequences_.clear();
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    object->id_ = nextObjectId_++;
    // objects_ holds pointers, so this reference stays good when the vector grows.
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent) ref.transform().SetParent(parent, false);
    return ref;
}

GameObject& World::Instantiate(const Prefab& prefab, std::string name, Vec3 localPosition,
                               Transform* parent) {
    GameObject& object = CreateObject(std::move(name), parent);
    // Inside another build, a scene or an outer prefab, the components join that batch and wake
    // with it, not here.
    if (batch_) {
        prefab(object);
        object.transform().localPosition = localPosition;
        return object;
    }
    std::vector<Component*> batch;
    batch_ = &batch;
    prefab(object);
    // Cleared before the batch wakes, so a component added by an Awake is activated at once and
    // does not grow the list being walked.
    batch_ = nullptr;
    // Set after the prefab has run, so it overrides a position the prefab chose, and before Awake,
    // so Awake sees it.
    object.transform().localPosition = localPosition;
    ActivateBatch(batch);
    return object;
}

// Enters a component into the lists the frame walks, then wakes it or leaves that to the open
// batch. It has to be fully constructed: during its constructor the casts below would not
// recognise the derived type.
void World::Register(Component& component) {
    startsMayBeReady_ = true;
    components_.push_back(&component);
    updaters_.push_back(&component);
    if (auto* f = dynamic_cast<PathFollower*>(&component)) followers_.push_back(f);
    if (auto* c = dynamic_cast<ScreenFitCanvas*>(&component)) canvases_.push_back(c);
    if (batch_) {
        // Tells OnActiveChanged to leave this component alone until its batch wakes it.
        component.pendingAwake_ = true;
        batch_->push_back(&component);
        return;
    }
    std::vector<Component*> one{&component};
    ActivateBatch(one);
}

// Wakes the components in the order they were added, then queues them for Start, so the batch's
// Awake calls come before its Start calls.
void World::ActivateBatch(std::vector<Component*>& batch) {
    // Cleared for the whole batch first, so an Awake that activates another object of the batch
    // can wake its components through OnActiveChanged.
    for (Component* c : batch) c->pendingAwake_ = false;
    for (Component* c : batch) {
        GameObject& o = c->gameObject();
        // Components of inactive objects are passed over; OnActiveChanged wakes them when their
        // object is first activated.
        if (o.destroyed_ || c->awoken_ || !o.activeInHierarchy()) continue;
        // Set before the call, so an activation from within Awake does not wake the component a
        // second time.
        c->awoken_ = true;
        c->Awake();
        // Asked again because Awake may have destroyed, disabled or already enabled the component.
        if (!o.destroyed_ && c->isActiveAndEnabled() && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
    // Inactive components are queued as well; StartReady keeps them until they can start.
    for (Component* c : batch) pendingStart_.push_back(c);
}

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
            // A disabled component still gets its Awake, but no OnEnable.
            if (c->enabled_ && !c->enabledCalled_ && !object.destroyed_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            // OnDisable follows just where OnEnable was called, which keeps the two in pairs.
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
}

// Marks the object and everything below it. Its handlers have not run and its memory is still
// there on return. A second call for the same object does nothing.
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

// Marks the root, because a scene load looks at the persistent flag of roots alone.
void World::DontDestroyOnLoad(GameObject& object) {
    Transform* root = &object.transform();
    while (root->parent()) root = root->parent();
    root->gameObject().persistent_ = true;
}

// Runs every OnDisable of the object before the first OnDestroy, so a component shutting down
// still finds its siblings undestroyed. Components that were never awake get no OnDestroy.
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
        // These lists hold raw pointers, so they are cleared of doomed components while the
        // objects can still be read.
        auto isDoomedComponent = [&](Component* c) { return c && c->owner_->destroyed_; };
        std::erase_if(components_, isDoomedComponent);
        std::erase_if(updaters_, isDoomedComponent);
        std::erase_if(pendingStart_, isDoomedComponent);
        std::erase_if(followers_, [&](PathFollower* f) { return f->gameObject().destroyed_; });
        std::erase_if(canvases_, [&](ScreenFitCanvas* c) { return c->gameObject().destroyed_; });
        for (GameObject* o : doomed) {
            Transform& t = o->transform();
            // A surviving parent has to forget the child; a doomed parent's list is emptied
            // anyway.
            if (t.parent_ && !t.parent_->owner_->destroyed_) std::erase(t.parent_->children_, &t);
            t.parent_ = nullptr;
            t.children_.clear();
        }
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    }
}

// Gives the first match in creation order, and walks the objects to find it, so a caller that
// needs it often should keep the result.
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

// Registering a name again replaces its builder.
void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

// Loads at once when neither a frame nor a build is going on; otherwise the load waits for the end
// of a Step. Of several requests made meanwhile, the last one wins.
void World::LoadScene(std::string_view name) {
    // An unknown scene is logged and leaves the current one running.
    if (!HasScene(name)) {
        log_.Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been registered.");
        return;
    }
    pendingScene_ = std::string(name);
    if (!inFrame_ && !batch_) {
        std::string target = std::move(*pendingScene_);
        // Emptied before the load, so a request made by the new scene's builder is kept as a fresh
        // one.
        pendingScene_.reset();
        PerformSceneLoad(target);
    }
}

void World::PerformSceneLoad(const std::string& name) {
    // Roots are enough, as Destroy takes their children along. Persistent roots stay with
    // everything below them.
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->persistent_) Destroy(*o);
    // The old objects are gone before the builder runs, so its lookups by name do not find them.
    FlushDestroyed();
    // Set before the build, so the builder and the Awake calls already see the new name.
    activeScene_ = name;
    std::vector<Component*> batch;
    batch_ = &batch;
    scenes_.at(name)(*this);
    batch_ = nullptr;
    ActivateBatch(batch);
    // Clears away what the Awake calls destroyed, since no frame stage may follow soon.
    FlushDestroyed();
}

void World::Step() {
    // Makes LoadScene wait, since loading at once would free objects whose code is still running.
    inFrame_ = true;
    scheduler_.BeginFrame();
    // Read once, before the events: a hold or a pause that arrives with them lets this frame
    // finish and takes effect in the next.
    const bool gameRuns = !gameHeld();
    clock_.Advance(backend_.NextFrameSeconds(), gameRuns);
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
    // Held frames are rendered too, so menus over a held game still show.
    backend_.Render(*this);
    // Cleared before the pending load, which runs after the frame's last stage.
    inFrame_ = false;
    if (pendingScene_) {
        std::string target = std::move(*pendingScene_);
        pendingScene_.reset();
        PerformSceneLoad(target);
    }
}

void World::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

// Steps until the game clock has gained the time or the real limit is reached. For 2 game seconds
// the limit is 2 * 4 + 1 = 9 real seconds, so at a time scale of 0.2 it stops near 1.8.
void World::RunFor(double gameSeconds) {
    double until = clock_.time + gameSeconds - kTimeEpsilon;
    // A stopped clock would never get there; give up after the same time in real frames.
    double realLimit = clock_.unscaledTime + std::max(gameSeconds, 0.0) * 4 + 1;
    while (clock_.time < until && clock_.unscaledTime < realLimit) Step();
}

// Holders are told apart by address and counted once, so a repeated hold needs a single release.
// Other holders are not affected by it.
void World::HoldGame(const void* holder) {
    if (std::find(holders_.begin(), holders_.end(), holder) == holders_.end())
        holders_.push_back(holder);
}

void World::ReleaseGame(const void* holder) {
    std::erase(holders_, holder);
}

// Components hear of the first pause and the last resume alone. If A and B pause and A resumes,
// nothing is told until B resumes as well.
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

void World::TellPause(bool paused) {
    // Set before the calls, so a handler reads the new state.
    app_.isPaused = paused;
    // The count is fixed first, so components added by a handler are not told of this change.
    // Inactive components are told if they have been awake.
    std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->owner_->destroyed_) c->OnApplicationPause(paused);
    }
}

// Runs in held frames too, so input, HTTP, the inbox and the services phase go on while the game
// stands still.
void World::DeliverEvents(bool gameRuns) {
    PlatformEvents events;
    backend_.PollEvents(events);
    // Emptied before this frame's input, so a key counts as newly down for one frame.
    input_.downThisFrame_ = {};
    // The platform is one source of pauses among others (World::PauseApp).
    for (bool paused : events.pauseChanges) {
        // The address of app_ serves as the platform's identity among the pause sources.
        if (paused)
            PauseApp(&app_);
        else
            ResumeApp(&app_);
    }
    if (events.quitRequested) app_.quitRequested = true;
    for (const InputEvent& e : events.input) DeliverInput(e);
    http_->Poll();
    scheduler_.inbox().Drain();
    scheduler_.RunDue(Scheduler::Phase::Services, gameRuns);
}

// Pointer, keyboard and driver input all end in PressAt or a key level.
void World::DeliverInput(const InputEvent& e) {
    const std::size_t key = Input::Index(e.key);
    switch (e.kind) {
        case InputEvent::Kind::Press:
            focus_.PointerUsed();
            PressAt(e.point);
            return;
        case InputEvent::Kind::KeyUp:
            input_.held_[key] = false;
            return;
        case InputEvent::Kind::KeyDown:
            break;
    }
    const bool wasHeld = input_.held_[key];
    input_.held_[key] = true;
    // Set on the change from up to down; further KeyDown events without a KeyUp leave it alone.
    if (!wasHeld) input_.downThisFrame_[key] = true;
    // A held key repeats only the moves; a held Enter does not press again and again.
    const bool again = e.repeat || wasHeld;
    switch (e.key) {
        case KeyCode::Left:
            return focus_.Move(*this, FocusMove::Left);
        case KeyCode::Right:
            return focus_.Move(*this, FocusMove::Right);
        case KeyCode::Up:
            return focus_.Move(*this, FocusMove::Up);
        case KeyCode::Down:
            return focus_.Move(*this, FocusMove::Down);
        case KeyCode::Tab:
            if (!again) focus_.NextGroup(*this, e.shift);
            return;
        case KeyCode::Return:
        case KeyCode::Space:
            if (!again) focus_.Activate(*this);
            return;
        case KeyCode::Escape:
            return;  // the back key is a level the game reads
    }
}

void World::StartReady() {
    // Cleared before the Start calls, so a component registered or activated by one of them raises
    // it again for the next frame.
    startsMayBeReady_ = false;
    std::vector<Component*> starting;
    // Taken out whole, so components queued during a Start go to a fresh list and not into the one
    // being walked.
    starting.swap(pendingStart_);
    for (Component* c : starting) {
        if (c->owner_->destroyed_ || c->started_) continue;
        if (!c->isActiveAndEnabled() || !c->awoken_) {
            // Put back without raising the flag, so waiting components cost no walk per frame
            // until something is registered or activated.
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
    // Components added by an Update wait until the next frame. The loop goes by index because the
    // vector may grow under it.
    std::size_t n = updaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        // Destroyed components stay listed until the next flush, hence the test.
        if (c->started_ && !c->owner_->destroyed_ && c->isActiveAndEnabled()) {
            c->Update();
            dropped = dropped || !c->updates_;
        }
    }
    // Drops components whose updates_ is off after their call. It waits until the loop is over,
    // because an erase would shift the indices.
    if (dropped) std::erase_if(updaters_, [](const Component* c) { return !c->updates_; });
}

void World::StepFollowers() {
    std::size_t n = followers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        PathFollower* f = followers_[i];
        if (!f->gameObject().destroyed_ && f->isActiveAndEnabled()) f->Step(clock_.deltaTime);
    }
}

// Returns 0 when nothing was started: an invalid routine or an owner already marked destroyed.
SequenceId World::StartSequence(Component& owner, Routine routine) {
    if (!routine.Valid() || owner.owner_->destroyed_) return 0;
    return Launch(owner, std::make_shared<Routine>(std::move(routine)));
}

SequenceId World::Launch(Component& owner, std::shared_ptr<Routine> routine) {
    auto seq = std::make_unique<Sequence>();
    seq->id = nextSequenceId_++;
    seq->owner = &owner;
    // Lets later code notice that the owner is gone without reading the raw owner pointer.
    seq->ownerAlive = owner.alive_;
    seq->routine = std::move(routine);
    Sequence& ref = *seq;
    // Listed before it first runs, so the routine's own body can already find and stop it.
    sequences_.push_back(std::move(seq));
    // The body runs at once up to its first wait, not in the next frame.
    ResumeSequence(ref);
    return ref.id;
}

// Runs the routine to its next wait, then logs its error, ends it or sets up that wait.
void World::ResumeSequence(Sequence& seq) {
    // While this is set, StopSequence does not release the coroutine, which must not be destroyed
    // while it executes.
    seq.running = true;
    seq.routine->handle().resume();
    seq.running = false;
    auto& promise = seq.routine->handle().promise();
    // An exception ends this sequence with a log line and does not reach the frame loop.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.Error(std::string("A sequence of ") + seq.owner->gameObject().name() +
                       " failed: " + e.what());
        } catch (...) {
            log_.Error("A sequence of " + seq.owner->gameObject().name() + " failed.");
        }
        promise.error = nullptr;
        seq.stopped = true;
        return;
    }
    if (seq.routine->Done()) {
        seq.stopped = true;
        return;
    }
    // The body may have stopped its own sequence; then no new wait is set up.
    if (!seq.stopped) AfterSuspend(seq);
}

// Turns what the routine waits for into a timer, a predicate, a child or, with none of these, the
// next frame. What the previous wait left behind is cleared first.
void World::AfterSuspend(Sequence& seq) {
    auto& promise = seq.routine->handle().promise();
    seq.suspendedFrame = clock_.frameCount;
    seq.timer.reset();
    seq.timerDue = false;
    seq.ready = nullptr;
    seq.child = nullptr;
    // A time is the scheduler's to keep; the next frame is no time.
    auto wake = [&](TimeBase base, double at) {
        Scheduler::Entry entry;
        entry.phase = Scheduler::Phase::Sequences;
        entry.base = base;
        entry.at = at;
        // Holds a raw pointer to the sequence, so the timer has to be cancelled before the
        // sequence is freed.
        entry.run = [s = &seq] { s->timerDue = true; };
        seq.timer = scheduler_.Add(std::move(entry));
    };
    std::visit(
        [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::WaitSeconds>) {
                // At game time 10 a wait of 1.5 seconds is due at 11.5, and a held game does not
                // bring that closer.
                wake(TimeBase::Game, clock_.time + w.seconds);
            } else if constexpr (std::is_same_v<W, detail::WaitRealSeconds>) {
                // Real time runs on while the game is held, but StepSequences does not, so such a
                // wait resumes in the first frame that runs again.
                wake(TimeBase::Platform, clock_.unscaledTime + w.seconds);
            } else if constexpr (std::is_same_v<W, detail::WaitPredicate>) {
                seq.ready = std::move(w.ready);
            } else if constexpr (std::is_same_v<W, detail::WaitChild>) {
                seq.child = w.child;
            }
        },
        promise.wait);
    // Reset, so a later suspension that names no wait means the next frame and does not repeat
    // this one.
    promise.wait = detail::WaitNone{};
    // The child becomes a sequence of its own with the same owner and starts right away. A child
    // that is already done is not launched again.
    if (seq.child && !seq.child->Done()) Launch(*seq.owner, seq.child);
}

bool World::SequenceReady(const Sequence& seq) const {
    if (seq.timer) return seq.timerDue;
    // Keeps other waits from ending in the frame they began: one suspended in frame 7 is first
    // looked at in frame 8.
    if (clock_.frameCount <= seq.suspendedFrame) return false;
    if (seq.child) return seq.child->Done();
    if (seq.ready) return seq.ready();
    return true;  // the next frame
}

void World::StepSequences() {
    // The waits that ended mark their sequences; the pass resumes them in starting order.
    scheduler_.RunDue(Scheduler::Phase::Sequences, true, true);
    // Sequences launched during this pass have already run their first part, so they are left for
    // the next frame.
    std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence& seq = *sequences_[i];
        if (seq.stopped) continue;
        // The expiry test comes first, because the owner may be read just while it exists.
        if (seq.ownerAlive.expired() || seq.owner->owner_->destroyed_) {
            seq.stopped = true;
            continue;
        }
        if (SequenceReady(seq)) ResumeSequence(seq);
    }
    std::erase_if(sequences_, [this](const std::unique_ptr<Sequence>& s) {
        // A record whose routine is still executing stays until a later pass.
        if (!s->stopped || s->running) return false;
        if (s->timer) scheduler_.Cancel(*s->timer);
        return true;
    });
}

// Marks the sequence and cancels its timer; the record itself is removed by StepSequences, so
// callers may loop over sequences_.
void World::StopSequence(Sequence& seq) {
    seq.stopped = true;
    if (seq.timer) scheduler_.Cancel(*seq.timer);
    seq.timer.reset();
    // Gives up the routine now unless it is the one executing, in which case it goes with the
    // record.
    if (!seq.running) seq.routine.reset();
}

void World::StopSequence(SequenceId id) {
    for (auto& s : sequences_)
        if (s->id == id) StopSequence(*s);
}

void World::StopSequences(const Component& owner) {
    for (auto& s : sequences_)
        if (s->owner == &owner && !s->stopped) StopSequence(*s);
}

std::size_t World::RunningSequences() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                                  [](const auto& s) { return !s->stopped; }));
}

std::size_t World::RunningSequences(const Component& owner) const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [&](const auto& s) {
            // A new component can be given the address of a freed one; the expiry test keeps old
            // records from counting for it.
            return !s->stopped && s->owner == &owner && !s->ownerAlive.expired();
        }));
}

void World::ScheduleInvoke(Component& owner, std::string name, float delay) {
    Scheduler::Entry entry;
    entry.phase = Scheduler::Phase::Calls;
    entry.at = clock_.time + delay;
    entry.owner = owner.alive_;
    entry.owned = true;
    entry.key = &owner;
    // Copies the name, because the original is moved into the entry below.
    entry.run = [c = &owner, method = name] {
        // The object may be marked destroyed but not yet flushed, and then the call is dropped.
        if (!c->owner_->destroyed_) c->CallByName(method);
    };
    entry.name = std::move(name);
    scheduler_.Add(std::move(entry));
}

void World::CancelInvokes(const Component& owner, std::optional<std::string_view> name) {
    scheduler_.Cancel(Scheduler::Phase::Calls, &owner, name);
}

bool World::IsInvoking(const Component& owner, std::optional<std::string_view> name) const {
    return scheduler_.Has(Scheduler::Phase::Calls, &owner, name);
}

// The cast back from the key relies on ScheduleInvoke, which stores the component's address there.
std::vector<World::PendingInvoke> World::PendingInvokes() const {
    std::vector<PendingInvoke> out;
    for (auto& named : scheduler_.NamedEntries(Scheduler::Phase::Calls))
        out.push_back({static_cast<const Component*>(named.key)->gameObject().name(),
                       std::move(named.name), named.at});
    return out;
}

// Tells how long stepping can wait: 0 means a frame is wanted now. Update handlers are not
// considered, so a caller that sleeps this long delays them too.
std::optional<double> World::SecondsUntilDue() const {
    const bool gameRuns = !gameHeld();
    if (gameRuns) {
        if (tweens_.Count() > 0) return 0.0;
        for (const PathFollower* f : followers_)
            if (!f->gameObject().destroyed_ && f->isActiveAndEnabled()) return 0.0;
        // A sequence with a timer is covered by the scheduler's answer below, and one waiting for
        // a child by the child's own record.
        for (const auto& seq : sequences_)
            if (!seq->stopped && !seq->ownerAlive.expired() && !seq->timer && !seq->child &&
                !seq->ready)
                return 0.0;  // waits for the next frame
    }
    if (scheduler_.inbox().Pending() > 0) return 0.0;
    return scheduler_.SecondsUntilNext(gameRuns);
}

std::vector<GameObject*> World::RootsInDrawOrder() const {
    std::vector<std::pair<int, GameObject*>> sorted;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform().parent() && o->activeSelf()) {
            auto* canvas = o->GetComponent<ScreenFitCanvas>();
            sorted.emplace_back(canvas ? canvas->sortingOrder : 0, o.get());
        }
    // The sort has to be stable to keep creation order among equals: orders 5, 0, 0 give the two
    // zeros as created, then the 5. Roots without a canvas count as 0.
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

// Visits a parent before its children, so children come later in the order. Passing over an
// inactive child leaves out everything below it.
void World::VisitFrom(Transform& t, const std::function<void(GameObject&)>& visit) const {
    visit(t.gameObject());
    for (Transform* c : t.children())
        if (c->gameObject().activeSelf() && !c->gameObject().destroyed_) VisitFrom(*c, visit);
}

// The draw pass decides: what is drawn on top is what a press reaches.
GameObject* World::HitTest(Vec2 point) const {
    return BuildDrawList(*this, {.commands = false}).TopmostAt(point);
}

PressResult World::ControlUnder(Vec2 point) const {
    PressResult result;
    // The nearest control at or above what was hit takes the press: a button, or a check box;
    // a press that hits none may still reach a button near it.
    const Reached reached = BuildDrawList(*this, {.commands = false}).ReachedAt(point);
    result.hit = reached.hit;
    Component* control = reached.control;
    // A missing control makes both casts null, so the result then carries the hit alone.
    result.button = dynamic_cast<Button*>(control);
    result.toggle = dynamic_cast<Toggle*>(control);
    return result;
}

// Acts on the control that ControlUnder found. If that one is not pressable, the press ends there
// with pressed left unset, and no control behind it is tried.
PressResult World::PressAt(Vec2 point) {
    PressResult result = ControlUnder(point);
    if (result.button && result.button->Pressable()) {
        result.pressed = true;
        result.button->Press();
    } else if (result.toggle && result.toggle->Pressable()) {
        result.pressed = true;
        result.toggle->SetIsOn(!result.toggle->isOn());
    }
    return result;
}

}  // namespace engine
