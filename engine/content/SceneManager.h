#pragma once
// Loads the scenes of the build list by build index or by name. Single replaces every loaded scene
// (objects marked DontDestroyOnLoad survive in their own scene); additive adds to them.
//
// A scene is always built into a fresh, not yet loaded Scene under an inactive holder, so a refused
// file leaves the game exactly where it was. Going live (activation) unloads the replaced scenes,
// fires onSceneCreated (the place to set the scene's injector), then wakes every new object in one
// activation batch: all are injected before any Awake.
//
// At once: built when called; live when the call returns, or, when called during a frame, at that
// frame's end (the caller's own scene may be the one being replaced).
// Asynchronously: built over the following frames, a slice per frame; progress rises to 0.9 and,
// while allowSceneActivation is false, stays there. Activation happens in the end-of-frame phase,
// after which isDone is true, progress is 1 and `completed` fires. Loads run in request order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/BuildList.h"
#include "engine/content/ContentError.h"
#include "engine/content/JsonRead.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"

namespace Engine {

class ContentCache;
class ObjectBuilder;

enum class LoadSceneMode { Single, Additive };
DR_ENUM_NAMES(LoadSceneMode, {"Single", LoadSceneMode::Single}, {"Additive", LoadSceneMode::Additive})

class AsyncOperation {
public:
    // While false, a load that has finished building waits at progress 0.9 without going live.
    bool allowSceneActivation = true;

    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    // Done without loading: the scene was refused (the message is logged too).
    bool failed() const { return !_error.empty(); }
    const ContentError& error() const { return _error; }
    // The scene once it is live; null before, and for refused loads and unloads.
    Scene* scene() const { return _scene; }

    Event<AsyncOperation&> completed;

private:
    friend class SceneManager;
    float _progress = 0;
    bool _done = false;
    ContentError _error;
    Scene* _scene = nullptr;
};

class SceneManager final : public Subsystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // Runs after every other subsystem, so a frame's activations are the last thing in it.
    int Order() const override { return 1000; }
    void OnEndOfFrame() override;

    // content/build.json, read on first use; null when it is refused (the error is logged).
    const BuildList* buildList();
    void ReloadBuildList();
    int sceneCountInBuildSettings();

    // The scene (live, or live at this frame's end), or null when refused.
    Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // A scene file outside the build list (test and tool scenes), by its path under the content
    // folder; it has no build index (-1) and its name is the file name without the extension.
    Scene* LoadSceneFile(std::string_view path, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // LoadSceneFile, asynchronously.
    std::shared_ptr<AsyncOperation> LoadSceneFileAsync(std::string_view path,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads at the end of the frame. The last loaded scene cannot be unloaded.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    Scene& GetActiveScene();
    // Only a loaded scene can be active (not DontDestroyOnLoad, not one still loading).
    bool SetActiveScene(Scene& scene);
    // Loaded scenes in load order, without the DontDestroyOnLoad scene.
    std::vector<Scene*> LoadedScenes();
    Scene* GetSceneByBuildIndex(int buildIndex);
    Scene* GetSceneByName(std::string_view name);

    // A scene's objects exist and none has woken yet: set its injector here.
    Event<Scene&> onSceneCreated;
    Event<Scene&, LoadSceneMode> sceneLoaded;
    // After its objects are destroyed: the scene's name and build index.
    Event<const std::string&, int> sceneUnloaded;
    Event<Scene&> activeSceneChanged;

    // The last refusal, for callers that want more than the log.
    const ContentError& lastError() const { return _lastError; }

    // Object nodes an asynchronous load builds per frame.
    size_t asyncNodesPerFrame = 256;

private:
    struct Load;
    struct Unload {
        std::shared_ptr<AsyncOperation> op;
        Scene* scene;
        uint64_t handle;
    };
    bool Resolve(int buildIndex, Load& load);
    bool Start(Load& load);
    void Activate(Load& load);
    void Refuse(Load& load, ContentError error);
    void Refuse(AsyncOperation& op, const ContentError& error);
    bool UnloadNow(Scene& scene);
    bool IsLoaded(const Scene* scene);
    void EnsureActiveScene();
    void RunDeferred();
    bool MustDefer() const;
    Scene* Finish(std::unique_ptr<Load> load);
    std::unique_ptr<Load> MakeLoad(int buildIndex, LoadSceneMode mode);

    World& _world;
    ContentCache& _cache;
    BuildList _buildList;
    bool _buildListRead = false;
    std::vector<std::unique_ptr<Load>> _deferred; // built at once, going live at the frame's end
    std::vector<std::unique_ptr<Load>> _queue;    // asynchronous, in request order
    std::vector<Unload> _unloads;
    int _activating = 0;
    ContentError _lastError;
};

} // namespace Engine
