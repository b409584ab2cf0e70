/*
 * Hands out one shared build number record, read from content when a world is running and the file
 * exists, else made blank. A loaded record is only watched through a weak pointer, so it goes when
 * its other owners let go and the next call to Instance looks again. A blank one is held here and
 * stays the answer until ResetInstance.
 */
#include "game/flow/BuildNumberContainer.h"

#include <filesystem>

#include "engine/content/ContentCache.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace Quillon::Lite {
namespace {
std::weak_ptr<BuildNumberContainer>& Cached() {
    static std::weak_ptr<BuildNumberContainer> cached;
    return cached;
}
// A blank instance has no owner in any content cache; this keeps it.
std::shared_ptr<BuildNumberContainer>& Blank() {
    static std::shared_ptr<BuildNumberContainer> blank;
    return blank;
}
} // namespace

void BuildNumberContainer::FromJson(Engine::JsonReader& r) { r.Field("_buildNumber", _buildNumber); }

void TempIconContainer::FromJson(Engine::JsonReader& r) { r.Field("_tempIcon", _tempIcon); }

std::shared_ptr<BuildNumberContainer> BuildNumberContainer::Instance() {
    if (auto cached = Cached().lock()) return cached;
    std::shared_ptr<BuildNumberContainer> found;
    if (Engine::World* world = Engine::World::CurrentOrNull()) {
        auto& cache = world->GetSubsystem<Engine::ContentCache>();
        std::error_code ec;
        // Checked first so that a missing file leads to the blank record without a load being
        // tried; with ec, an error counts as absent instead of throwing.
        if (std::filesystem::exists(cache.root() / (std::string(kResourcePath) + ".json"), ec))
            found = Engine::Resources::Load<BuildNumberContainer>(*world, kResourcePath, nullptr);
    }
    if (!found) {
        Engine::Log::Info("QUILLON LITE: There's no build number container. Creating a new one.");
        Blank() = std::make_shared<BuildNumberContainer>();
        found = Blank();
    }
    Cached() = found;
    return found;
}

void BuildNumberContainer::ResetInstance() {
    // Needed besides the blank: a caller still holding the old record would keep the weak pointer
    // alive, and Instance would return it again.
    Cached().reset();
    Blank().reset();
}

} // namespace Quillon::Lite
