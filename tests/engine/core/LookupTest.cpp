#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace Engine;

namespace {

struct IFeature {
    virtual ~IFeature() = default;
    virtual int Value() const = 0;
};

class Feature : public Component, public IFeature {
    DR_COMPONENT(Feature)
public:
    int Value() const override { return value; }
    int value = 0;
};

class Holder : public Component {
    DR_COMPONENT(Holder)
public:
    Ref<Feature> feature;    // inside the template: remapped on clone
    Ref<GameObject> outside; // outside the template: kept
    Ref<Transform> childTransform;
    int counter = 0;
};

TEST(Lookup, HierarchyAndInterfaceLookupsHonourInactiveFlag) {
    TestWorld tw;
    auto* root = tw.Create("root");
    auto* mid = tw.Create("mid", &root->transform());
    auto* leaf = tw.Create("leaf", &mid->transform());
    leaf->AddComponent<Feature>()->value = 7;
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Feature>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<Feature>(true), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IFeature>(true)->Value(), 7);
    EXPECT_EQ(root->GetComponentsInChildren<IFeature>(true).size(), 1u);
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(true), &leaf->transform());
    EXPECT_EQ(tw.scene().FindObjectsOfType<Feature>().size(), 0u);
    EXPECT_EQ(tw.scene().FindObjectsOfType<Feature>(true).size(), 1u);
    EXPECT_EQ(root->transform().Find("mid/leaf"), &leaf->transform());
    EXPECT_EQ(tw.scene().Find("leaf"), nullptr) << "Find skips inactive objects";
    mid->SetActive(true);
    EXPECT_EQ(tw.scene().Find("leaf"), leaf);
}

TEST(Lookup, InstantiateClonesFieldsTreeAndRemapsInternalReferences) {
    TestWorld tw;
    auto* other = tw.Create("other");
    auto* tmpl = tw.Create("enemy");
    tmpl->SetTag("Enemy");
    tmpl->SetLayer(9);
    auto* child = tw.Create("part", &tmpl->transform());
    child->transform().SetLocalPosition({0, 2, 0});
    auto* f = child->AddComponent<Feature>();
    f->value = 3;
    auto* h = tmpl->AddComponent<Holder>();
    h->feature = f;
    h->outside = other;
    h->childTransform = &child->transform();
    h->counter = 5;

    GameObject* clone = tw.world().Instantiate(*tmpl, Vector3(10, 0, 0), Math::Identity);
    ASSERT_NE(clone, tmpl);
    EXPECT_EQ(clone->name(), "enemy");
    EXPECT_EQ(clone->tag(), "Enemy");
    EXPECT_EQ(clone->layer(), 9);
    auto* ch = clone->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->counter, 5);
    auto* clonedFeature = clone->GetComponentInChildren<Feature>();
    ASSERT_NE(clonedFeature, nullptr);
    EXPECT_NE(clonedFeature, f);
    EXPECT_EQ(ch->feature.get(), clonedFeature) << "internal reference points into the clone";
    EXPECT_EQ(ch->childTransform.get(), &clonedFeature->transform());
    EXPECT_EQ(ch->outside.get(), other) << "external reference is kept";
    EXPECT_EQ(clonedFeature->transform().position(), Vector3(10, 2, 0));
    EXPECT_TRUE(clonedFeature->awoken());
    // The template's own references are untouched.
    EXPECT_EQ(h->feature.get(), f);
}

TEST(Lookup, SceneMoveAndDontDestroyOnLoadKeepTheTree) {
    TestWorld tw;
    auto* keep = tw.Create("keep");
    tw.Create("kid", &keep->transform());
    Scene& first = tw.scene();
    tw.world().DontDestroyOnLoad(*keep);
    EXPECT_EQ(keep->scene(), &tw.world().DontDestroyOnLoadScene());
    EXPECT_EQ(keep->transform().GetChild(0)->gameObject().scene(), keep->scene());
    Scene& next = tw.world().CreateScene("next", 1);
    tw.world().SetActiveScene(next);
    tw.world().UnloadScene(first);
    EXPECT_EQ(keep->transform().childCount(), 1);
    EXPECT_EQ(tw.world().ActiveScene().name(), "next");
}

} // namespace
