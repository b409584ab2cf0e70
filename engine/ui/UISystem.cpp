/*
 * Turns the registered canvases into one flat list of elements, parents before their children,
 * which drawing walks forwards and pointer casts walk backwards. Layout fills that list with
 * matrices, inherited alpha and group flags, so it has to run before a draw list is built or a
 * pointer delivered. A build reuses the previous build's vertices where it can: geometry still in
 * its old place stays there, moved geometry is copied from a kept output, and the rest is
 * populated again. Objects register themselves by raw pointer and must unregister before they go.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SmallSort.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DevicePresenter.h"
#include "engine/ui/DrawBuilder.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shine.h"
#include "engine/ui/VideoScreen.h"
#include "engine/ui/View.h"

namespace Engine::UI {
namespace {

// The 2D part of a transform: images of the x and y axes, then the position. A quarter turn about
// z with scale (2, 3) gives {0, 2, -3, 0}. Depth is dropped, so a turn of 60 degrees about y draws
// at half width.
Affine2 LocalAffine(const Transform& t) {
    const Vector3& p = t.localPosition();
    const Vector3& s = t.localScale();
    const Quaternion& q = t.localRotation();
    // With x, y and z all zero a unit quaternion turns nothing, so the matrix conversion can be
    // skipped.
    if (q.x == 0 && q.y == 0 && q.z == 0) return {s.x, 0, 0, s.y, p.x, p.y};
    glm::mat3 r = glm::mat3_cast(q);
    return {r[0][0] * s.x, r[0][1] * s.x, r[1][0] * s.y, r[1][1] * s.y, p.x, p.y};
}

} // namespace

// The render system is made here, not at the first draw: adding a subsystem while the world walks
// them would shift the walk.
UISystem::UISystem(World& world)
    : _world(world), _render(world.GetSubsystem<RenderSystem>()),
      _device(std::make_unique<DevicePresenter>()) {}
static_assert(UISystem::kOrder > RenderSystem::kOrder, "the interface draws after the scene");
UISystem::~UISystem() = default;

void UISystem::Register(Canvas* c) {
    if (std::find(_canvases.begin(), _canvases.end(), c) == _canvases.end()) _canvases.push_back(c);
    _laidOut = false;
}

void UISystem::Unregister(Canvas* c) {
    std::erase(_canvases, c);
    _laidOut = false;
    ReleaseIfIdle();
}

void UISystem::RegisterVideo(VideoScreen* v) {
    if (std::find(_videos.begin(), _videos.end(), v) == _videos.end()) _videos.push_back(v);
}

void UISystem::UnregisterVideo(VideoScreen* v) {
    std::erase(_videos, v);
    // This screen's picture goes at once; the other device copies go only when no canvas or video
    // screen is left.
    _device->ReleasePicture(v->key());
    ReleaseIfIdle();
}

// With nothing left to draw, the device copies go while the device surely still stands (objects
// are disabled before the world takes its subsystems down).
void UISystem::ReleaseIfIdle() {
    if (_canvases.empty() && _videos.empty()) _device->ReleaseAll();
}

void UISystem::RegisterAnimated(Component* owner, Animated* a) { _animated.push_back({owner, a}); }

// Blanks entries instead of erasing them, because a Tick may unregister its owner while OnTweens
// walks the vector by index. OnTweens sweeps the holes afterwards.
void UISystem::UnregisterAnimated(Component* owner) {
    for (auto& e : _animated)
        if (e.owner == owner) {
            e.owner = nullptr;
            e.anim = nullptr;
            _animatedHoles = true;
        }
}

void UISystem::OnObjectDestroyed(Object& o) {
    // Element pointers may now dangle; the next query lays out again.
    _laidOut = false;
    // Kept output is keyed by address, so a later graphic allocated at the same address must not
    // find it.
    if (auto* g = dynamic_cast<Graphic*>(&o)) _outputs.erase(g);
    if (_pressTarget.get() == &o) _pressTarget = nullptr;
}

// Adds rt and its subtree depth first. `st` is passed by value, so what a group or view changes
// reaches its descendants but not its siblings.
void UISystem::Visit(RectTransform& rt, int parent, const Affine2& parentMatrix, Inherited st) {
    const Transform& t = rt.gameObject().transform();
    Vector2 s = rt.animScale * rt.feedbackScale;
    // A world-space canvas's Transform places it in the scene, not on the screen.
    bool worldRoot = rt._canvasRoot && rt._canvas && rt._canvas->isWorldSpace();
    Affine2 m = worldRoot ? parentMatrix : parentMatrix * LocalAffine(t);
    // Applied inside the element's own space: scaling is about the pivot, and with a local scale
    // of 2 an offset of 10 moves it 20 parent units. Layout sizes are untouched, so an animation
    // never reflows the children.
    if (rt.animOffset != Vector2(0, 0) || s != Vector2(1, 1))
        m = m * Affine2::Translate(rt.animOffset) * Affine2::Scale(s);
    rt._draw = m;
    rt._drawValid = true;

    if (CanvasGroup* g = rt._group) {
        // Starts again from full alpha, dropping ancestors' fades too: under a parent at 0.5, a
        // group of alpha 0.8 gives 0.4, or 0.8 when it ignores its parents.
        if (g->ignoreParentGroups) st = Inherited{};
        st.alpha *= g->alpha;
        st.interactable = st.interactable && g->interactable;
        st.blocks = st.blocks && g->blocksRaycasts;
    }
    if (View* v = rt._view) {
        if (v->state() == VisibilityState::Hidden) {
            // Returning before the element is added leaves out the whole subtree, so none of it is
            // drawn or hit.
            rt._drawValid = false;
            return;
        }
        // A view on its way out is still drawn but already lets the pointer through.
        if (v->state() == VisibilityState::Hiding) st.blocks = false;
    }
    st.alpha *= rt.animAlpha;
    if (rt._selectable) rt._selectable->_groupsAllow = st.interactable;

    Vector2 size = rt.size();
    Element e;
    e.rect = &rt;
    e.graphic = rt._graphic;
    e.shine = rt._shine;
    e.selectable = rt._selectable;
    e.parent = parent;
    e.matrix = m;
    // The rectangle with the pivot at the origin: a size of 200 x 100 with pivot (0.5, 0.5) gives
    // {-100, -50, 200, 100}.
    e.local = {-rt._pivot.x * size.x, -rt._pivot.y * size.y, size.x, size.y};
    e.alpha = st.alpha;
    e.raycast = st.blocks;
    // Children refer to their parent by index, as pointers into the vector would break when it
    // grows.
    int index = static_cast<int>(_elements.size());
    _elements.push_back(e);

    for (Transform* child : t.children()) {
        GameObject& cgo = child->gameObject();
        // Skipping a child skips everything below it, and so does a child without a RectTransform.
        if (!cgo.activeSelf() || cgo.IsDestroying()) continue;
        RectTransform* crt = FindRect(cgo);
        if (!crt) continue;
        // Must come before the child's own visit, which reads its size.
        crt->LayoutIn(size, rt._pivot);
        crt->_canvas = rt._canvas;
        Visit(*crt, index, m, st);
    }
}

void UISystem::Layout() {
    _elements.clear();
    // Lower sorting orders come first, so higher ones are drawn over them and are hit before them.
    SmallStableSort(_canvases.begin(), _canvases.end(),
                    [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : _canvases) {
        if (!c->isActiveAndEnabled() || c->isWorldSpace()) continue;
        c->UpdateRoot();
        Visit(c->rectTransform(), -1, Affine2{}, Inherited{});
    }
    _laidOut = true;
}

const DrawList& UISystem::BuildDrawList() {
    Layout();
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // A glyph at texel 256 has u = 0.5 in an atlas 512 wide but 0.25 once it is 1024 wide, so
    // growth makes coordinates already normalised wrong.
    const int atlasWidth = atlas.texture()->width, atlasHeight = atlas.texture()->height;
    BuildList();
    // Kept geometry went in normalised for the atlas as it was; if a new glyph grew it on the
    // way, build again against the grown atlas (which now holds every glyph).
    if (atlas.texture()->width != atlasWidth || atlas.texture()->height != atlasHeight) BuildList();
    return _list;
}

// Cuts the old list at the sync cursor, so that later output is appended right behind the last
// placed element. Needed before anything is appended for good; does nothing once out of sync.
void UISystem::LeaveSync() {
    if (!_inSync) return;
    _inSync = false;
    _list.vertices.resize(_syncVertex);
    _list.indices.resize(_syncIndex);
}

void UISystem::BuildList() {
    // Only the commands are cleared. The old vertices and indices stay, for DrawGraphic to keep or
    // overwrite from the cursor on.
    _list.commands.clear();
    ++_build;
    _inSync = true;
    _syncVertex = _syncIndex = 0;
    _list.screenWidth = Screen::width();
    _list.screenHeight = Screen::height();
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    DrawBuilder b(_list, atlas.texture(), atlas.whiteTexel());
    b.SetAtlasRangeStore(&_atlasRanges);
    for (const Element& e : _elements) {
        if (!e.graphic && !e.shine) continue;
        if (e.alpha <= 0.001f) continue;
        b.matrix = e.matrix;
        // The mean scale of the matrix, unaffected by rotation: scales of 2 and 8 give sqrt(16) =
        // 4. An element squashed to nothing is skipped below.
        b.pixelsPerUnit = std::sqrt(std::fabs(e.matrix.Determinant()));
        if (b.pixelsPerUnit <= 1e-6f) continue;
        if (Graphic* g = e.graphic) {
            Color c{g->color.r * g->tint.r, g->color.g * g->tint.g, g->color.b * g->tint.b,
                    g->color.a * g->tint.a * e.alpha};
            if (c.a > 0.001f) DrawGraphic(b, *g, e, c, atlas.generation());
        }
        if (e.shine) {
            // A shine has no kept output and appends directly, so graphics after it are copied or
            // rebuilt, not left in place.
            LeaveSync();
            e.shine->Populate(b, e.local, e.alpha);
        }
    }
    LeaveSync(); // what is left of the old list past the last element
    b.Finish();
}

// Adds one graphic by the cheapest way open: left in place, appended from its kept copy, or
// populated anew. Only the first and a rebuild of unchanged size keep the build in sync.
void UISystem::DrawGraphic(DrawBuilder& b, Graphic& g, const Element& e, const Color& c,
                           uint64_t atlasGeneration) {
    uint64_t key = 0;
    // Without a key there is no telling whether the output changed, so it is built straight into
    // the list and not kept.
    if (!g.OutputKey(key)) {
        LeaveSync();
        g.Populate(b, e.local, c);
        return;
    }
    Output& out = _outputs[&g];
    const Texture& atlasTexture = *b.atlas();
    // Where this element goes.
    const size_t at = _inSync ? _syncVertex : _list.vertices.size();
    const size_t atIndex = _inSync ? _syncIndex : _list.indices.size();
    // It lies there already from the build before.
    const bool inPlace =
        _inSync && out.valid && out.build + 1 == _build && out.listVertex == at && out.listIndex == atIndex;
    // The key stands for the graphic's own settings; what comes from outside is compared
    // separately. Atlas size matters only to output that samples the atlas.
    if (out.valid && out.key == key && out.atlasGeneration == atlasGeneration && out.matrix == e.matrix &&
        out.local == e.local && out.color == c &&
        (!out.atlas || (out.atlasWidth == atlasTexture.width && out.atlasHeight == atlasTexture.height))) {
        if (inPlace) {
            // The kept vertices have not moved, so their absolute indices still hold and only a
            // command is needed.
            b.KeepInPlace(out.texture, static_cast<uint32_t>(atIndex),
                          static_cast<uint32_t>(out.indices.size()));
            _syncVertex += out.vertices.size();
            _syncIndex += out.indices.size();
        } else {
            LeaveSync();
            b.AppendCached(out.texture, out.vertices, out.indices);
        }
        // Right in both cases: in sync `at` is the cursor, and LeaveSync cuts the list to exactly
        // that length before the append.
        out.listVertex = at;
        out.listIndex = atIndex;
        out.build = _build;
        return;
    }
    // Built anew at the end of the list (past the old list while in sync), then moved to its place.
    const size_t oldSize = inPlace ? out.vertices.size() : 0, oldIndices = inPlace ? out.indices.size() : 0;
    size_t v0 = _list.vertices.size(), i0 = _list.indices.size(), c0 = _list.commands.size();
    const Texture* before = c0 ? _list.commands.back().texture.get() : nullptr;
    g.Populate(b, e.local, c);
    // Has to precede the move and the kept copy, so that both take finished vertices.
    b.FinishFrom(v0);
    const size_t vn = _list.vertices.size() - v0, in = _list.indices.size() - i0;
    // Kept only when all of it went into one command (one texture), as AppendCached gives it back.
    size_t c1 = _list.commands.size();
    // Either all of it joined the last command, or it opened exactly one new command at its own
    // first index. Output spread over two textures fails this and is populated again next time.
    out.valid = c1 > 0 && (c1 == c0 || (c1 == c0 + 1 && _list.commands.back().firstIndex == i0)) &&
                (c1 > c0 || _list.commands.back().texture.get() == before);
    if (_inSync) {
        // Down to its place: the same size as what lay there keeps the rest of the old list.
        std::copy(_list.vertices.begin() + std::ptrdiff_t(v0), _list.vertices.end(),
                  _list.vertices.begin() + std::ptrdiff_t(at));
        // Indices name absolute vertices: built at 500 and moved to 120, the shift is 380 and
        // index 503 becomes 123. Commands count indices, so they move by the index distance
        // instead.
        const uint32_t shift = static_cast<uint32_t>(v0 - at);
        for (size_t i = 0; i < in; ++i)
            _list.indices[atIndex + i] = _list.indices[i0 + i] - shift;
        for (size_t k = c0; k < c1; ++k)
            _list.commands[k].firstIndex -= static_cast<uint32_t>(i0 - atIndex);
        _syncVertex = at + vn;
        _syncIndex = atIndex + in;
        // With equal sizes the next element's old place is untouched, so only the scratch copy at
        // the end is dropped and sync goes on.
        if (out.valid && vn == oldSize && in == oldIndices) {
            _list.vertices.resize(v0); // the old list after it is still in place
            _list.indices.resize(i0);
        } else {
            // A different size displaces everything after it, so the old remainder is cut and
            // later elements are appended.
            _inSync = false;
            _list.vertices.resize(_syncVertex);
            _list.indices.resize(_syncIndex);
        }
        // From here on these name the final place, which is what the kept copy is read from.
        v0 = at;
        i0 = atIndex;
    }
    out.listVertex = v0;
    out.listIndex = i0;
    out.build = _build;
    // The stale key and geometry may stay, as nothing reads them while `valid` is false.
    if (!out.valid) return;
    out.key = key;
    out.atlasGeneration = atlasGeneration;
    out.matrix = e.matrix;
    out.local = e.local;
    out.color = c;
    out.texture = _list.commands.back().texture;
    out.atlas = out.texture == b.atlas();
    out.atlasWidth = atlasTexture.width;
    out.atlasHeight = atlasTexture.height;
    // Grown geometrically, as a graphic whose geometry grows a little every frame (a fill) would
    // otherwise reallocate its kept copy every frame; a graphic built once keeps its exact size.
    if (out.vertices.capacity() < vn && !out.vertices.empty())
        out.vertices.reserve(std::max(vn, out.vertices.capacity() * 2));
    if (out.indices.capacity() < in && !out.indices.empty())
        out.indices.reserve(std::max(in, out.indices.capacity() * 2));
    out.vertices.assign(_list.vertices.begin() + std::ptrdiff_t(v0),
                        _list.vertices.begin() + std::ptrdiff_t(v0 + vn));
    out.indices.resize(in);
    // Kept relative to the graphic's first vertex, so the copy can be appended anywhere: with v0 =
    // 120, index 122 is kept as 2.
    for (size_t i = 0; i < in; ++i)
        out.indices[i] = _list.indices[i0 + i] - static_cast<uint32_t>(v0);
}

// Populates every graphic afresh, without the kept outputs, which belong to the screen's list. The
// root matrix is only the scale: at 2 pixels per unit, a point 10 units from the pivot lands at
// 20.
void UISystem::BuildWorldCanvas(Canvas& canvas, DrawList& out, float pixelsPerUnit) {
    out.Clear();
    // Written as a negation so that NaN is refused as well; `out` is already empty by then.
    if (!canvas.isActiveAndEnabled() || !(pixelsPerUnit > 0)) return;
    // Laid out after the screen's elements and dropped again, so casts never see it.
    size_t first = _elements.size();
    canvas.UpdateRoot();
    Visit(canvas.rectTransform(), -1, Affine2::Scale({pixelsPerUnit, pixelsPerUnit}), Inherited{});
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    DrawBuilder b(out, atlas.texture(), atlas.whiteTexel());
    for (size_t i = first; i < _elements.size(); ++i) {
        const Element& e = _elements[i];
        if ((!e.graphic && !e.shine) || e.alpha <= 0.001f) continue;
        b.matrix = e.matrix;
        b.pixelsPerUnit = std::sqrt(std::fabs(e.matrix.Determinant()));
        if (b.pixelsPerUnit <= 1e-6f) continue;
        if (Graphic* g = e.graphic) {
            Color c{g->color.r * g->tint.r, g->color.g * g->tint.g, g->color.b * g->tint.b,
                    g->color.a * g->tint.a * e.alpha};
            if (c.a > 0.001f) g->Populate(b, e.local, c);
        }
        if (e.shine) e.shine->Populate(b, e.local, e.alpha);
    }
    b.Finish();
    _elements.resize(first);
}

bool UISystem::CastLaidOut(Vector2 p, RaycastResult& top, std::vector<RaycastResult>* all) const {
    bool found = false;
    // Children follow their parents and higher canvases follow lower ones, so the first hit from
    // the end is the topmost.
    for (int i = static_cast<int>(_elements.size()) - 1; i >= 0; --i) {
        const Element& e = _elements[static_cast<size_t>(i)];
        if (!e.raycast || !e.graphic || !e.graphic->raycastTarget) continue;
        Affine2 inv;
        // A matrix without an inverse, such as one with zero scale, covers no area and cannot be
        // hit.
        if (!e.matrix.Invert(inv)) continue;
        if (!e.graphic->HitTest(inv.Apply(p), e.local)) continue;
        RaycastResult r;
        r.graphic = e.graphic;
        r.rect = e.rect;
        // Starts at the hit element itself and climbs, so a label inside a button hands the
        // pointer to the button. The nearest selectable wins even when it is not interactable;
        // with none, the handler stays null.
        for (int j = i; j >= 0; j = _elements[static_cast<size_t>(j)].parent)
            if (Selectable* s = _elements[static_cast<size_t>(j)].selectable) {
                r.handler = s;
                break;
            }
        if (!found) top = r;
        found = true;
        if (!all) break;
        all->push_back(r);
    }
    return found;
}

bool UISystem::Raycast(Vector2 p, RaycastResult& top, std::vector<RaycastResult>* all) {
    Layout();
    // `top` is reset here, but hits are appended to whatever `all` already holds.
    top = {};
    return CastLaidOut(p, top, all);
}

bool UISystem::IsPointerOverUIObject(Vector2 p) {
    RaycastResult r;
    return Raycast(p, r);
}

bool UISystem::IsPointerOverUIObject() { return IsPointerOverUIObject(_world.input().pointerPosition); }

bool IsPointerOverUIObject() { return World::Current().GetSubsystem<UISystem>().IsPointerOverUIObject(); }

// Relies on the layout OnFrameStart has just made. Down and up are tested separately, so a press
// and release within one frame still make a click.
void UISystem::DeliverPointer() {
    const InputState& in = _world.input();
    Vector2 pos = in.pointerPosition;
    PointerEvent ev{pos, _pressPosition};
    if (in.pointerDown) {
        RaycastResult hit;
        CastLaidOut(pos, hit, nullptr);
        _pressTarget = hit.handler;
        _pressPosition = pos;
        // `ev` was filled before the press position was updated and would otherwise carry the
        // previous one.
        ev.pressPosition = pos;
        if (Selectable* s = _pressTarget.get(); s && s->IsInteractable()) {
            s->_pressed = true;
            s->OnPointerDown(ev);
        }
    } else if (in.pointerHeld) {
        if (Selectable* s = _pressTarget.get()) {
            RaycastResult hit;
            CastLaidOut(pos, hit, nullptr);
            // The pressed look goes when the pointer slides off and returns when it comes back,
            // while drags keep going to the selectable first pressed.
            s->_pressed = hit.handler == s && s->IsInteractable();
            if (s->IsInteractable()) s->OnDrag(ev);
        }
    }
    if (in.pointerUp) {
        Ref<Selectable> target = _pressTarget;
        // Cleared before the callbacks run, so the press is already over for whatever they do.
        _pressTarget = nullptr;
        if (Selectable* s = target.get()) {
            s->_pressed = false;
            RaycastResult hit;
            CastLaidOut(pos, hit, nullptr);
            bool over = hit.handler == s;
            s->OnPointerUp(ev);
            // A click needs the release over the selectable that took the press. `target` is
            // tested again because OnPointerUp may have destroyed it.
            if (over && target && s->IsInteractable()) s->OnPointerClick(ev);
        }
    }
}

void UISystem::OnFrameStart() {
    const InputState& in = _world.input();
    if (_canvases.empty()) return;
    // Other frames skip the layout; a held pointer matters only while a press has a target.
    if (in.pointerDown || in.pointerUp || (in.pointerHeld && _pressTarget)) {
        Layout();
        DeliverPointer();
    }
}

void UISystem::OnTweens(float deltaTime, float unscaledDeltaTime) {
    ++_ticking;
    // Entries added by a Tick lie past this count and wait for the next call. Each entry is copied
    // out, since such an addition can reallocate the vector.
    size_t n = _animated.size();
    for (size_t i = 0; i < n; ++i) {
        AnimatedEntry e = _animated[i];
        if (e.anim) e.anim->Tick(deltaTime, unscaledDeltaTime);
    }
    // Only the outermost call sweeps, as erasing would shift the entries under an outer walk.
    if (--_ticking == 0 && _animatedHoles) {
        std::erase_if(_animated, [](const AnimatedEntry& e) { return e.anim == nullptr; });
        _animatedHoles = false;
    }
}

void UISystem::OnRender() {
    bool draw = _render.enabled && !_presenter;
    if (draw) {
        _device->Bind(&_render.device());
        // A screen may disable itself or others while drawing; walk a copy.
        std::vector<VideoScreen*> videos = _videos;
        // Looked up in the live list first, so a screen unregistered by an earlier Draw is not
        // touched.
        for (VideoScreen* v : videos)
            if (std::find(_videos.begin(), _videos.end(), v) != _videos.end()) v->Draw(*_device);
    }
    if (_canvases.empty()) {
        // Otherwise the presenter and drawList() would still see the last canvas's output.
        if (!_list.commands.empty() || !_list.vertices.empty()) _list.Clear();
        if (_presenter) _presenter(_list);
        return;
    }
    if (autoBuild || _presenter || draw) BuildDrawList();
    if (_presenter) {
        _presenter(_list);
    } else if (draw) {
        _device->Present(_list);
    }
}

} // namespace Engine::UI
