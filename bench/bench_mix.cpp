// The audio thread's own work on top of SDL_mixer: the limiter over one device buffer (1024
// stereo frames, 23 ms of sound), below the ceiling and far above it.
#include "engine/audio/Limiter.h"
#include "engine/audio/MixFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> tone(float amplitude) {
    std::vector<float> s(size_t(ck::MixFormat::kBufferFrames) * 2);
    for (size_t i = 0; i < s.size(); i += 2)
        s[i] = s[i + 1] = amplitude * float(std::sin(0.0627 * double(i / 2)));
    return s;
}

void limitBuffer(benchmark::State& state, float amplitude) {
    ck::Limiter limiter;
    const std::vector<float> source = tone(amplitude);
    std::vector<float> buffer;
    for (auto _ : state) {
        buffer = source;
        limiter.process(buffer.data(), ck::MixFormat::kBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * ck::MixFormat::kBufferFrames);
}

void BM_LimiterQuietBuffer(benchmark::State& state) {
    limitBuffer(state, 0.5f);
}
void BM_LimiterLoudBuffer(benchmark::State& state) {
    limitBuffer(state, 1.6f);
}
BENCHMARK(BM_LimiterQuietBuffer);
BENCHMARK(BM_LimiterLoudBuffer);

} // namespace

BENCHMARK_MAIN();
