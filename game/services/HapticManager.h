#pragma once
// The game-wide haptics service: keeps the player's on/off choice and forwards impact and
// notification requests to the device back end, only while the device supports haptics and the
// player has them on. It is also the engine's haptic sink, so feedback sequences authored in
// scenes vibrate through the same switch and cooldown.
#include <memory>

#include "engine/feedback/HapticSink.h"
#include "game/services/HapticNative.h"

namespace Quillon::Native {

class HapticManager final : public Engine::IHapticSink {
public:
    // Without a back end it makes the platform's own, with a 45 ms cooldown and the default profiles.
    explicit HapticManager(bool hapticEnabled, std::unique_ptr<IHapticNative> hapticNative = nullptr);
    ~HapticManager() override;

    bool HapticSupported() const { return _hapticNative && _hapticNative->HapticSupported(); }
    bool HapticEnabled() const { return _hapticEnabled; }
    bool HapticOn() const { return HapticSupported() && _hapticEnabled; }
    void ToggleHaptic() { _hapticEnabled = !_hapticEnabled; }

    void HapticNotification(HapticNotificationType feedbackType);
    void HapticImpact(HapticImpactType feedbackType);

    void Request(Engine::HapticRequest request) override;

    IHapticNative* native() const { return _hapticNative.get(); }

private:
    std::unique_ptr<IHapticNative> _hapticNative;
    bool _hapticEnabled = true;
};

// Brings the screen-properties Java class to life on Android; nothing else is asked of it.
class IScreenNative {
public:
    virtual ~IScreenNative() = default;
};

#ifdef __ANDROID__
class ScreenAndroid final : public IScreenNative {
public:
    ScreenAndroid();
};
#endif

class ScreenManager {
public:
    ScreenManager();
    IScreenNative* screenNative() const { return _screenNative.get(); }

private:
    std::unique_ptr<IScreenNative> _screenNative; // none off Android: there is no Java side
};

} // namespace Quillon::Native
