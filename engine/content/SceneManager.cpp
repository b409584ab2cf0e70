/*
 * Takes scene requests from a file on disk to live objects in the World, and unloads scenes again.
 * Each request becomes a Load: Start reads its document and creates a scene still marked not
 * loaded, an ObjectBuilder fills that scene under an inactive holder object, and Activate makes it
 * live and raises the events. Synchronous calls go through Finish, which builds at once but parks
 * the result in _deferred when it may not go live yet. Asynchronous loads wait in _queue and
 * unloads in _unloads until OnEndOfFrame, which must be called once per frame for them to advance.
 * Failures end in Refuse, which completes the operation with an error.
 */
#include "engine/content/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

#include "engine/content/ContentCache.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/core/Log.h"

namespace Engine {

// One load request from the call until it is activated or refused. The scene, holder and builder
// stay empty until Start runs, so a request refused early has nothing to clean up in the world.
struct SceneManager::Load {
    std::shared_ptr<AsyncOperation> op = std::make_shared<AsyncOperation>();
    // Stays -1 for a scene loaded by file path, which has no place in the build list.
    int buildIndex = -1;
    std::string name;
    std::string path;
    LoadSceneMode mode = LoadSceneMode::Single;
    ContentError refusal; // set when the request itself names no scene of the build
    bool started = false;
    Scene* scene = nullptr;
    Ref<GameObject> holder;
    std::unique_ptr<ObjectBuilder> builder;
};

SceneManager::SceneManager(World& world) : _world(world), _cache(world.GetSubsystem<ContentCache>()) {}

// Defined here because Load is a complete type only in this file, and destroying the owned Loads
// needs the complete type.
SceneManager::~SceneManager() = default;

// ---- build list ----

const BuildList* SceneManager::buildList() {
    // Only a successful read is remembered. After a failure the next call reads the file again, so
    // a corrected build list is picked up without ReloadBuildList.
    if (_buildListRead) return &_buildList;
    ContentError error;
    if (!BuildList::Read(_cache, _buildList, error)) {
        _lastError = error;
        Log::Error(error.Message());
        return nullptr;
    }
    _buildListRead = true;
    return &_buildList;
}

void SceneManager::ReloadBuildList() {
    _buildListRead = false;
    _buildList.scenes.clear();
}

int SceneManager::sceneCountInBuildSettings() {
    const BuildList* list = buildList();
    return list ? static_cast<int>(list->scenes.size()) : 0;
}

// ---- scene set ----

bool SceneManager::IsLoaded(const Scene* scene) {
    if (!scene || !scene->isLoaded() || scene == &_world.DontDestroyOnLoadScene()) return false;
    for (auto& s : _world.Scenes())
        if (s.get() == scene) return true;
    return false;
}

// Returns a separate vector rather than a view of the world's list, so a caller such as Activate
// can unload scenes while looping over it. Scenes still being built are left out because Start
// marks them not loaded.
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    Scene* ddol = &_world.DontDestroyOnLoadScene();
    for (auto& s : _world.Scenes())
        if (s->isLoaded() && s.get() != ddol) out.push_back(s.get());
    return out;
}

Scene& SceneManager::GetActiveScene() { return _world.ActiveScene(); }

bool SceneManager::SetActiveScene(Scene& scene) {
    if (!IsLoaded(&scene)) {
        Log::ErrorF("SetActiveScene: the scene \"{}\" is not loaded, so it cannot be the active scene",
                    scene.name());
        return false;
    }
    // Choosing the scene that is already active succeeds without raising activeSceneChanged.
    if (&_world.ActiveScene() == &scene) return true;
    _world.SetActiveScene(scene);
    activeSceneChanged(scene);
    return true;
}

// The same scene can be loaded more than once additively; the first match in the world's order
// wins.
Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (Scene* s : LoadedScenes())
        if (s->buildIndex() == buildIndex) return s;
    return nullptr;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* s : LoadedScenes())
        if (s->name() == name) return s;
    return nullptr;
}

// Called after an unload: if the active scene is no longer a loaded one, the first loaded scene in
// the world's order takes over. With none loaded, nothing is changed.
void SceneManager::EnsureActiveScene() {
    if (IsLoaded(&_world.ActiveScene())) return;
    auto loaded = LoadedScenes();
    if (!loaded.empty()) _world.SetActiveScene(*loaded.front());
}

// The _activating part covers event handlers: a LoadScene called from sceneLoaded or completed is
// built at once, but goes live only after the running activation has ended.
bool SceneManager::MustDefer() const { return _world.inFrame() || _activating > 0; }

// ---- loading ----

std::unique_ptr<SceneManager::Load> SceneManager::MakeLoad(int buildIndex, LoadSceneMode mode) {
    // A bad request still yields a Load, with the reason in refusal, so the error is reported
    // through its operation like any later failure. With three scenes, index 3 gives "a build
    // index from 0 to 2, got 3".
    auto load = std::make_unique<Load>();
    load->mode = mode;
    load->buildIndex = buildIndex;
    const BuildList* list = buildList();
    if (!list) {
        load->refusal = _lastError;
    } else if (buildIndex < 0 || buildIndex >= static_cast<int>(list->scenes.size())) {
        load->refusal = {BuildList::kPath, "/scenes",
                         fmt::format("a build index from 0 to {}, got {}",
                                     static_cast<int>(list->scenes.size()) - 1, buildIndex)};
    } else {
        load->name = list->scenes[static_cast<size_t>(buildIndex)].name;
        load->path = list->scenes[static_cast<size_t>(buildIndex)].path;
    }
    return load;
}

namespace {
int IndexOrRefusal(const BuildList* list, std::string_view name, ContentError& refusal) {
    // Leaves refusal empty when there is no list, so that the read error MakeLoad stores for the
    // same reason is kept.
    if (!list) return -1;
    int index = list->IndexOf(name);
    if (index >= 0) return index;
    std::string names;
    for (auto& e : list->scenes)
        names += (names.empty() ? "" : ", ") + e.name;
    refusal = {BuildList::kPath, "/scenes",
               fmt::format("the name of a scene in the build list (one of {}), got \"{}\"", names,
                           name.substr(0, 80))};
    return -1;
}
} // namespace

bool SceneManager::Start(Load& load) {
    load.started = true;
    ContentError error;
    // The document is read before the scene is created, so a missing or unreadable file leaves no
    // empty scene behind.
    auto doc = _cache.ReadDocument(load.path, error);
    if (!doc) {
        Refuse(load, error);
        return false;
    }
    load.scene = &_world.CreateScene(load.name, load.buildIndex);
    // Keeps the scene out of LoadedScenes and IsLoaded until Activate, so lookups by name or index
    // cannot return a half-built scene.
    load.scene->SetLoaded(false);
    load.scene->SetPath(load.path);
    GameObject* holder = load.scene->CreateGameObject("(loading)");
    holder->SetActive(false);
    load.holder = holder;
    load.builder = std::make_unique<ObjectBuilder>(_cache, load.path, holder->transform());
    if (!load.builder->BeginScene(std::move(doc))) {
        Refuse(load, load.builder->error());
        return false;
    }
    return true;
}

// The error is taken by value because callers pass the builder's own error, and the first
// statement here destroys that builder.
void SceneManager::Refuse(Load& load, ContentError error) {
    load.builder.reset();
    if (load.scene) {
        // Never live, so nothing in it woke: dropping it runs no game code.
        _world.UnloadScene(*load.scene);
        load.scene = nullptr;
    }
    Refuse(*load.op, error);
}

void SceneManager::Refuse(AsyncOperation& op, const ContentError& error) {
    _lastError = error;
    Log::Error(error.Message());
    op._error = error;
    // The result is stored before completed is raised, so handlers see a finished operation. They
    // run on failure too and have to check the error.
    op._done = true;
    op.completed(op);
}

Scene* SceneManager::Finish(std::unique_ptr<Load> load) {
    if (!load->refusal.empty()) {
        Refuse(*load, load->refusal);
        return nullptr;
    }
    if (!Start(*load)) return nullptr;
    // The budget has no practical limit, so this one call runs both builder passes to the end or
    // to the first failure.
    load->builder->Step(SIZE_MAX);
    if (load->builder->failed()) {
        Refuse(*load, load->builder->error());
        return nullptr;
    }
    load->op->_progress = 0.9f;
    // Taken before the Load may be moved away. In the deferred case the caller gets a scene that
    // is fully built but not loaded yet, with its objects still inactive under the holder.
    Scene* scene = load->scene;
    if (MustDefer()) {
        _deferred.push_back(std::move(load));
        return scene;
    }
    Activate(*load);
    // Picks up loads that event handlers asked for during the activation just above.
    RunDeferred();
    return scene;
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    return Finish(MakeLoad(buildIndex, mode));
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    ContentError refusal;
    int index = IndexOrRefusal(buildList(), name, refusal);
    auto load = MakeLoad(index, mode);
    // The failed lookup gave index -1, for which MakeLoad wrote "got -1"; the refusal that quotes
    // the name and lists the valid ones replaces it.
    if (!refusal.empty()) load->refusal = refusal;
    return Finish(std::move(load));
}

Scene* SceneManager::LoadSceneFile(std::string_view path, LoadSceneMode mode) {
    auto load = std::make_unique<Load>();
    load->mode = mode;
    load->buildIndex = -1;
    load->path = std::string(path);
    // The scene is named after the file without folder or extension: "scenes/Arena.json" becomes
    // "Arena".
    load->name = std::filesystem::path(load->path).stem().string();
    return Finish(std::move(load));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    // Even a request already known to be bad is only queued. It is refused when it reaches the
    // front at a frame's end, which gives the caller time to attach to completed.
    auto load = MakeLoad(buildIndex, mode);
    auto op = load->op;
    _queue.push_back(std::move(load));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    ContentError refusal;
    int index = IndexOrRefusal(buildList(), name, refusal);
    auto load = MakeLoad(index, mode);
    if (!refusal.empty()) load->refusal = refusal;
    auto op = load->op;
    _queue.push_back(std::move(load));
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneFileAsync(std::string_view path, LoadSceneMode mode) {
    auto load = std::make_unique<Load>();
    load->mode = mode;
    load->buildIndex = -1;
    load->path = std::string(path);
    load->name = std::filesystem::path(load->path).stem().string();
    auto op = load->op;
    _queue.push_back(std::move(load));
    return op;
}

void SceneManager::Activate(Load& load) {
    ++_activating;
    Scene& scene = *load.scene;
    if (load.mode == LoadSceneMode::Single) {
        // Active first, so the world never falls back to some other scene while the old ones go.
        _world.SetActiveScene(scene);
        for (Scene* old : LoadedScenes())
            if (old != &scene) UnloadNow(*old);
    }
    _world.BeginActivationBatch();
    // Set before onSceneCreated, so its handlers already find the scene among the loaded ones,
    // though its objects are still under the holder.
    scene.SetLoaded(true);
    onSceneCreated(scene);
    // The top objects must leave the holder before it is destroyed, and the builder must outlive
    // this loop because it supplies the list.
    if (load.builder)
        for (GameObject* top : load.builder->TopObjects())
            top->transform().SetParent(nullptr, false);
    if (load.holder) _world.DestroyImmediate(load.holder.get());
    load.builder.reset();
    _world.EndActivationBatch();

    // The operation is filled in before the events, so handlers of sceneLoaded can already read
    // its scene. _activating drops only after the last event, which keeps loads requested by any
    // of these handlers deferred.
    AsyncOperation& op = *load.op;
    op._progress = 1.0f;
    op._done = true;
    op._scene = &scene;
    sceneLoaded(scene, load.mode);
    if (load.mode == LoadSceneMode::Single) activeSceneChanged(scene);
    op.completed(op);
    --_activating;
}

void SceneManager::RunDeferred() {
    if (MustDefer() || _deferred.empty()) return;
    // One round only: loads asked for while these go live wait for the next frame's end.
    auto round = std::move(_deferred);
    _deferred.clear();
    for (auto& load : round)
        Activate(*load);
}

// ---- unloading ----

bool SceneManager::UnloadNow(Scene& scene) {
    // Copied first because the scene is gone after UnloadScene; sceneUnloaded therefore passes a
    // name and an index instead of a Scene.
    std::string name = scene.name();
    int index = scene.buildIndex();
    _world.UnloadScene(scene);
    EnsureActiveScene();
    sceneUnloaded(name, index);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    auto op = std::make_shared<AsyncOperation>();
    _unloads.push_back({op, &scene, scene.handle()});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    if (Scene* s = GetSceneByBuildIndex(buildIndex)) return UnloadSceneAsync(*s);
    auto op = std::make_shared<AsyncOperation>();
    // No such scene: an entry without one is queued, so the failure arrives through the operation
    // at the frame's end, as for other unloads.
    _unloads.push_back({op, nullptr, 0});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (Scene* s = GetSceneByName(name)) return UnloadSceneAsync(*s);
    auto op = std::make_shared<AsyncOperation>();
    _unloads.push_back({op, nullptr, 0});
    return op;
}

// ---- the frame's end ----

void SceneManager::OnEndOfFrame() {
    {
        // Deferred loads go live before the unloads are handled, so a scene loaded this frame
        // already counts as another loaded scene below.
        auto round = std::move(_deferred);
        _deferred.clear();
        for (auto& load : round)
            Activate(*load);
    }
    {
        // Moved out first, so unloads requested by handlers during the loop wait for the next
        // frame's end instead of changing the list being walked.
        auto round = std::move(_unloads);
        _unloads.clear();
        for (auto& u : round) {
            bool alive = u.scene && IsLoaded(u.scene) && u.scene->handle() == u.handle;
            if (!alive) {
                Refuse(*u.op, {"", "", "a loaded scene to unload"});
                continue;
            }
            // Counted afresh for each entry: with two scenes loaded and both asked to unload, the
            // first goes and the second is refused.
            if (LoadedScenes().size() <= 1) {
                Refuse(*u.op,
                       {u.scene->path(), "",
                        fmt::format("another loaded scene besides \"{}\" (the last loaded scene stays)",
                                    u.scene->name())});
                continue;
            }
            UnloadNow(*u.scene);
            u.op->_progress = 1.0f;
            u.op->_done = true;
            u.op->completed(*u.op);
        }
    }
    if (_queue.empty()) return;
    // Only the front load advances in a frame. The reference is to the Load itself, not to the
    // queue's slot, so it stays valid when handlers add requests to the queue.
    Load& load = *_queue.front();
    // Takes the load off the queue but hands back ownership, so it stays alive while Refuse or
    // Activate runs handlers.
    auto drop = [&] {
        auto owned = std::move(_queue.front());
        _queue.erase(_queue.begin());
        return owned;
    };
    if (!load.refusal.empty()) {
        auto owned = drop();
        Refuse(*owned, owned->refusal);
        return;
    }
    if (!load.started) {
        if (!Start(load)) {
            // Start has already refused the operation, so the load is only removed here.
            drop();
            return;
        }
        load.op->_progress = 0.1f;
    }
    // At least one node is built per frame, so a budget of zero cannot stall the load. The check
    // skips a load that is built and merely waiting for permission to activate.
    if (!load.builder->finished()) load.builder->Step(std::max<size_t>(1, asyncNodesPerFrame));
    if (load.builder->failed()) {
        auto owned = drop();
        Refuse(*owned, owned->builder->error());
        return;
    }
    if (!load.builder->finished()) {
        // Building fills the range from 0.1 to 0.9, so a half-built scene reports 0.5. The final
        // 1.0 is set by Activate.
        load.op->_progress = 0.1f + 0.8f * load.builder->progress();
        return;
    }
    load.op->_progress = 0.9f;
    // The built scene stays at the front at 0.9 until activation is allowed, and the loads queued
    // behind it wait as well.
    if (!load.op->allowSceneActivation) return;
    auto owned = drop();
    Activate(*owned);
}

} // namespace Engine
