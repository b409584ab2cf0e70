/*
 * Registers with the UI system while enabled and, on each Draw, hands the player's current frame
 * to the presenter under this screen's own key, or releases that key's picture when there is
 * nothing to show. Copies take a fresh key, so two screens never share a picture.
 */
#include "engine/ui/VideoScreen.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/DevicePresenter.h"
#include "engine/ui/UISystem.h"

namespace Engine::UI {
namespace {
uint64_t g_nextKey = 1;
}

REGISTER_COMPONENT(VideoScreen) {
    fields.Add("player", &VideoScreen::player).Add("barColor", &VideoScreen::barColor);
}

VideoScreen::VideoScreen() : _key(g_nextKey++) {}
VideoScreen::VideoScreen(const VideoScreen& o)
    : Component(), player(o.player), barColor(o.barColor), _key(g_nextKey++) {}

VideoPlayer* VideoScreen::source() const {
    if (VideoPlayer* p = player.get()) return p;
    return gameObject().GetComponent<VideoPlayer>();
}

bool VideoScreen::showing() const {
    const VideoPlayer* p = source();
    if (!p || !p->isStarted()) return false;
    const VideoFrame& f = p->CurrentFrame();
    // Guards the presenter against a short buffer: a 2 x 2 frame needs 16 bytes.
    return f.width > 0 && f.height > 0 && f.rgba.size() >= size_t(f.width) * size_t(f.height) * 4;
}

void VideoScreen::OnEnable() { world().GetSubsystem<UISystem>().RegisterVideo(this); }
void VideoScreen::OnDisable() { world().GetSubsystem<UISystem>().UnregisterVideo(this); }

void VideoScreen::Draw(DevicePresenter& presenter) {
    if (!showing()) {
        presenter.ReleasePicture(_key);
        return;
    }
    const VideoFrame& f = source()->CurrentFrame();
    presenter.DrawPicture(_key, f.width, f.height, f.rgba.data(), f.version, barColor);
}

} // namespace Engine::UI
