// What the splash costs per picture (decode plus RGBA conversion at 540x960) and what making the
// synthesised sounds costs at start-up.
#include <benchmark/benchmark.h>

#include "engine/audio/Synth.h"
#include "engine/video/VideoDecoder.h"

namespace {

// Times two independent jobs. The splash loop reuses one decoder and one frame buffer, while the
// synth loop makes each named preset anew in every iteration, so its time covers the whole set.
const std::string kSplash = DISCRAIL_SOURCE_DIR "/content/video/splash.mp4";

void BM_SplashPicture(benchmark::State& state) {
    std::string error;
    auto decoder = Engine::VideoDecoder::Open(kSplash, error);
    if (!decoder) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::VideoFrame frame;
    double t = 0;
    for (auto _ : state) {
        // When Peek finds no picture, rewinding lets the loop run for more iterations than the
        // clip has pictures.
        if (!decoder->Peek(t)) {
            decoder->Rewind();
            decoder->Peek(t);
        }
        decoder->Take();
        decoder->ConvertHeld(frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    // kIsRate divides the count by the measured seconds: 500 pictures in 2 s give 250.
    state.counters["pictures/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplashPicture)->Unit(benchmark::kMillisecond);

void BM_SynthAllPresets(benchmark::State& state) {
    for (auto _ : state)
        for (auto name : Engine::Synth::PresetNames())
            benchmark::DoNotOptimize(Engine::Synth::Make(name));
}
BENCHMARK(BM_SynthAllPresets)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
