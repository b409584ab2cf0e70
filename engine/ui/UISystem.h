#pragma once
// The interface of one World. Every frame it
//   - at frame start: lays out every canvas and delivers the pointer (down, drag, up, click) to
//     the topmost selectable under it - mouse and first touch alike, through Engine::Input;
//   - in the tween phase: ticks views, selectables, progress displays and shines;
//   - at render, after the 3D scene (its order is above the render system's): draws the video
//     screens, then lays out again and builds one batched DrawList and draws it through the render
//     system's device (DevicePresenter), or hands it to a presenter set with SetPresenter instead.
//     Nothing is drawn in a frame the render system skips.
// The pointer ray cast walks the drawn elements from the top: a graphic with raycastTarget under
// the pointer is hit unless a canvas group above it does not block raycasts or its view is hidden
// or hiding. "Is the pointer over the interface" is that same cast.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Geometry.h"
#include <memory>

namespace Engine {
class RenderSystem;
}

namespace Engine::UI {

class DevicePresenter;

class Animated;
class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class Shine;
class VideoScreen;

struct RaycastResult {
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    // The selectable that receives the pointer: the first one on the hit object or above it.
    Selectable* handler = nullptr;
};

class UISystem final : public Subsystem {
public:
    explicit UISystem(World& world);
    ~UISystem() override;

    void OnFrameStart() override;
    void OnTweens(float deltaTime, float unscaledDeltaTime) override;
    void OnRender() override;
    void OnObjectDestroyed(Object& o) override;
    // After the render system, so the interface lands on top of the scene.
    int Order() const override { return kOrder; }
    static constexpr int kOrder = 1100; // RenderSystem::kOrder + 100

    // Positions every element for the current screen size.
    void Layout();
    // Lays out and builds the draw list of this moment. Graphics whose output cannot have changed
    // since the last build give back their kept geometry.
    const DrawList& BuildDrawList();
    // Drops the kept geometry, so the next build makes every graphic's afresh.
    void ForgetKeptGeometry() { _outputs.clear(); }
    const DrawList& drawList() const { return _list; }
    // Build the draw list at every render phase even with no presenter (tests, benchmarks).
    bool autoBuild = true;
    // Called with the draw list at every render phase in place of the device pass; empty restores it.
    void SetPresenter(std::function<void(const DrawList&)> presenter) { _presenter = std::move(presenter); }
    // The device pass: draws to the render system's current device.
    DevicePresenter& devicePresenter() { return *_device; }

    // The draw list of a world-space canvas in its own plane: positions in canvas units times
    // `pixelsPerUnit`, origin at the canvas pivot (CanvasRenderer maps them into the scene).
    void BuildWorldCanvas(Canvas& canvas, DrawList& out, float pixelsPerUnit);

    // Topmost hit at a screen position, after a fresh layout; `all` receives every hit, top first.
    bool Raycast(Vector2 screenPosition, RaycastResult& top, std::vector<RaycastResult>* all = nullptr);
    bool IsPointerOverUIObject(Vector2 screenPosition);
    // At the current pointer position.
    bool IsPointerOverUIObject();
    size_t elementCount() const { return _elements.size(); }

    void Register(Canvas* c);
    void Unregister(Canvas* c);
    void RegisterVideo(VideoScreen* v);
    void UnregisterVideo(VideoScreen* v);
    void RegisterAnimated(Component* owner, Animated* a);
    void UnregisterAnimated(Component* owner);

private:
    struct Element {
        RectTransform* rect;
        Graphic* graphic;
        Shine* shine;
        Selectable* selectable;
        int parent;
        Affine2 matrix;
        Rect local;
        float alpha;
        bool raycast;
    };
    struct Inherited {
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
    };
    void Visit(RectTransform& rt, int parent, const Affine2& parentMatrix, Inherited st);
    // The draw list of the laid-out elements.
    void BuildList();
    void DrawGraphic(class DrawBuilder& b, Graphic& g, const Element& e, const Color& c,
                     uint64_t atlasGeneration);
    bool CastLaidOut(Vector2 p, RaycastResult& top, std::vector<RaycastResult>* all) const;
    void DeliverPointer();
    void ReleaseIfIdle();

    // The last output of each graphic, reused while its digest, rectangle, matrix, colour and the
    // glyph atlas stay the same: a static screen copies vertices instead of building them.
    struct Output {
        uint64_t key = 0;
        uint64_t atlasGeneration = 0;
        Affine2 matrix;
        Rect local;
        Color color;
        std::shared_ptr<const Texture> texture;
        bool atlas = false;
        bool valid = false;
        // Kept in their final form: atlas texture coordinates normalised for an atlas this size.
        int atlasWidth = 0, atlasHeight = 0;
        // Where the last build put it in the list (first vertex, first index), and which build.
        size_t listVertex = 0, listIndex = 0;
        uint64_t build = 0;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
    };
    std::unordered_map<const Graphic*, Output> _outputs;
    // A build walks the list of the build before: while every element so far lies where it lay
    // then (in sync), kept geometry stays in place uncopied and a rebuilt element of the same
    // size is written over its old place. The first element that moves cuts the old list there.
    uint64_t _build = 0;
    bool _inSync = false;
    size_t _syncVertex = 0, _syncIndex = 0; // where the next element goes while in sync
    void LeaveSync();
    std::vector<std::pair<size_t, size_t>> _atlasRanges;

    World& _world;
    std::vector<Canvas*> _canvases;
    std::vector<Element> _elements;
    bool _laidOut = false;
    DrawList _list;
    std::function<void(const DrawList&)> _presenter;
    RenderSystem& _render;
    std::unique_ptr<DevicePresenter> _device;
    std::vector<VideoScreen*> _videos;

    struct AnimatedEntry {
        Component* owner;
        Animated* anim;
    };
    std::vector<AnimatedEntry> _animated;
    bool _animatedHoles = false;
    int _ticking = 0;

    Ref<Selectable> _pressTarget;
    Vector2 _pressPosition{0, 0};
};

// The current world's answer; for game code that has no UISystem at hand.
bool IsPointerOverUIObject();

} // namespace Engine::UI
