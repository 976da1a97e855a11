// What a flush costs. The frame that calls it copies the store; the writer thread serialises
// the copy and writes it. A real store is a few kB; the largest the store writes is its file
// cap, 1 MiB, so these bound what a flush can take on either thread.
#include "engine/platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

using Values = std::map<std::string, ck::SettingsStore::Value>;

Values realStore() {
    Values v{{"isGameLaunchFirstTime", true},
             {"isMusicOn", true},
             {"isSoundOn", true},
             {"isReviewCancle", 0},
             {"BestScore", 0},
             {"Total_Chips", 200},
             {"Prv_Day", 0},
             {"Start_Day", 0},
             {"AdScaleRatio", 1.0f},
             {"AD_SHOW_COUNTER", 30}};
    for (int i = 0; i < 12; ++i)
        v["bannerAdSequence_" + std::to_string(i)] = std::string("ADMOB");
    return v;
}

/// Keys of ad-list size until the serialised store is just under the file cap.
Values largestStore() {
    Values v = realStore();
    // Grown in steps of a few hundred keys, so the size is measured only now and then.
    for (int i = 0;;) {
        Values more = v;
        for (int n = 0; n < 250; ++n, ++i)
            more["intertialAdSequence_" + std::to_string(i)] = std::string(64, 'A');
        if (ck::SettingsStore::serialize(more).size() > ck::SettingsStore::kMaxFileBytes) return v;
        v = std::move(more);
    }
}

void BM_SerialiseRealStore(benchmark::State& state) {
    Values v = realStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ck::SettingsStore::serialize(v));
}
BENCHMARK(BM_SerialiseRealStore);

void BM_SerialiseLargestStore(benchmark::State& state) {
    Values v = largestStore();
    state.counters["keys"] = double(v.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ck::SettingsStore::serialize(v));
}
BENCHMARK(BM_SerialiseLargestStore)->Unit(benchmark::kMillisecond);

void BM_CopyLargestStore(benchmark::State& state) {
    Values v = largestStore();
    for (auto _ : state) {
        Values copy = v;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyLargestStore)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
