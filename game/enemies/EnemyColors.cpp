/*
 * Picks a character's random colours once and fades its materials when it dies. EnemyColors
 * collects the DeadableRenderer, SkinRenderer and SliceableObjectVisual components below it in
 * Awake, so SetDeadVisuals has nothing to work on before that. The section colour chosen in Awake
 * is stored and used only if the death is a cut.
 */
#include "game/enemies/EnemyColors.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/render/Figure.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tween.h"

namespace Vantor {

using namespace Engine;

namespace {

// The tween holds the material weakly, so it does not keep it alive; once the material is gone,
// reads give white and writes do nothing.
void TweenColor(Renderer& r, const MaterialPtr& m, const Color& to, float seconds) {
    std::weak_ptr<Material> weak = m;
    Tween::To(
        &r,
        [weak] {
            auto p = weak.lock();
            return p ? p->color() : Color::White();
        },
        [weak](Color c) {
            if (auto p = weak.lock()) p->SetMainColor(c);
        },
        to, seconds);
}

} // namespace

namespace {

// A figure builds its body when it wakes, so a prefab cannot name it: a renderer left empty on the
// figure's own object means the figure's body.
SkinnedMeshRenderer* FigureBody(const Component& c) {
    auto* figure = c.GetComponent<Figure>();
    if (!figure) return nullptr;
    // Builds the figure early if it has not woken yet, so the body is there whichever component
    // wakes first.
    if (!figure->built()) figure->Build();
    return figure->body();
}

} // namespace

void DeadableRenderer::Awake() {
    if (!rend) rend = GetComponent<Renderer>();
    if (!rend) rend = FigureBody(*this);
}

void DeadableRenderer::SetDead(const Color& body, const Color& section, bool isSliced) {
    Renderer* r = rend.get();
    if (!r) return;
    const int count = r->materialCount();
    // With three materials after a cut, slot 2 takes the section colour even if it is listed,
    // while slots 0 and 1 go grey only if listed. Without a cut, slot 2 is treated like the
    // others.
    for (int i = 0; i < count; ++i) {
        // The slicer appends the cut surface after the renderer's own materials.
        if (i == count - 1 && isSliced) {
            if (MaterialPtr m = r->MaterialAt(i)) TweenColor(*r, m, section, 0.25f);
            return;
        }
        if (std::find(deadableIndices.begin(), deadableIndices.end(), i) == deadableIndices.end()) continue;
        if (MaterialPtr m = r->MaterialAt(i)) {
            TweenColor(*r, m, body, 0.25f);
            // The texture goes at once while the colour takes a quarter of a second to fade.
            m->SetMainTexture(nullptr);
        }
    }
}

void SkinRenderer::Awake() {
    if (!skinnedMeshRenderer) skinnedMeshRenderer = GetComponent<SkinnedMeshRenderer>();
    if (!skinnedMeshRenderer) skinnedMeshRenderer = FigureBody(*this);
}

void SkinRenderer::SetColor(const Color& color) {
    SkinnedMeshRenderer* r = skinnedMeshRenderer.get();
    if (!r) return;
    if (MaterialPtr m = r->MaterialAt(skinMatIndex)) m->SetColor("_Color", color);
}

void EnemyColors::Awake() {
    // Both lists are emptied before filling, so entries carried over by a copy are not kept beside
    // the new ones.
    _renderers.clear();
    for (auto* d : GetComponentsInChildren<DeadableRenderer>(false))
        _renderers.emplace_back(d);
    _skinRenderer = GetComponentInChildren<SkinRenderer>(true);
    _sliceableRenderers.clear();
    for (auto* v : GetComponentsInChildren<SliceableObjectVisual>(true)) {
        _sliceableRenderers.emplace_back(v);
        v->Init(deadSectionColors);
    }
    // A cut piece is a copy of a living character: it keeps the colours already chosen.
    if (_chosen) return;
    _chosen = true;
    // With no section colours authored, the red set in the header stays.
    if (!deadSectionColors.empty())
        _deadSectionColor = deadSectionColors[Random::Range(0, static_cast<int>(deadSectionColors.size()))];
    if (randomSkin && !skinColors.empty())
        if (SkinRenderer* skin = _skinRenderer.get())
            skin->SetColor(skinColors[Random::Range(0, static_cast<int>(skinColors.size()))]);
}

void EnemyColors::SetDeadVisuals(bool sliced) {
    for (auto& d : _renderers)
        if (d) d->SetDead(deadBodyColor, _deadSectionColor, sliced);
    // The cut visuals are coloured only after a slice; a knock-over has no cut surface.
    if (sliced)
        for (auto& v : _sliceableRenderers)
            if (v) v->SetColor();
}

} // namespace Vantor
