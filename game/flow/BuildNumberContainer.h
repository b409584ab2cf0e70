#pragma once
// Small data assets of the build: the build number shown by the debug options (one shared
// instance, read from the resource "Quillon/BuildNumber", a blank one when the build has none)
// and the placeholder icon used by build tooling.
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class JsonReader;
}

namespace Quillon::Lite {

class BuildNumberContainer {
public:
    static constexpr const char* kResourcePath = "Quillon/BuildNumber";

    int32_t BuildNumber() const { return _buildNumber; }
    void SetBuildNumber(int32_t value) { _buildNumber = value; }

    // Cached; loaded again when the cached one has gone (its world's content was dropped).
    static std::shared_ptr<BuildNumberContainer> Instance();
    // Forgets the cached instance (tests, content reload).
    static void ResetInstance();

    void FromJson(Engine::JsonReader& r);

private:
    int32_t _buildNumber = 0;
};

class TempIconContainer {
public:
    const std::string& TempIcon() const { return _tempIcon; }

    void FromJson(Engine::JsonReader& r);

private:
    std::string _tempIcon; // texture resource path
};

} // namespace Quillon::Lite
