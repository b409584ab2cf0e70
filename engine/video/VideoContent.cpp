// The video components scenes and prefabs may name, with their authored fields.
#include "engine/content/ComponentRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace Engine {

REGISTER_COMPONENT(VideoPlayer) {
    fields.Add("path", &VideoPlayer::path)
        .Add("playOnAwake", &VideoPlayer::playOnAwake)
        .Add("isLooping", &VideoPlayer::isLooping)
        .Add("playbackSpeed", &VideoPlayer::playbackSpeed);
}

} // namespace Engine
