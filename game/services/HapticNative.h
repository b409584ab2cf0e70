#pragma once
// The device side of haptics. A back end plays one fixed profile (length in milliseconds, strength
// passed through to the device, 255 the strongest) per kind of request, and shares one cooldown
// between impacts and notifications: after a played request every request is dropped until the
// vibration and `cooldownTime` ms after it have passed, so vibrations never queue up. The cooldown
// runs on a real-time one-shot timer, cleared on the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Timers.h"

namespace Quillon::Native {

enum class HapticImpactType : int32_t { Light = 0, Medium = 1, Heavy = 2 };
enum class HapticNotificationType : int32_t { Success = 0, Warning = 1, Error = 2 };

struct HapticProfile {
    int32_t length = 0;   // milliseconds
    int32_t strength = 0; // passed through to the device; 255 is the strongest
    bool operator==(const HapticProfile&) const = default;
};

struct HapticProfiles {
    HapticProfile successNotification{100, 120};
    HapticProfile warningNotification{120, 200};
    HapticProfile errorNotification{180, 220};
    HapticProfile lightImpact{20, 40};
    HapticProfile mediumImpact{40, 120};
    HapticProfile heavyImpact{80, 255};
    HapticProfile select{10, 5};
};

class IHapticNative {
public:
    virtual ~IHapticNative() = default;
    virtual bool HapticSupported() const = 0;
    virtual void HapticNotification(HapticNotificationType type) = 0;
    virtual void HapticImpact(HapticImpactType type) = 0;
};

// The profiles and the cooldown every back end shares; a back end only says how to vibrate.
class CooldownHapticNative : public IHapticNative {
public:
    explicit CooldownHapticNative(int32_t cooldownTime, const HapticProfiles& profiles = {});
    ~CooldownHapticNative() override;

    void HapticNotification(HapticNotificationType type) override;
    void HapticImpact(HapticImpactType type) override;

    bool onCooldown() const { return _onCooldown; }
    int32_t cooldownTime() const { return _cooldownTime; }
    const HapticProfile& select() const { return _select; }

protected:
    virtual void Vibrate(const HapticProfile& profile) = 0;

private:
    void Play(const HapticProfile& profile);

    std::map<HapticNotificationType, HapticProfile> _notificationHaptics;
    std::map<HapticImpactType, HapticProfile> _impactHaptics;
    HapticProfile _select;
    bool _onCooldown = false;
    int32_t _cooldownTime = 0;
    Engine::TimerHandle _cooldown;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Desktop: rumbles the first game controller that can, when the window's SDL is up and one is
// plugged in; every played request is also kept, so a machine with no controller shows what the
// phone would have done.
class HapticDesktop final : public CooldownHapticNative {
public:
    struct Played {
        HapticProfile profile;
        double realtime = 0;
        bool rumbled = false;
    };

    explicit HapticDesktop(int32_t cooldownTime, const HapticProfiles& profiles = {});
    ~HapticDesktop() override;

    bool HapticSupported() const override { return true; }
    const std::vector<Played>& played() const { return _played; }

protected:
    void Vibrate(const HapticProfile& profile) override;

private:
    bool Rumble(const HapticProfile& profile);

    std::vector<Played> _played;
    void* _controller = nullptr; // SDL_GameController
    bool _controllerSubsystem = false;
};

#ifdef __ANDROID__
// Android: the maker's Java class "com.quillon.quillonnative.HapticActivity" through the Java
// bridge; its "vibrate" starts one vibration and returns at once.
class HapticAndroid final : public CooldownHapticNative {
public:
    explicit HapticAndroid(int32_t cooldownTime, const HapticProfiles& profiles = {});
    bool HapticSupported() const override { return _hapticSupported; }

protected:
    void Vibrate(const HapticProfile& profile) override;

private:
    bool _hapticSupported = false;
};
#endif

} // namespace Quillon::Native
