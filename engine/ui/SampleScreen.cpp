#include "engine/ui/SampleScreen.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/SampleScreenController.h"

namespace Engine::UI {
namespace {

SampleScreen& Refused(std::string message) {
    thread_local SampleScreen empty;
    empty = SampleScreen{};
    empty.error = std::move(message);
    return empty;
}

// Where the controller sits in the file, for the message about its fields.
std::string ControllerPointer(World& world) {
    ContentError ignored;
    auto doc = world.GetSubsystem<ContentCache>().ReadDocument(kSamplePrefab, ignored);
    if (doc && doc->is_object() && doc->contains("components") && (*doc)["components"].is_array()) {
        const Json& list = (*doc)["components"];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].is_object() && list[i].value("type", "") == "SampleScreenController")
                return "/components/" + std::to_string(i) + "/fields";
    }
    return "/components";
}

} // namespace

SampleScreen& BuildSampleScreen(World& world) {
    ContentError error;
    GameObject* prefab = Resources::Load<GameObject>(world, kSamplePrefab, &error);
    if (!prefab) return Refused(error.Message()); // Resources has logged it
    std::string file = std::string(kSamplePrefab) + ".json";
    auto* model = prefab->GetComponent<SampleScreenController>();
    std::string missing = model ? model->MissingReference() : "";
    if (!model || !missing.empty()) {
        std::string message =
            model ? file + ": " + ControllerPointer(world) + ": expected \"" + missing +
                        "\" to name a piece of the screen, got nothing"
                  : file + ": /components: expected a SampleScreenController on the root object";
        Log::Error(message);
        return Refused(std::move(message));
    }
    GameObject* root = world.Instantiate(*prefab);
    return root->GetComponent<SampleScreenController>()->screen();
}

} // namespace Engine::UI
