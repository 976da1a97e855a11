// One drawn frame of the game's background with a particle system at its busiest: the game's
// own flour.plist, and a file with every value at the top of the parser's range (10,000
// particles, 100,000 a second, 3,600 s, size 10,000), which the live and pixel caps bound. The
// ratio of the two is the stated multiple a hostile particle file can cost a frame.
#include "engine/core/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/AssetSource.h"
#include "engine/render/Compositor.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const char* kWorst = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>10000</integer>
<key>emissionRate</key><real>100000</real>
<key>particleLifespan</key><real>3600</real>
<key>startParticleSize</key><real>10000</real>
<key>finishParticleSize</key><real>10000</real>
<key>speed</key><real>0</real>
</dict></plist>
)";

ck::ParticleConfig configOf(const std::string& text) {
    ck::ParticleConfig c;
    std::string error;
    ck::ParticleSystem::parsePlist(text, c, error);
    return c;
}

void drawFrame(benchmark::State& state, const ck::ParticleConfig& config) {
    ck::TextureCache::instance().setAssetRoot(CK_SOURCE_ASSETS_DIR);
    auto background = ck::TextureCache::instance().get("SP_Bg.png");
    ck::Framebuffer& frame = ck::Director::instance().framebuffer();
    auto system = ck::ParticleSystem::createWithConfig(config);
    if (background->isEmpty()) state.SkipWithError("SP_Bg.png did not load");
    // Near the end of flour's one-second pour, when most of its particles live.
    for (int i = 0; i < 50; ++i)
        system->frameUpdate(1 / 60.0);
    const ck::AffineTransform toTarget{1, 0, 0, -1, frame.width() / 2.0, frame.height() / 2.0};
    ck::Compositor compositor;
    for (auto _ : state) {
        ck::DrawList list;
        ck::DrawCommand bg;
        bg.texture = background;
        bg.transform = ck::AffineTransform::scaling(double(frame.width()) / background->width(),
                                                    double(frame.height()) / background->height());
        list.push_back(bg);
        system->draw(list, toTarget, {0, 0, frame.width(), frame.height()});
        compositor.draw(list, frame);
        benchmark::DoNotOptimize(frame.texture().pixels());
        state.counters["quads"] = double(list.size());
    }
}

void BM_FrameWithTheGamesFlour(benchmark::State& state) {
    auto text =
        ck::AssetSource::instance().readAll(std::string(CK_SOURCE_ASSETS_DIR) + "/flour.plist");
    drawFrame(state, configOf(text ? *text : ""));
}
BENCHMARK(BM_FrameWithTheGamesFlour)->Unit(benchmark::kMillisecond);

void BM_FrameWithTheWorstParticleFile(benchmark::State& state) {
    drawFrame(state, configOf(kWorst));
}
BENCHMARK(BM_FrameWithTheWorstParticleFile)->Unit(benchmark::kMillisecond);

// The other half of the worst: as many particles as may live, each the size of the game's.
void BM_FrameWithTheMostLiveParticles(benchmark::State& state) {
    std::string many = kWorst;
    for (const char* size : {"startParticleSize", "finishParticleSize"}) {
        std::string key = std::string("<key>") + size + "</key><real>10000</real>";
        many.replace(many.find(key), key.size(),
                     std::string("<key>") + size + "</key><real>24</real>");
    }
    drawFrame(state, configOf(many));
}
BENCHMARK(BM_FrameWithTheMostLiveParticles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
