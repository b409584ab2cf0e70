/*
 * Writes small prefab, settings and scene files, loads them, and compares the live objects with
 * what the files say. The tests build on one another's ground: first the single field types, then
 * cloning a prefab template, then scene instances with overrides, and last settings assets. Most
 * of them share the Enemy prefab that the fixture writes, whose inner references make it visible
 * whether a copy points into itself or back at the template. Templates and settings are cached per
 * path, so a test must write a file before the first load that needs it.
 */
#include "ContentFixture.h"

namespace ContentTest {
namespace {

// The Enemy ids are used throughout the tests: 1 is the root object, 2 its Probe, 3 the Head child
// and 4 the Head's Probe. An id can name an object or a component, and the two share one
// numbering.
class FieldsAndPrefabs : public ContentFixture {
protected:
    FieldsAndPrefabs() {
        WriteBuild({"Fields", "Instances"});
        // A prefab whose root points at its child and whose child points back at the root.
        Write("prefabs/Enemy.json", R"({
            "id": 1, "name": "Enemy", "tag": "Enemy", "layer": 9,
            "components": [{"type": "Probe", "id": 2, "fields": {"count": 1, "target": 3, "peer": 2}},
                           {"type": "Lifecycle", "fields": {"label": "enemy"}}],
            "children": [{"id": 3, "name": "Head", "transform": {"position": [0, 2, 0]},
                          "components": [{"type": "Probe", "id": 4, "fields": {"label": "head", "target": 1}}]}]
        })");
    }
    // Accepts null and returns null when either the object or its Probe is missing, so a lookup
    // can be passed straight in and the result checked once.
    Probe* ProbeOf(GameObject* go) { return go ? go->GetComponent<Probe>() : nullptr; }
};

// One Probe is given a value for many kinds of field, a second one is given none. The target 3
// refers to a child that appears later in the same file, so ids must resolve after the objects
// exist, and peer 2 is the Probe's own id.
TEST_F(FieldsAndPrefabs, EveryFieldTypeReadsAndLeftOutFieldsKeepTheirDefaults) {
    Write("settings/Tuning.json", R"({"discSpeed": 42.5})");
    Write("scenes/Fields.json", R"({"objects": [
        {"id": 1, "name": "All", "active": true,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "Probe", "id": 2, "fields": {
            "flag": true, "count": -12, "speed": 2.25, "label": "hello",
            "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
            "rot": [0, 0, 0.7071068, 0.7071068], "color": "#FF800040", "mode": "Bounce",
            "numbers": [3, 1, 2], "points": [[0, 0, 1], [0, 1, 0]],
            "stats": {"hp": 9, "tags": ["a", "b"]},
            "target": 3, "peer": 2, "pivot": 3, "targets": [1, 3, null],
            "prefab": {"prefab": "prefabs/Enemy"}, "tuning": "settings/Tuning", "secret": 5}}],
         "children": [{"id": 3, "name": "Child", "components": [{"type": "Probe", "fields": {"rot": [90, 0, 0]}}]}]},
        {"name": "Defaults", "components": [{"type": "Probe", "enabled": false}]}
    ]})");
    Scene* scene = scenes().LoadScene("Fields");
    ASSERT_NE(scene, nullptr) << scenes().lastError().Message();
    GameObject* all = scene->Find("All");
    GameObject* child =
        all->transform().Find("Child") ? &all->transform().Find("Child")->gameObject() : nullptr;
    Probe* p = ProbeOf(all);
    ASSERT_TRUE(p && child);

    EXPECT_EQ(all->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_NEAR(all->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(all->transform().localScale(), Vector3(2));
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -12);
    EXPECT_FLOAT_EQ(p->speed, 2.25f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->v2, Vector2(1, 2));
    EXPECT_EQ(p->v3, Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, Vector4(1, 2, 3, 4));
    // Four numbers are a quaternion in x, y, z, w order: 0.7071068 in z and w is a quarter turn
    // about the forward axis. The child gives three numbers instead, which are read as Euler
    // angles in degrees. Both are compared by the angle between rotations, not number by number.
    EXPECT_NEAR(Math::Angle(p->rot, Math::AngleAxis(90, Math::Forward)), 0.0f, 0.05f);
    EXPECT_NEAR(Math::Angle(ProbeOf(child)->rot, Math::Euler(90, 0, 0)), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(p->color.r, 1.0f);
    // With eight digits the last pair of #FF800040 is alpha: 0x80 is 128 for green and 0x40 is 64
    // for alpha.
    EXPECT_NEAR(p->color.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(p->color.a, 64 / 255.0f, 1e-6f);
    EXPECT_EQ(p->mode, Mode::Bounce);
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->points, (std::vector<Vector3>{{0, 0, 1}, {0, 1, 0}}));
    EXPECT_EQ(p->stats.hp, 9);
    EXPECT_FLOAT_EQ(p->stats.armor, 0.5f) << "a record keeps defaults for keys left out";
    EXPECT_EQ(p->stats.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->target.get(), child);
    EXPECT_EQ(p->peer.get(), p);
    EXPECT_EQ(p->pivot.get(), &child->transform()) << "an object id stands for its transform";
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), all);
    EXPECT_EQ(p->targets[1].get(), child);
    // A null in the list keeps its place as an empty reference, so the list still has three
    // entries.
    EXPECT_EQ(p->targets[2].get(), nullptr);
    ASSERT_TRUE(p->prefab);
    EXPECT_EQ(p->prefab->name(), "Enemy");
    EXPECT_FALSE(p->prefab->activeInHierarchy()) << "a prefab template never goes live";
    ASSERT_TRUE(p->tuning);
    EXPECT_FLOAT_EQ(p->tuning->discSpeed, 42.5f);
    // The settings file sets only discSpeed, so 20 is the default of the type.
    EXPECT_EQ(p->tuning->totalLevels, 20);
    EXPECT_EQ(p->secret(), 5);

    Probe* d = ProbeOf(scene->Find("Defaults"));
    // A Probe made directly in code supplies the expected defaults, so the comparison follows the
    // type when a default changes.
    const Probe fresh;
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->enabled());
    EXPECT_EQ(d->count, fresh.count);
    EXPECT_EQ(d->speed, fresh.speed);
    EXPECT_EQ(d->label, fresh.label);
    EXPECT_EQ(d->color, fresh.color);
    EXPECT_EQ(d->mode, fresh.mode);
    EXPECT_EQ(d->stats.hp, fresh.stats.hp);
    EXPECT_FALSE(d->target);
}

// In the prefab, target 3 means the template's own Head. Each clone must point at its own Head,
// and that Head back at its own root; a plain copy of the pointers would leave both clones tied to
// the template.
TEST_F(FieldsAndPrefabs, InstantiatingATemplateRemapsItsInternalReferences) {
    GameObject* prefab = Resources::Load<GameObject>("prefabs/Enemy");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("prefabs/Enemy.json"), prefab) << "one template per path";

    GameObject* a = world().Instantiate(*prefab, Vector3(4, 0, 0), Math::Identity);
    GameObject* b = world().Instantiate(*prefab);
    for (GameObject* go : {a, b}) {
        Probe* root = ProbeOf(go);
        Transform* head = go->transform().Find("Head");
        ASSERT_TRUE(root && head);
        EXPECT_TRUE(go->activeInHierarchy());
        EXPECT_EQ(go->tag(), "Enemy");
        EXPECT_EQ(go->layer(), 9);
        EXPECT_EQ(root->target.get(), &head->gameObject());
        EXPECT_EQ(root->peer.get(), root);
        EXPECT_EQ(ProbeOf(&head->gameObject())->target.get(), go);
    }
    EXPECT_EQ(a->transform().position(), Vector3(4, 0, 0));
    // The two clones account for the two events. If loading had woken the template too, there
    // would be three.
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "awake:enemy"), 2)
        << "the template itself never woke";
}

TEST_F(FieldsAndPrefabs, SceneInstancesTakeOverridesAndAreReachableById) {
    // A reference with a slash goes through an instance: 5/3 is object 3 inside the Enemy placed
    // here as 5, which is its Head. The override's target 2 is that Enemy's root Probe.
    Write("prefabs/Squad.json", R"({
        "name": "Squad",
        "children": [{"prefab": "prefabs/Enemy.json", "id": 5, "overrides": [{"target": 2, "fields": {"count": 9}}]}],
        "components": [{"type": "Probe", "id": 6, "fields": {"target": "5/3"}}]
    })");
    // Overrides can name their target by path and component or by id. The one that uses the path
    // Head comes before the one that renames Head to Helmet. The Watcher reaches two levels down
    // with 30/5/3: the Squad, the Enemy in it, then that Enemy's Head.
    Write("scenes/Instances.json", R"({"objects": [
        {"prefab": "prefabs/Enemy", "id": 10, "name": "Enemy A", "transform": {"position": [5, 0, 0]},
         "overrides": [
            {"target": {"path": "Head", "component": "Probe"}, "fields": {"label": "by path"}},
            {"target": 2, "fields": {"count": 42}},
            {"target": 3, "name": "Helmet", "layer": 3}],
         "components": [{"type": "Lifecycle", "id": 11, "fields": {"label": "added"}}]},
        {"prefab": "prefabs/Enemy", "id": 20},
        {"prefab": "prefabs/Squad", "id": 30},
        {"name": "Watcher", "components": [{"type": "Probe", "fields": {
            "target": "10/3", "peer": "20/2", "targets": [10, "30/5", "30/5/3"]}}]}
    ]})");
    Scene* scene = scenes().LoadScene("Instances");
    ASSERT_NE(scene, nullptr) << scenes().lastError().Message();
    GameObject* a = scene->Find("Enemy A");
    ASSERT_NE(a, nullptr);
    GameObject* helmet = &a->transform().Find("Helmet")->gameObject();
    EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
    EXPECT_EQ(ProbeOf(a)->count, 42);
    EXPECT_EQ(ProbeOf(a)->target.get(), helmet) << "internal references stay inside their instance";
    EXPECT_EQ(ProbeOf(helmet)->label, "by path");
    EXPECT_EQ(helmet->layer(), 3);
    ASSERT_NE(a->GetComponent<Lifecycle>(), nullptr);
    // The instance has two Lifecycle components, one from the prefab labelled enemy and one added
    // by the scene. The added one comes last, hence back().
    EXPECT_EQ(a->GetComponents<Lifecycle>().back()->label, "added");

    // Instance 20 has no name of its own and keeps the prefab's, while instance 10 was renamed to
    // Enemy A.
    GameObject* plain = scene->Find("Enemy");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ProbeOf(plain)->count, 1) << "an instance without overrides keeps the prefab's values";
    EXPECT_NE(plain->transform().Find("Head"), nullptr);

    GameObject* squad = scene->Find("Squad");
    ASSERT_NE(squad, nullptr);
    GameObject* nested = &squad->transform().GetChild(0)->gameObject();
    EXPECT_EQ(ProbeOf(nested)->count, 9);
    EXPECT_EQ(ProbeOf(squad)->target.get(), &nested->transform().Find("Head")->gameObject());

    Probe* w = ProbeOf(scene->Find("Watcher"));
    EXPECT_EQ(w->target.get(), helmet);
    EXPECT_EQ(w->peer.get(), ProbeOf(plain));
    ASSERT_EQ(w->targets.size(), 3u);
    EXPECT_EQ(w->targets[0].get(), a);
    EXPECT_EQ(w->targets[1].get(), nested);
    EXPECT_EQ(w->targets[2].get(), &nested->transform().Find("Head")->gameObject());

    // The template was not touched by any instance's overrides.
    GameObject* prefab = Resources::Load<GameObject>("prefabs/Enemy");
    // The count is still 1, although instances of this prefab were given 42 and 9.
    EXPECT_EQ(ProbeOf(prefab)->count, 1);
    EXPECT_NE(prefab->transform().Find("Head"), nullptr);
}

TEST_F(FieldsAndPrefabs, SettingsAssetsLoadOnceWithDefaultsAndNestedRecords) {
    Write("settings/Tuning.json", R"({"discSpeed": 12, "tint": [1, 0, 0],
        "waves": [{"hp": 1}, {"hp": 2, "armor": 0}], "discPrefab": {"prefab": "prefabs/Enemy"}})");
    auto tuning = Resources::Load<Tuning>("settings/Tuning");
    ASSERT_TRUE(tuning);
    EXPECT_EQ(Resources::Load<Tuning>("settings/Tuning.json"), tuning) << "one shared instance per path";
    EXPECT_FLOAT_EQ(tuning->discSpeed, 12.0f);
    EXPECT_EQ(tuning->totalLevels, 20);
    EXPECT_EQ(tuning->tint, Color(1, 0, 0, 1));
    ASSERT_EQ(tuning->waves.size(), 2u);
    EXPECT_EQ(tuning->waves[1].hp, 2);
    // The first wave leaves armor out and gets the record's default of 0.5, so defaults also apply
    // to records inside a list.
    EXPECT_FLOAT_EQ(tuning->waves[0].armor, 0.5f);
    EXPECT_EQ(tuning->discPrefab.get(), Resources::Load<GameObject>("prefabs/Enemy"));

    // A missing file gives an empty result and a warning, and the warning names the path with
    // .json added even though the caller left it off.
    EXPECT_FALSE(Resources::Load<Tuning>("settings/Absent"));
    EXPECT_TRUE(Log::Contains("settings/Absent.json: (document): expected an existing content file",
                              LogLevel::Warning));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u)
        << "a missing asset is a warning: callers fall back to defaults";
}

} // namespace
} // namespace ContentTest
