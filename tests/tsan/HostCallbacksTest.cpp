// The host activity calls its native callbacks from its own threads (the UI thread, the ad
// SDKs' threads). Four threads call every one of them at once, 2,000 times each, while the
// game runs; each call must land on the main thread, exactly once, in a later frame. Built with
// ThreadSanitizer (./dev test --tsan) this also proves the callers share nothing unguarded with
// the frame loop; in the other builds it still checks every effect.
#include "ads/AdCallbacks.h"
#include "ads/AdNetwork.h"
#include "app/GameState.h"
#include "bridge/NativeCallbacks.h"
#include "desktop/Harness.h"
#include "engine/platform/BuildConfig.h"
#include "engine/platform/Log.h"
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kCallsPerThread = 2000;
constexpr int kBatch = 10;
// The launch window is 640 pixels high; a 64-pixel banner leaves 0.9 of it to the game.
constexpr float kBannerHeight = 64;
constexpr float kBannerRatio = 0.9f;

enum Kind {
    VolumeOff,
    VolumeOn,
    ShareDone,
    BannerShown,
    BadBannerHeight,
    BannerGone,
    BannerFailed,
    RewardEarned,
    RewardFailed,
    BuildSettings,
    kKinds
};

// Heights no banner has: each is refused with a log line, on the main thread.
const float kBadHeights[] = {-5.0f, std::numeric_limits<float>::quiet_NaN(), 640.0f, 1e9f};

struct Tally {
    long musicOff = 0, effectsOff = 0, musicOn = 0, effectsOn = 0;
    long refusedHeights = 0;
    long rewardsEarned = 0, rewardsFailed = 0, rewardsEnded = 0, messageBoxes = 0;
    long ratioStored = 0;
};

Tally tally(const ck::GameHarness& h) {
    Tally t;
    for (const auto& e : h.events()) {
        std::string ev = e.value("ev", "");
        if (ev == "audio") {
            std::string call = e.value("call", "");
            auto it = e.find("value");
            double v = it != e.end() && it->is_number() ? it->get<double>() : -1.0;
            if (call == "setBackgroundMusicVolume") {
                t.musicOff += v == 0.0;
                t.musicOn += std::abs(v - 0.3) < 1e-6;
            } else if (call == "setEffectsVolume") {
                t.effectsOff += v == 0.0;
                t.effectsOn += v == 1.0;
            }
        } else if (ev == "log") {
            t.refusedHeights += e.value("tag", "") == "HOST" &&
                                e.value("text", "").rfind("resetviewscale: banner height", 0) == 0;
        } else if (ev == "ad") {
            std::string call = e.value("call", "");
            std::string placement = e.value("placement", "");
            t.rewardsEarned += call == "rewardEarned";
            // A rewarded request ends either in a video shown or in "no ads".
            t.rewardsFailed += call == "rewardFailed";
            t.rewardsEnded +=
                call == "rewardFailed" || (call == "show" && placement.rfind("reward", 0) == 0);
        } else if (ev == "messagebox") {
            ++t.messageBoxes;
        } else if (ev == "setting") {
            t.ratioStored += e.value("key", "") == "AdScaleRatio";
        }
    }
    return t;
}

struct Calls {
    std::array<long, kKinds> made{};
    long wrongSettings = 0;
};

/// One host thread: every callback in turn, starting at a different one per thread. With
/// `frames`, each batch of calls waits for a new frame, so calls and frames interleave however
/// fast either side is.
void host(int index, std::atomic<bool>& go, const std::atomic<long>* frames,
          std::atomic<long>& batches, Calls& out) {
    while (!go.load(std::memory_order_acquire))
        std::this_thread::yield();
    const std::string key = ck::build::kAppLovinSdkKey, app = ck::build::kStartAppAppId;
    long lastFrame = -1;
    for (int i = 0; i < kCallsPerThread; ++i) {
        if (frames && i % kBatch == 0) {
            while (frames->load(std::memory_order_acquire) == lastFrame)
                std::this_thread::yield();
            lastFrame = frames->load(std::memory_order_acquire);
            batches.fetch_add(1, std::memory_order_release);
        }
        auto kind = Kind((i + index * 3) % kKinds);
        // A banner comes and goes only now and then (each change is written to the settings
        // file); the other turns report heights no banner has.
        if ((kind == BannerShown || kind == BannerGone) && (i / kKinds) % 8 != 0)
            kind = BadBannerHeight;
        switch (kind) {
        case VolumeOff:
            NativeCallbacks::volumeOff();
            break;
        case VolumeOn:
            NativeCallbacks::volumeOn();
            break;
        case ShareDone:
            NativeCallbacks::saveShareCallback();
            break;
        case BannerShown:
            NativeCallbacks::resetviewscale(kBannerHeight);
            break;
        case BadBannerHeight:
            NativeCallbacks::resetviewscale(kBadHeights[(i / kKinds) % std::size(kBadHeights)]);
            break;
        case BannerGone:
            NativeCallbacks::resetviewscale1();
            break;
        case BannerFailed:
            NativeCallbacks::failedToLoadBanner();
            break;
        case RewardEarned:
            NativeCallbacks::rewardAdSuccessCallback();
            break;
        case RewardFailed:
            NativeCallbacks::rewardAdFailedCallback();
            break;
        case BuildSettings:
            // Answered on the calling thread (and logged there when malformed).
            out.wrongSettings += NativeCallbacks::initScaleVal() != key;
            out.wrongSettings += NativeCallbacks::initStartApp() != app;
            break;
        case kKinds:
            break;
        }
        ++out.made[kind];
    }
}

/// The build-setting checks warn once a call: the trace keeps every line, the console gets
/// only errors while the test runs.
struct QuietConsole {
    QuietConsole() { ck::setMinimumLogLevel(ck::LogLevel::Error); }
    ~QuietConsole() { ck::setMinimumLogLevel(ck::LogLevel::Info); }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;
};

struct Mode {
    const char* name;
    /// The main thread runs frames while the host threads call; otherwise it waits for them.
    bool framesMeanwhile;
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name;
}

class HostCallbacks : public ::testing::TestWithParam<Mode> {};

TEST_P(HostCallbacks, EveryCallFromFourThreadsLandsOnTheMainThreadOnce) {
    ck::GameHarness::Options options;
    // The autoplayer plays on meanwhile: scenes change, sounds play, ads are asked for. The
    // levels set no volume and no view scale of their own, so every such change is a call's.
    options.startScene = "level_1";
    options.launch = {{"autoplay", "1"}};
    ck::GameHarness h(options);
    h.advance(1.0);
    QuietConsole quiet;
    isShareRunning = true;
    const Tally before = tally(h);
    const double startedAt = h.time();
    ASSERT_TRUE(isMusicOn) << "volumeOn does nothing with the music switched off";

    const bool meanwhile = GetParam().framesMeanwhile;
    std::atomic<bool> go{false};
    std::atomic<int> running{kThreads};
    std::atomic<long> frames{0}, batches{0};
    std::array<Calls, kThreads> calls;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            host(t, go, meanwhile ? &frames : nullptr, batches, calls[t]);
            running.fetch_sub(1, std::memory_order_release);
        });
    go.store(true, std::memory_order_release);
    if (meanwhile) {
        // A frame, then at least one more batch of calls, and so on: a few hundred frames of
        // game time however the threads are scheduled.
        while (running.load(std::memory_order_acquire) > 0) {
            long seen = batches.load(std::memory_order_acquire);
            h.step();
            frames.fetch_add(1, std::memory_order_release);
            while (batches.load(std::memory_order_acquire) == seen &&
                   running.load(std::memory_order_acquire) > 0)
                std::this_thread::yield();
        }
    }
    for (auto& t : threads)
        t.join();

    Calls all;
    for (const Calls& c : calls) {
        for (int k = 0; k < kKinds; ++k)
            all.made[k] += c.made[k];
        all.wrongSettings += c.wrongSettings;
    }
    ASSERT_EQ(std::accumulate(all.made.begin(), all.made.end(), 0L),
              long(kThreads) * kCallsPerThread);
    EXPECT_EQ(all.wrongSettings, 0) << "initScaleVal and initStartApp answer the build settings";

    if (!GetParam().framesMeanwhile) {
        // Nothing ran on the callers' threads: all of it waits for the next frame.
        const Tally waiting = tally(h);
        EXPECT_EQ(waiting.effectsOff, before.effectsOff);
        EXPECT_EQ(waiting.effectsOn, before.effectsOn);
        EXPECT_EQ(waiting.rewardsEarned, before.rewardsEarned);
        EXPECT_EQ(waiting.refusedHeights, before.refusedHeights);
        EXPECT_TRUE(isShareRunning);
    }
    // The frame after the last call runs whatever is still queued.
    h.step();
    const Tally after = tally(h);
    std::printf("[host callbacks] %ld calls from %d threads, %ld frames meanwhile\n",
                long(kThreads) * kCallsPerThread, kThreads, frames.load());

    EXPECT_EQ(after.musicOff - before.musicOff, all.made[VolumeOff]);
    EXPECT_EQ(after.effectsOff - before.effectsOff, all.made[VolumeOff]);
    EXPECT_EQ(after.musicOn - before.musicOn, all.made[VolumeOn]);
    EXPECT_EQ(after.effectsOn - before.effectsOn, all.made[VolumeOn]);
    EXPECT_FALSE(isShareRunning) << "saveShareCallback ends the share";
    EXPECT_EQ(after.refusedHeights - before.refusedHeights, all.made[BadBannerHeight]);
    // The ratio is stored whenever it changes between the banner's and none.
    EXPECT_GE(after.ratioStored - before.ratioStored, 1);
    float ratio = ck::SettingsStore::instance().getFloat("AdScaleRatio");
    EXPECT_TRUE(ratio == 1.0f || std::abs(ratio - kBannerRatio) < 1e-6f) << ratio;
    AdNetwork* ads = AdNetwork::getInstance();
    EXPECT_EQ(ads->bannerAdIndex, bannerAdSequence.size())
        << "each failed banner moves on along the chain until it ends";
    EXPECT_EQ(after.rewardsEarned - before.rewardsEarned, all.made[RewardEarned]);
    EXPECT_EQ(after.rewardsEnded - before.rewardsEnded, all.made[RewardFailed]);
    EXPECT_EQ(after.messageBoxes - before.messageBoxes, after.rewardsFailed - before.rewardsFailed)
        << "every rewarded request that found no ad tells the child so";
    // Whichever reward callback came last decides.
    EXPECT_TRUE(ads->rewardAdResult == 1 || ads->rewardAdResult == 2) << ads->rewardAdResult;

    // Lines logged on the host threads (a build setting that looks wrong) carry the game time
    // of the frame they were logged in.
    for (const auto& e : h.events("log")) {
        if (e.value("text", "").find("build setting") == std::string::npos) continue;
        double t = e.value("t", -1.0);
        ASSERT_TRUE(t >= startedAt && t <= h.time()) << e.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(WhileTheGameRuns, HostCallbacks,
                         ::testing::Values(Mode{"FramesMeanwhile", true},
                                           Mode{"FramesAfterwards", false}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
