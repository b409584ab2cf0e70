/*
 * Runs a world in fixed steps from a seeded random state, and keeps each test's files in its own
 * temporary folder.
 */
#include "support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace Test {

TestWorld::TestWorld(float frameStep, uint64_t seed) : _step(frameStep) {
    Engine::Log::SetConsole(std::getenv("DISCRAIL_TEST_LOG") != nullptr);
    Engine::Log::ClearEntries();
    Engine::Random::InitState(seed);
}

TestWorld::~TestWorld() = default;

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        _world.Step(_step);
}

void TestWorld::StepSeconds(float seconds) {
    // The microsecond of slack keeps clock rounding from costing an extra frame; zero seconds
    // steps nothing.
    double until = _world.time().time + seconds - 1e-6;
    while (_world.time().time < until)
        Step();
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "discrail-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then names the created folder.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    _path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::filesystem::remove_all(_path, ec);
}

} // namespace Test
