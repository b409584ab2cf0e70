/*
 * Lets a test describe an animation in a few lines of JSON and see its effect as a bone position.
 * A test writes clips and then a controller into the content folder, loads them through the
 * world's content cache, steps the world in frames of 0.02 s and reads the bones. Clips have to be
 * written before the controller that names them is loaded, because loading a controller loads its
 * clips too.
 */
#pragma once
// A world whose content folder is a temporary directory, a small rig (Root > Bone > Tip, and Root >
// Other) and writers for the clip and controller files the tests need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/ContentCache.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace AnimTest {

using namespace Engine;

class AnimFixture : public ::testing::Test {
protected:
    AnimFixture() {
        tw.world().GetSubsystem<ContentCache>().SetRoot(dir.path());
        root = tw.Create("Root");
        bone = tw.Create("Bone", &root->transform());
        tip = tw.Create("Tip", &bone->transform());
        other = tw.Create("Other", &root->transform());
        // A rest position other than zero lets a test tell a curve that offsets the rest pose from
        // one that replaces it.
        tip->transform().SetLocalPosition({0, 1, 0});
    }

    // Creates missing parent folders and replaces a file of the same name.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path full = std::filesystem::path(dir.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

    // A clip holding Bone (and Other, when asked) at local x = `x` for `length` seconds.
    void HoldClip(const std::string& name, float x, float length = 1, bool loop = true,
                  bool alsoOther = false, const std::string& events = "[]") {
        // A single key at time 0 holds the value for the whole clip, so a bone seen at another x
        // is being blended. The doubled braces are fmt's escapes for single ones.
        auto track = [&](const char* path) {
            return fmt::format(R"({{"path": "{}", "position": {{"keys": [{{"t": 0, "v": [{}, 0, 0]}}]}}}})",
                               path, x);
        };
        std::string tracks = track("Bone");
        if (alsoOther) tracks += ", " + track("Other");
        Write("anim/" + name + ".json",
              fmt::format(R"({{"length": {}, "loop": {}, "tracks": [{}], "events": {}}})", length,
                          loop ? "true" : "false", tracks, events));
    }

    // Takes the name without folder or extension. A failed load is reported as a test failure and
    // returns null.
    std::shared_ptr<const AnimationClip> Clip(const std::string& name) {
        ContentError error;
        auto c = Anim::LoadClip(tw.world(), "anim/" + name, &error);
        EXPECT_TRUE(c) << error.Message();
        return c;
    }

    // The controller's path is fixed, and some tests look for it in logged messages. The clips it
    // names must already be on disk.
    Animator* AddAnimator(const std::string& controllerJson) {
        Write("anim/controller.json", controllerJson);
        ContentError error;
        auto c = Anim::LoadController(tw.world(), "anim/controller", &error);
        EXPECT_TRUE(c) << error.Message();
        auto* a = root->AddComponent<Animator>();
        a->SetController(c);
        return a;
    }

    float BoneX() const { return bone->transform().localPosition().x; }
    float OtherX() const { return other->transform().localPosition().x; }

    ::Test::TestWorld tw{0.02f};
    ::Test::TempDir dir;
    // These point into the world held by `tw`, and the fixture never deletes them.
    GameObject* root = nullptr;
    GameObject* bone = nullptr;
    GameObject* tip = nullptr;
    GameObject* other = nullptr;
};

} // namespace AnimTest
