/*
 * Covers finding components by class or interface, copying object trees, and handles that read
 * null when their target is destroyed. Most tests build a small tree, give each Feature a distinct
 * value to tell the instances apart, and then search, copy or destroy parts of it. Copies are
 * checked both ways: references inside the template must lead into the copy, while the template
 * itself stays as it was. The same rules are then checked through the container's parent binding
 * and the JSON reader.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/JsonRead.h"
#include "engine/di/Container.h"
#include "support/TestWorld.h"

using namespace Engine;

namespace {

// Has no tie to Component, so getting from a component to this interface takes a cast across the
// object's bases, which shifts the pointer.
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

// Carries one field for each kind of reference a copy has to deal with. What happens to a field
// depends on where its target lies, not on the field: a target inside the template is replaced by
// its copy, one outside is kept.
class Holder : public Component {
    DR_COMPONENT(Holder)
public:
    Ref<Feature> feature;    // inside the template: remapped on clone
    Ref<GameObject> outside; // outside the template: kept
    Ref<Transform> childTransform;
    Ref<IFeature> inside;  // an interface handle into the template
    Ref<IFeature> foreign; // an interface handle to an object outside it
    int counter = 0;
};

// Interfaces ahead of Component put the component base at an offset inside the object, so the
// conversions a lookup learns have offsets below and above zero.
struct IFirst {
    virtual ~IFirst() = default;
    // The two interfaces hold different numbers, so a pointer shifted to the wrong base shows up
    // as a wrong value.
    int first = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    int second = 2;
};
class InterfacesFirst : public IFirst, public ISecond, public Component {
    DR_COMPONENT(InterfacesFirst)
};
class Plain : public Component {
    DR_COMPONENT(Plain)
};
// No Clone of its own: a copy of it is a Plain, without the interface.
class PlainWithInterface : public Plain, public ISecond {};

// Takes dynamic_cast over the object's component list as the truth and holds three lookups to it:
// As on each component, AppendComponents for all matches in list order, and GetComponent for the
// first match or null.
template <typename T>
void ExpectLookupsAgreeWithDynamicCast(const GameObject& go) {
    std::vector<T*> expected;
    for (auto& c : go.components()) {
        T* t = dynamic_cast<T*>(c.get());
        EXPECT_EQ(c->template As<T>(), t) << go.name() << ": " << c->TypeName() << " as " << typeid(T).name();
        if (t) expected.push_back(t);
    }
    std::vector<T*> got;
    go.AppendComponents(got);
    EXPECT_EQ(got, expected) << go.name() << " as " << typeid(T).name();
    EXPECT_EQ(go.GetComponent<T>(), expected.empty() ? nullptr : expected.front())
        << go.name() << " as " << typeid(T).name();
}

TEST(Lookup, EveryLookupAnswersAsDynamicCastDoesOnOriginalsAndCopies) {
    TestWorld tw;
    // The first two objects hold the same types in opposite order, so the first match for an
    // interface or a class sits at a different place in each.
    auto* a = tw.Create("interfaces then plain");
    a->AddComponent<InterfacesFirst>();
    a->AddComponent<Plain>();
    auto* b = tw.Create("plain then interfaces");
    b->AddComponent<Plain>();
    b->AddComponent<InterfacesFirst>();
    b->AddComponent<Feature>();
    auto* c = tw.Create("derived without its own copy");
    c->AddComponent<PlainWithInterface>();
    std::vector<GameObject*> objects{a, b, c};
    // Loops over a separate list of the three originals, because pushing into objects while
    // walking it could invalidate the loop's iterators.
    for (GameObject* go : {a, b, c})
        objects.push_back(tw.world().Instantiate(*go));
    // The second round reads what the first one learned.
    for (int round = 0; round < 2; ++round) {
        for (GameObject* go : objects) {
            ExpectLookupsAgreeWithDynamicCast<IFirst>(*go);
            // The const form must find the same components as the plain one.
            ExpectLookupsAgreeWithDynamicCast<const ISecond>(*go);
            ExpectLookupsAgreeWithDynamicCast<IFeature>(*go);
            ExpectLookupsAgreeWithDynamicCast<Plain>(*go);
            ExpectLookupsAgreeWithDynamicCast<PlainWithInterface>(*go);
            ExpectLookupsAgreeWithDynamicCast<InterfacesFirst>(*go);
            ExpectLookupsAgreeWithDynamicCast<Transform>(*go);
            ExpectLookupsAgreeWithDynamicCast<Component>(*go);
            ExpectLookupsAgreeWithDynamicCast<Object>(*go);
        }
    }
    // The class has no copy of its own, so the original answers to ISecond and the copy does not.
    // The copy of c was pushed last and is therefore objects.back().
    EXPECT_NE(c->GetComponent<ISecond>(), nullptr);
    EXPECT_EQ(objects.back()->GetComponent<ISecond>(), nullptr) << "the copy is a Plain";
    // Reads through the converted pointers: any other number would mean that the lookup applied
    // the wrong offset.
    EXPECT_EQ(a->GetComponent<IFirst>()->first, 1);
    EXPECT_EQ(b->GetComponent<ISecond>()->second, 2);
}

TEST(Lookup, HierarchyAndInterfaceLookupsHonourInactiveFlag) {
    TestWorld tw;
    auto* root = tw.Create("root");
    auto* mid = tw.Create("mid", &root->transform());
    auto* leaf = tw.Create("leaf", &mid->transform());
    leaf->AddComponent<Feature>()->value = 7;
    // Leaf keeps its own active flag but becomes inactive through its parent, which is enough to
    // hide it from the default searches.
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Feature>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<Feature>(true), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IFeature>(true)->Value(), 7);
    EXPECT_EQ(root->GetComponentsInChildren<IFeature>(true).size(), 1u);
    // The search towards the parents starts at the object itself, so leaf finds its own transform
    // and not mid's.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(true), &leaf->transform());
    EXPECT_EQ(tw.scene().FindObjectsOfType<Feature>().size(), 0u);
    EXPECT_EQ(tw.scene().FindObjectsOfType<Feature>(true).size(), 1u);
    // A path lookup from a transform finds inactive objects, unlike the scene's Find below.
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

    // Places the copy's root at (10, 0, 0). The child keeps its local offset of (0, 2, 0), so its
    // world position comes out as (10, 2, 0).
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
    // The transform is checked through the cloned Feature's own object, so both references must
    // have landed on the same copied child.
    EXPECT_EQ(ch->childTransform.get(), &clonedFeature->transform());
    EXPECT_EQ(ch->outside.get(), other) << "external reference is kept";
    EXPECT_EQ(clonedFeature->transform().position(), Vector3(10, 2, 0));
    EXPECT_TRUE(clonedFeature->awoken());
    // The template's own references are untouched.
    EXPECT_EQ(h->feature.get(), f);
}

// A copy links its objects straight under each other and gives them handles from one block: its
// tree, its inactive branches and the independence of each object's handle must come out as if
// every object had been made one by one.
TEST(Lookup, ACopyKeepsItsShapeItsInactiveBranchesAndEachObjectsOwnHandle) {
    TestWorld tw;
    auto* tmpl = tw.Create("root");
    auto* a = tw.Create("a", &tmpl->transform());
    tw.Create("a1", &a->transform())->AddComponent<Feature>()->value = 1;
    auto* b = tw.Create("b", &tmpl->transform());
    tw.Create("b1", &b->transform())->AddComponent<Feature>()->value = 2;
    // The Feature on b1 woke when it was added, before this line. Its copy is still expected to be
    // asleep, so having woken is not carried over from the template.
    b->SetActive(false);
    // The destroy waits for the end of a frame and none is run, so this object is still a child of
    // the template while the copy is made and has to be skipped.
    Destroy(tw.Create("going", &tmpl->transform())); // on its way out: not copied

    GameObject* clone = tw.world().Instantiate(*tmpl);
    std::vector<std::string> names;
    clone->VisitTree(true, [&](const GameObject& go) {
        names.push_back(go.name() + (go.activeInHierarchy() ? "" : " (inactive)"));
        return true;
    });
    // Parents come before their children, in sibling order. b1 is listed as inactive because of b;
    // its own flag was not touched.
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "b (inactive)", "b1 (inactive)"}));
    auto roots = tw.scene().GetRootGameObjects();
    // The copy is listed as a root once, and the other of the two roots is the template.
    EXPECT_EQ(std::count(roots.begin(), roots.end(), clone), 1);
    EXPECT_EQ(roots.size(), 2u) << "the copy's children are not scene roots";
    Feature* awake = clone->transform().Find("a/a1")->gameObject().GetComponent<Feature>();
    Feature* asleep = clone->transform().Find("b/b1")->gameObject().GetComponent<Feature>();
    EXPECT_TRUE(awake->awoken());
    EXPECT_FALSE(asleep->awoken());
    EXPECT_EQ(asleep->transform().parent()->parent(), &clone->transform());
    // Wakes the branch late, with the copied value 2 in place.
    clone->transform().Find("b")->gameObject().SetActive(true);
    EXPECT_TRUE(asleep->awoken());
    EXPECT_EQ(asleep->value, 2);

    // Each object's handle is its own: one destroyed reads null, the rest and the template stay.
    Ref<GameObject> copyA = &clone->transform().Find("a")->gameObject();
    Ref<Feature> copyA1 = awake, copyB1 = asleep;
    Ref<GameObject> root = clone;
    // Takes effect at once, without a frame, and removes a1 along with a. The handle to b1 in the
    // other branch must not notice.
    tw.world().DestroyImmediate(copyA.get());
    EXPECT_EQ(copyA.get(), nullptr);
    EXPECT_EQ(copyA1.get(), nullptr);
    EXPECT_EQ(copyB1.get(), asleep);
    EXPECT_EQ(root.get(), clone);
    EXPECT_EQ(tmpl->transform().Find("a"), &a->transform());
    tw.world().DestroyImmediate(clone);
    EXPECT_EQ(copyB1.get(), nullptr);
}

TEST(Lookup, ACopyLeavingOutComponentsHasNoneOfThemAndItsReferencesToThemReadNull) {
    TestWorld tw;
    auto* tmpl = tw.Create("root");
    auto* holder = tmpl->AddComponent<Holder>();
    auto* child = tw.Create("child", &tmpl->transform());
    // Added before the one that is kept, so on the template's child GetComponent would find this
    // one first.
    auto* dropped = child->AddComponent<Feature>();
    auto* kept = child->AddComponent<Feature>();
    kept->value = 7;
    holder->feature = dropped;
    holder->inside = dropped;
    // Points inside the template this time, despite the field's name, so it is expected to lead to
    // the copy's component.
    holder->foreign = kept;

    const Component* leaveOut[] = {dropped};
    CloneRemap::Map copies;
    // The last argument pairs the components to leave out with a map that the call fills with each
    // template object and its copy.
    GameObject* copy = tw.world().Instantiate(*tmpl, nullptr, false, {leaveOut, &copies});
    auto* copyChild = &copy->transform().Find("child")->gameObject();
    ASSERT_EQ(copyChild->GetComponents<Feature>().size(), 1u);
    Feature* copyKept = copyChild->GetComponent<Feature>();
    EXPECT_EQ(copyKept->value, 7);
    auto* copyHolder = copy->GetComponent<Holder>();
    EXPECT_EQ(copyHolder->feature.get(), nullptr) << "no reference back into the template";
    EXPECT_EQ(copyHolder->inside.get(), nullptr);
    EXPECT_EQ(copyHolder->foreign.get(), copyKept);

    // The map answers for every template object: its copy, or null for the one left out.
    EXPECT_EQ(World::CopyOf(copies, tmpl), copy);
    EXPECT_EQ(World::CopyOf(copies, child), copyChild);
    EXPECT_EQ(World::CopyOf(copies, holder), copyHolder);
    EXPECT_EQ(World::CopyOf(copies, kept), copyKept);
    // Null stands for two things, a component left out and an object that is not part of the
    // template, so the answer alone does not tell which.
    EXPECT_EQ(World::CopyOf(copies, dropped), nullptr);
    EXPECT_EQ(World::CopyOf(copies, copy), nullptr) << "the copy itself is not in the template";
    EXPECT_EQ(tmpl->transform().Find("child")->gameObject().GetComponents<Feature>().size(), 2u);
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
    // The new scene becomes active before the first one is unloaded, so the world has an active
    // scene throughout.
    tw.world().SetActiveScene(next);
    tw.world().UnloadScene(first);
    EXPECT_EQ(keep->transform().childCount(), 1);
    EXPECT_EQ(tw.world().ActiveScene().name(), "next");
}

TEST(Lookup, FindObjectsOfTypeSearchesEveryLoadedSceneButNotTemplates) {
    TestWorld tw;
    World& w = tw.world();
    // The value marks where each Feature lives, so the lists below show both which scenes were
    // searched and in what order.
    auto add = [](GameObject* go, int v) { go->AddComponent<Feature>()->value = v; };
    add(tw.Create("in active scene"), 1);
    Scene& extra = w.CreateScene("extra", 2);
    add(extra.CreateGameObject("in additive scene"), 2);
    auto* hidden = extra.CreateGameObject("inactive");
    add(hidden, 3);
    hidden->SetActive(false);
    auto* kept = tw.Create("kept");
    add(kept, 4);
    w.DontDestroyOnLoad(*kept);
    Scene& templates = w.CreateScene("templates", -1);
    // Being marked as not loaded is what keeps this scene out of the searches; its Feature 5 must
    // not turn up even when inactive objects are included.
    templates.SetLoaded(false);
    add(templates.CreateGameObject("template"), 5);

    auto values = [](const std::vector<IFeature*>& found) {
        std::vector<int> v;
        for (auto* f : found)
            v.push_back(f->Value());
        return v;
    };
    // The results follow the scenes: 1 from the active scene, 2 from the extra one, 4 from the
    // DontDestroyOnLoad scene. The 3 is inactive and takes its place between them when asked for.
    EXPECT_EQ(values(w.FindObjectsOfType<IFeature>()), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(values(w.FindObjectsOfType<IFeature>(true)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(w.FindObjectOfType<Feature>()->value, 1);
    EXPECT_EQ(w.FindObjectOfType<Holder>(true), nullptr);

    // A kept list is refilled in place: no growth once it is big enough.
    std::vector<Feature*> list;
    // Room for eight against four results, so a refill has no need to allocate. The address is
    // kept to prove that at the end.
    list.reserve(8);
    Feature* const* storage = list.data();
    for (int i = 0; i < 3; ++i) {
        w.FindObjectsOfType(list, true);
        // Stays at 4 in each round, so the call replaces the contents; appending would give 8 on
        // the second.
        EXPECT_EQ(list.size(), 4u);
    }
    EXPECT_EQ(list.data(), storage);
}

// root(Feature 1) > mid(Feature 2, inactive) > leaf(Feature 3) > consumer
TEST(Lookup, ParentLookupsAndTheContainersInParentsBindingAgreeOnInactiveObjects) {
    TestWorld tw;
    auto* root = tw.Create("root");
    auto* mid = tw.Create("mid", &root->transform());
    auto* leaf = tw.Create("leaf", &mid->transform());
    // Carries no Feature itself, so the nearest one is on its parent leaf.
    auto* consumer = tw.Create("consumer", &leaf->transform())->AddComponent<Holder>();
    root->AddComponent<Feature>()->value = 1;
    mid->AddComponent<Feature>()->value = 2;
    leaf->AddComponent<Feature>()->value = 3;
    // Makes mid, leaf and the consumer inactive together, which leaves root as the one active
    // holder of a Feature.
    mid->SetActive(false);

    struct Case {
        bool includeInactive;
        int first;
        std::vector<int> all;
    };
    // With inactive objects the walk goes up from leaf and gives 3, 2, 1, nearest first. Without
    // them it passes over leaf and mid and finds root's 1, even though the consumer it starts from
    // is inactive too.
    for (const Case& c : {Case{true, 3, {3, 2, 1}}, Case{false, 1, {1}}}) {
        SCOPED_TRACE(c.includeInactive ? "inactive included" : "active only");
        std::vector<int> all;
        for (auto* f : consumer->GetComponentsInParent<IFeature>(c.includeInactive))
            all.push_back(f->Value());
        EXPECT_EQ(all, c.all);
        EXPECT_EQ(consumer->GetComponentInParent<Feature>(c.includeInactive)->value, c.first);

        Container container;
        container.Bind<Feature>().FromComponentInParents(c.includeInactive).AsTransient();
        // The object handed to Resolve is where the binding starts its walk up the tree.
        Feature* bound = container.Resolve<Feature>(consumer);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound, consumer->GetComponentInParent<Feature>(c.includeInactive));
    }
    // The binding's default is the inactive-included walk.
    Container container;
    container.Bind<Feature>().FromComponentInParents().AsTransient();
    EXPECT_EQ(container.Resolve<Feature>(consumer)->value, 3);
    // No match gives an empty list.
    EXPECT_TRUE(root->GetComponentsInParent<Holder>(true).empty());
}

TEST(Lookup, AnInterfaceHandleReadsNullOnceItsComponentOrObjectIsDestroyed) {
    TestWorld tw;
    auto* a = tw.Create("a");
    auto* b = tw.Create("b");
    Ref<IFeature> viaComponent = a->AddComponent<Feature>();
    // Built from a bare interface pointer, while the one above is built from the component class.
    // Both must find the object behind them, or they could not tell when it is destroyed.
    Ref<IFeature> viaObject = static_cast<IFeature*>(b->AddComponent<Feature>());
    Ref<IFeature> copy = viaObject;
    ASSERT_TRUE(viaComponent && viaObject);
    EXPECT_EQ(viaComponent.object(), a->GetComponent<Feature>());
    EXPECT_EQ(viaObject.As<Feature>().get(), b->GetComponent<Feature>());
    // A cast to a type the component does not have gives a null handle.
    EXPECT_EQ(viaObject.As<Holder>(), nullptr);

    // The two handles lose their target in different ways: here just the component is destroyed,
    // below the whole object that carries it.
    tw.world().Destroy(a->GetComponent<Feature>());
    EXPECT_TRUE(viaComponent) << "a destroy waits for the end of the frame";
    tw.world().Destroy(b);
    tw.Step();
    EXPECT_FALSE(viaComponent);
    EXPECT_EQ(viaComponent.get(), nullptr);
    EXPECT_EQ(viaObject.get(), nullptr);
    // The handle copied earlier must go null with the one it was copied from.
    EXPECT_EQ(copy.object(), nullptr);
    EXPECT_EQ(copy.As<Feature>().get(), nullptr);

    auto* c = tw.Create("c")->AddComponent<Feature>();
    Ref<IFeature> immediate = c;
    tw.world().DestroyImmediate(&c->gameObject());
    EXPECT_EQ(immediate.get(), nullptr);
}

TEST(Lookup, InterfaceHandlesInsideATemplatePointIntoEachClone) {
    TestWorld tw;
    auto* outsider = tw.Create("outsider")->AddComponent<Feature>();
    auto* tmpl = tw.Create("template");
    auto* part = tw.Create("part", &tmpl->transform())->AddComponent<Feature>();
    part->value = 8;
    auto* h = tmpl->AddComponent<Holder>(); // added after the part, and also before it below
    h->inside = part;
    h->foreign = outsider;
    std::vector<Ref<IFeature>> list{part, outsider};

    // Two rounds, because the first destroys its clone's part: the second clone then shows that
    // the template still has its own and can be copied again.
    for (int i = 0; i < 2; ++i) {
        GameObject* clone = tw.world().Instantiate(*tmpl);
        auto* ch = clone->GetComponent<Holder>();
        auto* clonedPart = clone->GetComponentInChildren<Feature>();
        ASSERT_NE(clonedPart, part);
        // The cast turns the component into the same interface pointer the handle returns, so
        // equal addresses mean the same object.
        EXPECT_EQ(ch->inside.get(), static_cast<IFeature*>(clonedPart));
        EXPECT_EQ(ch->inside.object(), clonedPart);
        EXPECT_EQ(ch->inside->Value(), 8);
        EXPECT_EQ(ch->foreign.get(), static_cast<IFeature*>(outsider));
        // Destroying the clone's part clears the clone's handle, not the template's.
        tw.world().DestroyImmediate(&clonedPart->gameObject());
        EXPECT_EQ(ch->inside.get(), nullptr);
        EXPECT_EQ(h->inside.get(), static_cast<IFeature*>(part));
    }

    // A holder that comes first in the template still resolves its handle once the part exists.
    auto* early = tw.Create("early");
    // Here the holder is copied before the Feature it refers to, so the reference can be resolved
    // only after the later component has its copy.
    auto* eh = early->AddComponent<Holder>();
    auto* late = early->AddComponent<Feature>();
    eh->inside = late;
    GameObject* clone = tw.world().Instantiate(*early);
    EXPECT_EQ(clone->GetComponent<Holder>()->inside.object(), clone->GetComponent<Feature>());
}

TEST(Lookup, AnInterfaceFieldReadsAnObjectOrComponentIdAndRefusesOthers) {
    TestWorld tw;
    auto* withFeature = tw.Create("with");
    auto* f = withFeature->AddComponent<Feature>();
    auto* without = tw.Create("without");
    // The keys are the ids as text: the number 1 in the JSON finds the entry "1". An id may name
    // an object or a component.
    IdTable ids{{"1", withFeature}, {"2", f}, {"3", without}};
    // Id 1 goes through the object to its Feature and id 2 names the component directly, and both
    // must end at f.
    for (const char* key : {"1", "2"}) {
        // A fresh context for each read keeps an error from one id out of the next check.
        ReadContext ctx("scene.json", nullptr, &ids);
        Ref<IFeature> ref;
        ASSERT_TRUE(ReadValue(Json(std::stoi(key)), ref, ctx)) << ctx.error().Message();
        EXPECT_EQ(ref.object(), f);
    }
    ReadContext ctx("scene.json", nullptr, &ids);
    Ref<IFeature> ref;
    // Id 3 is a known object, but nothing on it implements the interface, so the read fails, and
    // the message must name the type that was wanted.
    EXPECT_FALSE(ReadValue(Json(3), ref, ctx));
    EXPECT_NE(ctx.error().Message().find("IFeature"), std::string::npos) << ctx.error().Message();
}

} // namespace
