/*
 * Checks three parts of the game framework against a throwaway TestWorld. The locator hands back
 * one service per type and forgets it once the service dies. The single-instance guard remembers
 * object names and removes later copies. The installer puts a save system and a message broker
 * into a container and reads the haptics flag. The guard's names outlive a world, so its tests
 * clear them at both ends, while the locator tests count or search warnings and so begin with a
 * new TestWorld.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/content/ContentCache.h"
#include "engine/content/SceneManager.h"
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

// The id tells instances apart: 1 and 2 are given to registered probes, and the default 0 belongs
// to neither.
struct Probe {
    int id = 0;
};

TEST(ServiceLocator, KeepsTheFirstServiceOfATypeAndWarnsOnMissesAndRepeats) {
    ::Test::TestWorld tw; // a clean log
    ServiceLocator locator;
    auto first = std::make_shared<Probe>(Probe{1});
    auto second = std::make_shared<Probe>(Probe{2});
    // Starts non-null, so the null check after the failed lookup proves that the locator
    // overwrites the pointer on a miss.
    Probe* out = second.get();
    EXPECT_FALSE(locator.TryGetService(out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(Log::Contains("Service of type (anonymous namespace)::Probe not found!", LogLevel::Warning));

    locator.RegisterService(first);
    locator.RegisterService(second);
    // One warning from the miss above and one from the repeated registration. The first
    // registration must add none, or the count would be 3.
    EXPECT_EQ(Log::Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(
        Log::Contains("Service of type (anonymous namespace)::Probe already registered!", LogLevel::Warning));
    ASSERT_TRUE(locator.TryGetService(out));
    EXPECT_EQ(out->id, 1);
}

// A service that is gone answers as never registered, and its type is free for the next one.
TEST(ServiceLocator, AnswersNothingOnceTheServiceIsDestroyed) {
    ::Test::TestWorld tw;
    ServiceLocator locator;
    auto plain = std::make_shared<Probe>(Probe{1});
    locator.RegisterService(plain);
    auto* component = tw.CreateWith<OnlyOneInstanceOfThisGameobject>("Guarded");
    locator.RegisterService(component);

    // The locator must not keep a plain service alive: after this reset the lookup below has to
    // miss. The component goes the other way, destroyed by the world together with its object.
    plain.reset();
    tw.world().DestroyImmediate(&component->gameObject());
    // Gives probe a non-null start. guard keeps the address of the destroyed component, so it is
    // only handed over to be overwritten and is never dereferenced.
    Probe stale;
    Probe* probe = &stale;
    OnlyOneInstanceOfThisGameobject* guard = component;
    EXPECT_FALSE(locator.TryGetService(probe));
    EXPECT_EQ(probe, nullptr);
    EXPECT_FALSE(locator.TryGetService(guard));
    EXPECT_EQ(guard, nullptr);
    EXPECT_TRUE(Log::Contains("Service of type (anonymous namespace)::Probe not found!", LogLevel::Warning));

    auto next = std::make_shared<Probe>(Probe{2});
    locator.RegisterService(next);
    // Searches for the shared tail of the message, so a repeat warning for either type would fail
    // the test.
    EXPECT_FALSE(Log::Contains("already registered!", LogLevel::Warning));
    ASSERT_TRUE(locator.TryGetService(probe));
    EXPECT_EQ(probe->id, 2);
}

TEST(ServiceLocator, IndestructibleListHoldsEachObjectOnce) {
    ::Test::TestWorld tw;
    ServiceLocator locator;
    auto* a = tw.Create("a");
    locator.AddToIndestructible(a);
    locator.AddToIndestructible(a);
    EXPECT_EQ(locator.IndestructibleCount(), 1u);
    // One removal is enough after two adds, so the list keeps no count of how often an object was
    // added.
    locator.RemoveFromNonDestroyable(a);
    EXPECT_EQ(locator.IndestructibleCount(), 0u);
}

TEST(OnlyOneInstance, TheFirstObjectOfANameSurvivesEveryLaterLoad) {
    // A name left over from an earlier test would make even the first copy here count as a
    // duplicate.
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
    ::Test::TestWorld tw;
    // Each call makes its own scene (Main1, Main2, Main3) with an object of the same name. It
    // returns a Ref because that turns false when the object is destroyed, which a raw pointer
    // cannot show.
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

    // No object called Managers is left after this, yet the third load still loses its copy: the
    // guard goes by remembered names, not by living objects.
    tw.world().DestroyImmediate(first.get());
    auto third = load(3);
    tw.Step();
    EXPECT_FALSE(third) << "the name stays taken after the first is gone";
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
}

// The guard as a level designer uses it: named in a scene file, and that scene loaded twice.
TEST(OnlyOneInstance, IsNamedInASceneFileAndKeepsOneCopyOverTwoLoads) {
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
    ::Test::TempDir content;
    // The scene is found through build.json, so both files must exist and the content root must be
    // set before the first load.
    std::filesystem::create_directories(content.File("scenes"));
    std::ofstream(content.File("build.json")) << R"({"scenes": ["scenes/Main.json"]})";
    std::ofstream(content.File("scenes/Main.json"))
        << R"({"objects": [{"name": "Managers", "components": [{"type": "OnlyOneInstanceOfThisGameobject"}]}]})";
    ::Test::TestWorld tw;
    tw.world().GetSubsystem<Engine::ContentCache>().SetRoot(content.path());
    auto& scenes = tw.world().GetSubsystem<Engine::SceneManager>();
    // Additive mode leaves the first scene in place, so both scenes can be searched after the
    // second load.
    Engine::Scene* first = scenes.LoadScene("Main", Engine::LoadSceneMode::Additive);
    ASSERT_NE(first, nullptr) << scenes.lastError().Message();
    Engine::Scene* second = scenes.LoadScene("Main", Engine::LoadSceneMode::Additive);
    ASSERT_NE(second, nullptr) << scenes.lastError().Message();
    tw.Step();
    EXPECT_NE(first->FindObjectOfType<OnlyOneInstanceOfThisGameobject>(), nullptr);
    EXPECT_EQ(second->FindObjectOfType<OnlyOneInstanceOfThisGameobject>(), nullptr)
        << "the second load's copy is destroyed";
    OnlyOneInstanceOfThisGameobject::Debug_ClearSavedInstances();
}

TEST(GameNameInstaller, BindsTheSaveFileAndReadsHapticsOnceAtStart) {
    ::Test::TestWorld tw;
    ::Test::TempDir data;
    Engine::DataFolder::Set(data.path());
    {
        // The scope ends the first container and installer before the folder is examined, as if
        // the game had been closed.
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
    // Stands for the next start. The false written above comes back through the save file during
    // InstallBindings, where a fresh folder gave true.
    Engine::Container next;
    Quillon::GameName::GameInstaller again;
    again.InstallBindings(next);
    EXPECT_FALSE(again.hapticEnabled());
}

} // namespace
