/*
 * Writes small JSON files into a temporary content folder and records what the components loaded
 * from them do. The constructor points the cache at that folder, so it must run before anything is
 * loaded; tests then write files and load them through the scene manager. Awake and OnDestroy
 * append to one event list, which all tests in the process share.
 */
#include "ContentFixture.h"

namespace ContentTest {

// These names are what scene files use and what the "expected a field of Probe" message lists,
// beginning with flag and count, so the order of the first two matters to a test.
REGISTER_COMPONENT(Probe) {
    fields.Add("flag", &Probe::flag)
        .Add("count", &Probe::count)
        .Add("speed", &Probe::speed)
        .Add("label", &Probe::label)
        .Add("v2", &Probe::v2)
        .Add("v3", &Probe::v3)
        .Add("v4", &Probe::v4)
        .Add("rot", &Probe::rot)
        .Add("color", &Probe::color)
        .Add("mode", &Probe::mode)
        .Add("numbers", &Probe::numbers)
        .Add("points", &Probe::points)
        .Add("stats", &Probe::stats)
        .Add("target", &Probe::target)
        .Add("peer", &Probe::peer)
        .Add("pivot", &Probe::pivot)
        .Add("targets", &Probe::targets)
        .Add("prefab", &Probe::prefab)
        .Add("tuning", &Probe::tuning)
        .Add("secret", &Probe::_secret);
}

REGISTER_COMPONENT(Lifecycle) { fields.Add("label", &Lifecycle::label); }

// A static local is created on first use and outlives each test, so the fixture's constructor
// empties it.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// The label is part of the event, so it must have been set from the file before Awake runs.
void Lifecycle::Awake() { Events().push_back("awake:" + label); }
void Lifecycle::OnDestroy() { Events().push_back("destroy:" + label); }

ContentFixture::ContentFixture() {
    Events().clear();
    cache().SetRoot(dir.path());
}

ContentFixture::~ContentFixture() = default;

// Creates any missing folders and replaces an existing file. The temporary stream closes at the
// end of its statement, so the file can be read on return.
void ContentFixture::Write(const std::string& path, const std::string& text) {
    std::filesystem::path full = std::filesystem::path(dir.path()) / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
}

// A name's position becomes its build index: {"Good", "Bad"} makes Good 0 and Bad 1.
void ContentFixture::WriteBuild(const std::vector<std::string>& names) {
    std::string list;
    for (auto& n : names)
        list += (list.empty() ? "\"scenes/" : ", \"scenes/") + n + ".json\"";
    Write("build.json", "{\"scenes\": [" + list + "]}");
}

// Names are pasted in without escaping, so they must hold no quotes or backslashes.
void ContentFixture::WriteScene(const std::string& name, const std::vector<std::string>& objects) {
    std::string list;
    for (auto& o : objects)
        list += (list.empty() ? "" : ", ") + std::string("{\"name\": \"") + o +
                "\", \"components\": [{\"type\": \"Lifecycle\", \"fields\": {\"label\": \"" + o + "\"}}]}";
    Write("scenes/" + name + ".json", "{\"objects\": [" + list + "]}");
}

bool ContentFixture::Has(const std::string& objectName) const {
    // The cast is there only to reach world() from a const method; nothing is changed. Scenes that
    // are not loaded are skipped.
    for (auto& s : const_cast<::Test::TestWorld&>(tw).world().Scenes())
        if (s->isLoaded() && s->Find(objectName)) return true;
    return false;
}

} // namespace ContentTest
