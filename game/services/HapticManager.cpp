/*
 * Sends haptic notifications and impacts to a platform backend, picked at build time unless the
 * caller hands one in. Engine requests enter through Request and are mapped to one of two typed
 * calls, and both stop at HapticOn before reaching the backend. Apart from that, ScreenManager
 * creates a screen object on Android, which sets up its Java counterpart over JNI.
 */
#include "game/services/HapticManager.h"

#ifdef __ANDROID__
#include <SDL.h>
#include <jni.h>
#endif

namespace Quillon::Native {

namespace {
constexpr int32_t kCooldownMs = 45;

std::unique_ptr<IHapticNative> PlatformNative() {
#ifdef __ANDROID__
    return std::make_unique<HapticAndroid>(kCooldownMs);
#else
    return std::make_unique<HapticDesktop>(kCooldownMs);
#endif
}
} // namespace

// A null backend is replaced by the platform's own, so the methods below can use _hapticNative
// without a check.
HapticManager::HapticManager(bool hapticEnabled, std::unique_ptr<IHapticNative> hapticNative)
    : _hapticNative(hapticNative ? std::move(hapticNative) : PlatformNative()),
      _hapticEnabled(hapticEnabled) {}

HapticManager::~HapticManager() {
    // Withdraws only its own registration. Otherwise the engine would keep a pointer to a
    // destroyed manager, while clearing without the test could remove another manager's.
    if (Engine::Haptics::Sink() == this) Engine::Haptics::SetSink(nullptr);
}

void HapticManager::HapticNotification(HapticNotificationType feedbackType) {
    if (!HapticOn()) return;
    _hapticNative->HapticNotification(feedbackType);
}

void HapticManager::HapticImpact(HapticImpactType feedbackType) {
    if (!HapticOn()) return;
    _hapticNative->HapticImpact(feedbackType);
}

void HapticManager::Request(Engine::HapticRequest request) {
    using R = Engine::HapticRequest;
    // There is no default case: a request value added to the enum does nothing until it is mapped
    // here.
    switch (request) {
    case R::LightImpact:
        HapticImpact(HapticImpactType::Light);
        break;
    case R::MediumImpact:
        HapticImpact(HapticImpactType::Medium);
        break;
    case R::HeavyImpact:
        HapticImpact(HapticImpactType::Heavy);
        break;
    case R::Success:
        HapticNotification(HapticNotificationType::Success);
        break;
    case R::Warning:
        HapticNotification(HapticNotificationType::Warning);
        break;
    case R::Error:
        HapticNotification(HapticNotificationType::Error);
        break;
    }
}

#ifdef __ANDROID__
ScreenAndroid::ScreenAndroid() {
    // Once per process: the class and its singleton, kept for the life of the app.
    static jobject instance = [] {
        auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
        jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
        jclass activityClass = env->GetObjectClass(activity);
        // FindClass on a native thread may see only system classes, so the app's class is loaded
        // through the activity's own loader.
        jmethodID getLoader = env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        jobject loader = env->CallObjectMethod(activity, getLoader);
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        jmethodID loadClass =
            env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        // loadClass takes the name with dots, the method signature below takes it with slashes;
        // both must change together.
        jstring name = env->NewStringUTF("com.quillon.quillonnative.ScreenPropertiesActivity");
        auto cls = static_cast<jclass>(env->NewGlobalRef(env->CallObjectMethod(loader, loadClass, name)));
        jmethodID get =
            env->GetStaticMethodID(cls, "Instance", "()Lcom/quillon/quillonnative/ScreenPropertiesActivity;");
        // A global reference, because a local one would not stay valid for later use.
        return env->NewGlobalRef(env->CallStaticObjectMethod(cls, get));
    }();
    (void)instance;
}
#endif

ScreenManager::ScreenManager() {
#ifdef __ANDROID__
    _screenNative = std::make_unique<ScreenAndroid>();
#endif
}

} // namespace Quillon::Native
