#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/MessageBroker.h"
#include "engine/di/Container.h"
#include "engine/platform/DataFolder.h"
#include "game/framework/GameNameInstaller.h"
#include "game/framework/OnlyOneInstanceOfThisGameobject.h"
#include "game/framework/ServiceLocator.h"
#include "support/TestWorld.h"

namespace {

using Engine::Log;
using Engine::LogLevel;
using Quillon::Lite::OnlyOneInstanceOfThisGameobject;
using Quillon::Lite::ServiceLocator;

struct Probe {
    int id = 0;
};

TEST(ServiceLocator, KeepsTheFirstServiceOfATypeAndWarnsOnMissesAndRepeats) {
    ::Test::TestWorld tw; // a clean log
    ServiceLocator locator;
    Probe first{1}, second{2};
    Probe* out = &second;
    EXPECT_FALSE(locator.TryGetService(out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Log::Contains("Service of type (anonymous namespace)::Probe not found!", LogLevel::Warning));

    locator.RegisterService(&first);
    locator.RegisterService(&second);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(
        Log::Contains("Service of type (anonymous namespace)::Probe already registered!", LogLevel::Warning));
    ASSERT_TRUE(locator.TryGetService(out));
    EXPECT_EQ(out->id, 1);
}

TEST(ServiceLocator, IndestructibleListHoldsEachObjectOnce) {
    ::Test::TestWorld tw;
    ServiceLocator locator;
    auto* a = tw.Create("a");
    locator.AddToIndestructible(a);
    locator.AddToIndestructible(a);
    EXPECT_EQ(locator.IndestructibleCount(), 1u);
    locator.RemoveFromNonDestroyable(a);
    EXPECT_EQ(locator.IndestructibleCount(), 0u);
}

TEST(OnlyOneInstance, TheFirstObjectOfANameSurvivesEveryLaterLoad) {
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
    ::Test::TestWorld tw;
    auto load = [&](int n) {
        auto& scene = tw.world().CreateScene("Main" + std::to_string(n));
        auto* go = scene.CreateGameObject("Managers");
        go->AddComponent<OnlyOneInstanceOfThisGameobject>();
        return Engine::Ref<Engine::GameObject>(go);
    };
    auto first = load(1);
    tw.world().DontDestroyOnLoad(*first);
    auto second = load(2);
    tw.Step();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "the second load's copy is destroyed";

    tw.world().DestroyImmediate(first.get());
    auto third = load(3);
    tw.Step();
    EXPECT_FALSE(third) << "the name stays taken after the first is gone";
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
}

TEST(GameNameInstaller, BindsTheSaveFileAndReadsHapticsOnceAtStart) {
    ::Test::TestWorld tw;
    ::Test::TempDir data;
    Engine::DataFolder::Set(data.path());
    {
        Engine::Container global;
        Quillon::GameName::GameInstaller installer;
        installer.InstallBindings(global);
        EXPECT_TRUE(installer.hapticEnabled()) << "fresh install";
        auto* save = global.Resolve<Quillon::Lite::ISaveSystem>();
        ASSERT_EQ(save, installer.saveSystem());
        EXPECT_EQ(global.Resolve<Engine::IMessageBroker>(), &Engine::MessageBroker::Default());
        save->SetValue("HAPTICS_ON", false);
        EXPECT_TRUE(installer.hapticEnabled()) << "read once, at start";
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data.path()) / "SaveData"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.path()) / "SaveData_hash"))
        << "no digest";
    Engine::Container next;
    Quillon::GameName::GameInstaller again;
    again.InstallBindings(next);
    EXPECT_FALSE(again.hapticEnabled());
}

} // namespace
