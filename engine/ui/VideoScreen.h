#pragma once
// Shows a video player's picture over the whole frame, letterboxed to keep the clip's aspect, while
// the player has started. It draws on top of the 3D scene and under every canvas (the UI system's
// device pass), so a splash can carry interface on top. The picture goes to the device only when
// the player's frame version moves; the device texture is freed when the screen is disabled.
//
// Authored fields: `player` (a VideoPlayer; left empty, the one on this object) and `barColor`,
// the colour of the bars around the picture (alpha 0 leaves the frame showing through).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/video/VideoPlayer.h"

namespace Engine::UI {

class DevicePresenter;

class VideoScreen final : public Component {
    DR_COMPONENT(VideoScreen)
public:
    VideoScreen();
    VideoScreen(const VideoScreen& other);

    Ref<VideoPlayer> player;
    Color barColor = Color::Black();

    // The player drawn: `player`, or this object's own when that is empty.
    VideoPlayer* source() const;
    // Whether a picture is on show this frame.
    bool showing() const;

    void OnEnable() override;
    void OnDisable() override;

    // Called by the UI system's device pass each drawn frame.
    void Draw(DevicePresenter& presenter);
    uint64_t key() const { return _key; }

private:
    uint64_t _key;
};

} // namespace Engine::UI
