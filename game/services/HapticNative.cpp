/*
 * Each request kind maps to one fixed profile, and Play either drops it during the cooldown or
 * passes it to the platform's Vibrate and starts the cooldown. The back ends differ in how they
 * vibrate: the desktop one finds an SDL controller lazily and records what it played, while the
 * Android one calls a Java object over JNI. The Java class and object are shared by the whole
 * process, whereas the cooldown belongs to each back end object.
 */
#include "game/services/HapticNative.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/World.h"

namespace Quillon::Native {

CooldownHapticNative::CooldownHapticNative(int32_t cooldownTime, const HapticProfiles& p)
    : _notificationHaptics{{HapticNotificationType::Success, p.successNotification},
                           {HapticNotificationType::Warning, p.warningNotification},
                           {HapticNotificationType::Error, p.errorNotification}},
      _impactHaptics{{HapticImpactType::Light, p.lightImpact},
                     {HapticImpactType::Medium, p.mediumImpact},
                     {HapticImpactType::Heavy, p.heavyImpact}},
      _select(p.select), _cooldownTime(cooldownTime) {}

// The timer's callback captures this, so the pending timer is cancelled here; the callback also
// holds a weak pointer that expires with the object.
CooldownHapticNative::~CooldownHapticNative() {
    *_alive = false;
    _cooldown.Cancel();
}

void CooldownHapticNative::HapticNotification(HapticNotificationType type) {
    // The constructor fills both maps with the named enumerators, so at() throws std::out_of_range
    // for a number cast to the enum from outside that range.
    Play(_notificationHaptics.at(type));
}
void CooldownHapticNative::HapticImpact(HapticImpactType type) { Play(_impactHaptics.at(type)); }

void CooldownHapticNative::Play(const HapticProfile& profile) {
    // A request during the cooldown is lost, not postponed, whichever kind started the cooldown.
    if (_onCooldown) return;
    Vibrate(profile);
    _onCooldown = true;
    // Without a running world there is no clock to end the cooldown: stay idle instead of mute.
    if (!Engine::World::CurrentOrNull()) {
        _onCooldown = false;
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    // The wait covers the vibration as well as the pause after it: a light impact of 20 ms with a
    // 45 ms cooldown gives (45 + 20) / 1000 = 0.065 s.
    _cooldown = Engine::Timer::Once(float(_cooldownTime + profile.length) / 1000.0f, [this, alive] {
        if (alive.lock()) _onCooldown = false;
    });
}

HapticDesktop::HapticDesktop(int32_t cooldownTime, const HapticProfiles& profiles)
    : CooldownHapticNative(cooldownTime, profiles) {}

// The controller has to be closed while its subsystem is still up. The subsystem is released only
// if Rumble started it, which leaves the window's own SDL use alone.
HapticDesktop::~HapticDesktop() {
    if (_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(_controller));
    if (_controllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Returns true only when SDL accepted the rumble; a missing window, subsystem or suitable
// controller gives false.
bool HapticDesktop::Rumble(const HapticProfile& profile) {
    // Only beside a window: a headless run or a test never brings SDL's device layer up.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    // Started on the first request that gets this far. After a failure the flag stays false, so
    // the next request tries again.
    if (!_controllerSubsystem) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        _controllerSubsystem = true;
    }
    auto* pad = static_cast<SDL_GameController*>(_controller);
    // An unplugged controller leaves an open handle behind. Closing it lets the search below pick
    // up a replacement.
    if (pad && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    if (!pad) {
        // The search stops at the first controller with rumble; those opened without it are closed
        // again at once.
        for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c))
                pad = c;
            else if (c)
                SDL_GameControllerClose(c);
        }
    }
    // Stored even when null, so a handle closed above is never used again.
    _controller = pad;
    if (!pad) return false;
    // Multiplying by 257 stretches 0..255 exactly over the 16-bit motor range: 255 becomes 65535
    // and 120 becomes 30840. The clamp keeps larger strengths from wrapping around.
    Uint16 motor = Uint16(std::clamp(profile.strength, 0, 255) * 257);
    return SDL_GameControllerRumble(pad, motor, motor, Uint32(std::max(0, profile.length))) == 0;
}

void HapticDesktop::Vibrate(const HapticProfile& profile) {
    bool rumbled = Rumble(profile);
    auto* world = Engine::World::CurrentOrNull();
    // Recorded whether or not a controller rumbled; without a world the time is 0.
    _played.push_back({profile, world ? world->time().realtime : 0.0, rumbled});
}

#ifdef __ANDROID__
} // namespace Quillon::Native

#include <jni.h>

namespace Quillon::Native {
namespace {

// The class and its "Instance" object, looked up once per process through the activity's class
// loader (FindClass from a native thread sees only the system classes).
struct JavaHaptics {
    // Both are global references, because local ones would end with the native call or thread that
    // made them.
    jclass cls = nullptr;
    jobject instance = nullptr;
};

// Takes the name with dots, as loadClass expects, and returns a local reference that the caller
// must promote to keep.
jclass LoadAppClass(JNIEnv* env, const char* dottedName) {
    jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getLoader = env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallObjectMethod(activity, getLoader);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring name = env->NewStringUTF(dottedName);
    auto cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(activity);
    return cls;
}

JavaHaptics& Haptics() {
    // The static initialiser runs once even if threads race here, and the references are held
    // until the process ends.
    static JavaHaptics h = [] {
        JavaHaptics out;
        auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        jclass cls = LoadAppClass(env, "com.quillon.quillonnative.HapticActivity");
        out.cls = static_cast<jclass>(env->NewGlobalRef(cls));
        jmethodID instance =
            env->GetStaticMethodID(out.cls, "Instance", "()Lcom/quillon/quillonnative/HapticActivity;");
        out.instance = env->NewGlobalRef(env->CallStaticObjectMethod(out.cls, instance));
        return out;
    }();
    return h;
}

} // namespace

HapticAndroid::HapticAndroid(int32_t cooldownTime, const HapticProfiles& profiles)
    : CooldownHapticNative(cooldownTime, profiles) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaHaptics& h = Haptics();
    jmethodID supported = env->GetMethodID(h.cls, "hapticSupported", "()Z");
    // Asked once and cached, so HapticSupported needs no JNI call.
    _hapticSupported = env->CallBooleanMethod(h.instance, supported);
}

void HapticAndroid::Vibrate(const HapticProfile& profile) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaHaptics& h = Haptics();
    // The signature takes two ints, length first and then strength, and returns nothing.
    jmethodID vibrate = env->GetMethodID(h.cls, "vibrate", "(II)V");
    env->CallVoidMethod(h.instance, vibrate, jint(profile.length), jint(profile.strength));
}
#endif

} // namespace Quillon::Native
