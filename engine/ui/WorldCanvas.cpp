/*
 * Places a canvas's flat draw list in the world and submits it to the render queue. For each call,
 * Collect rebuilds the list if the frame count has moved, works out the world axes of the canvas
 * plane for the queue's view, then adds one draw per command that has indices. RenderTextureFor
 * supplies the textures from a static table of mirrors keyed by texture id, which has no lock, so
 * calls must not overlap across threads.
 */
#include "engine/ui/WorldCanvas.h"

#include <algorithm>
#include <unordered_map>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderQueue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {

REGISTER_COMPONENT(CanvasRenderer) {}

namespace {
// One material serves each CanvasRenderer, so a change made to it shows on all world canvases.
MaterialPtr WorldUiMaterial() {
    // Seen from behind a fixed canvas still shows (mirrored), as a sign in the world would.
    static MaterialPtr m = [] {
        auto mat = Material::Create("Sprite", "World UI");
        mat->doubleSided = true;
        return mat;
    }();
    return m;
}

// The source is held weakly, so the table does not keep an interface texture alive.
struct Mirror {
    std::weak_ptr<const Texture> source;
    TexturePtr texture;
    uint64_t version = 0;
};
} // namespace

TexturePtr RenderTextureFor(const std::shared_ptr<const Texture>& ui) {
    static std::unordered_map<uint64_t, Mirror> mirrors;
    if (!ui) return nullptr;
    // Forget the mirrors of textures nobody holds any more, now and then.
    if (mirrors.size() > 64) std::erase_if(mirrors, [](const auto& e) { return e.second.source.expired(); });
    // A new id inserts an empty Mirror. An expired source locks to null, which differs from ui, so
    // a reused id starts over as well.
    Mirror& m = mirrors[ui->id];
    if (!m.texture || m.source.lock() != ui) {
        m = Mirror{};
        m.source = ui;
        m.texture = std::make_shared<Engine::Texture>();
        m.texture->name = "UI texture";
    }
    if (m.version != ui->version) {
        // Both keep the bottom row first; Alpha8 and R8 both read as white with coverage in alpha.
        auto& t = *m.texture;
        t.width = ui->width;
        t.height = ui->height;
        t.format =
            ui->format == TextureFormat::Alpha8 ? Engine::TextureFormat::R8 : Engine::TextureFormat::RGBA8;
        t.pixels = ui->Pixels();
        ui->ReleasePixels(); // the mirror holds them now
        t.MarkChanged();
        m.version = ui->version;
    }
    return m.texture;
}

CanvasRenderer::CanvasRenderer() { SetSharedMaterial(WorldUiMaterial()); }
// Copies only the Renderer part: a clone has no list yet and builds its own at its first Collect.
CanvasRenderer::CanvasRenderer(const CanvasRenderer& o) : Renderer(o) {}

void CanvasRenderer::Collect(RenderQueue& queue) {
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isWorldSpace() || !canvas->isActiveAndEnabled() || _materials.empty() ||
        !_materials[0])
        return;
    // The lower bound also keeps the divisions by ppu below away from zero.
    float ppu = std::clamp(canvas->pixelsPerUnit, 0.01f, 64.0f);
    // One build a frame serves every camera.
    if (_builtFrame != Time::frameCount()) {
        world().GetSubsystem<UISystem>().BuildWorldCanvas(*canvas, _list, ppu);
        _builtFrame = Time::frameCount();
    }
    if (_list.commands.empty()) return;

    const CameraView& v = queue.view();
    const Transform& t = transform();
    Vector3 origin = t.position(), right, up;
    if (canvas->faceCamera) {
        Vector3 s = t.lossyScale();
        right = v.right * s.x;
        up = v.up * s.y;
    } else {
        // The first two matrix columns are the object's x and y axes with rotation and scale
        // included.
        const Matrix4& m = t.localToWorldMatrix();
        right = Vector3(m[0]);
        up = Vector3(m[1]);
    }
    // From here on the axes measure one canvas pixel: scale 2 at 50 pixels per unit gives 0.04
    // world units.
    right /= ppu;
    up /= ppu;
    float depth = glm::dot(origin - v.state.position, v.forward);
    // Sized before the loop because the queue receives pointers into _blocks, which a later resize
    // could move.
    _blocks.resize(_list.commands.size());
    for (size_t c = 0; c < _list.commands.size(); ++c) {
        const DrawCommand& cmd = _list.commands[c];
        if (cmd.indexCount == 0) continue;
        // Finds the span of vertices the command uses, so only that span is copied. Indices 8, 9,
        // 10, 10, 11, 8 give lo 8 and hi 11: four vertices are reserved and the indices become 0,
        // 1, 2, 2, 3, 0.
        uint32_t lo = UINT32_MAX, hi = 0;
        for (uint32_t i = 0; i < cmd.indexCount; ++i) {
            uint32_t k = _list.indices[cmd.firstIndex + i];
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        }
        auto span = queue.Reserve(hi - lo + 1, cmd.indexCount);
        for (uint32_t k = lo; k <= hi; ++k) {
            const Vertex& src = _list.vertices[k];
            span.vertices[k - lo] = {origin + right * src.position.x + up * src.position.y, src.uv,
                                     Color(src.r / 255.0f, src.g / 255.0f, src.b / 255.0f, src.a / 255.0f)};
        }
        for (uint32_t i = 0; i < cmd.indexCount; ++i)
            span.indices[i] = _list.indices[cmd.firstIndex + i] - lo;
        PropertyBlock& block = _blocks[c];
        if (const PropertyBlock* wide = WideBlock()) block = *wide;
        block.SetTexture("_MainTex", RenderTextureFor(cmd.texture));
        // Later commands draw over earlier ones at the same depth: nudge them towards the camera.
        queue.AddDynamic(_materials[0].get(), &block, depth - float(c) * 1e-4f);
    }
}

} // namespace Engine::UI
