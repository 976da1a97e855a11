// 200 games in a row in one process, played by the autoplayer as a child would play them all
// afternoon: every game goes through every scene, logs no error, and the resident memory after
// the last game is what it was after game 20. Under LeakSanitizer nothing may leak.
#include "desktop/Harness.h"
#include "desktop/autoplay/Autoplay.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/Trace.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CK_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CK_SOAK_ASAN 1
#endif
#ifdef CK_SOAK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using ck::Autoplay;

constexpr int kGames = 200;
// The first games warm the caches (textures, sounds, particle files); from here on nothing
// may grow.
constexpr int kWarmGames = 20;
constexpr double kMaxGrowth = 0.05;
constexpr double kSampleDelay = 2.0;
// A game is about two and a half minutes of game time; a stuck one ends the loop.
constexpr double kVirtualLimit = kGames * 400.0;

/// VmRSS of this process in kB (0 when /proc is not there). Free heap pages go back to the
/// system first: what stays resident is what the game still holds, not how the allocator
/// happened to lay out the last game's garbage.
long residentKb() {
    malloc_trim(0);
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

/// Heap bytes the program still holds (kB), whatever the allocator keeps around them (0 under
/// AddressSanitizer, which has an allocator of its own).
long heapKb() {
    struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}

/// The scenes a game passes through after the main screen, up to the next main screen.
const std::vector<std::string> kGameScenes = {"level_1", "level_2",         "level_3",    "level_4",
                                              "level_5", "Game_Over_Scean", "Main_Screen"};

struct GameRecord {
    std::vector<std::string> scenes;
    std::vector<std::string> errors;
};

/// What the trace holds since the last call (scene names, error lines); then empties it and
/// the recording audio player's list of calls, so the test's own records do not grow.
GameRecord takeTrace(ck::GameHarness& h) {
    h.audio().clear();
    GameRecord r;
    for (const auto& e : ck::Trace::instance().events()) {
        std::string ev = e.value("ev", "");
        if (ev == "scene")
            r.scenes.push_back(e.value("name", ""));
        else if (ev == "log" && e.value("level", "") == "error")
            r.errors.push_back(e.value("tag", "") + ": " + e.value("text", ""));
    }
    ck::Trace::instance().clearEvents();
    return r;
}

TEST(Soak, TwoHundredGamesInOneProcessKeepMemoryFlat) {
    long rssWarm = 0, rssLast = 0, rssStart = 0, heapWarm = 0, heapLast = 0;
    // VmRSS every kWarmGames games: a leak climbs steadily, a one-off allocation steps once.
    std::string profile;
    int finished = 0;
    bool quit = false;
    double gameTime = 0;
    // One malloc arena for every thread: the pages a worker thread freed go back to the system
    // with the rest, and resident memory then follows what the game holds.
    mallopt(M_ARENA_MAX, 1);
    auto wallStart = std::chrono::steady_clock::now();
    {
        ck::GameHarness::Options options;
        options.seed = 3;
        options.launch = {{"autoplay", "1"}, {"games", std::to_string(kGames)}};
        ck::GameHarness h(options);
        Autoplay* autoplay = Autoplay::current();
        ASSERT_NE(autoplay, nullptr) << "the launch option did not install the autoplayer";
        rssStart = residentKb();

        int seen = 0, sampleGame = 0;
        double sampleAt = -1;
        // After the last game the autoplayer asks to quit; its sample is still taken.
        while ((!ck::quitRequested() || sampleAt >= 0) && h.time() < kVirtualLimit) {
            h.step();
            if (sampleAt >= 0 && h.time() >= sampleAt) {
                // Pictures decode in the background after each photo; measure once they are in.
                ck::TextureCache::instance().waitForPreload();
                long rss = residentKb();
                profile += " " + std::to_string(rss);
                long heap = heapKb();
                if (heap) profile += "/" + std::to_string(heap);
                if (sampleGame == kWarmGames) rssWarm = rss, heapWarm = heap;
                if (sampleGame == kGames) rssLast = rss, heapLast = heap;
                sampleAt = -1;
            }
            int done = autoplay->gamesFinished();
            if (done == seen) continue;
            seen = done;
            // The main screen after a game has just been entered: the same point in every game.
            // Memory is read a moment later, once the fade has let go of the end scene.
            if (done % kWarmGames == 0) {
                sampleGame = done;
                sampleAt = h.time() + kSampleDelay;
            }
            GameRecord game = takeTrace(h);
            if (done == 1) {
                // The launch comes first: splash and main screen.
                ASSERT_GE(game.scenes.size(), size_t(2));
                EXPECT_EQ(game.scenes[0], "SplashScreen");
                EXPECT_EQ(game.scenes[1], "Main_Screen");
                game.scenes.erase(game.scenes.begin(), game.scenes.begin() + 2);
            }
            EXPECT_EQ(game.scenes, kGameScenes) << "game " << done;
            EXPECT_EQ(game.errors, std::vector<std::string>{}) << "game " << done;
            if (HasFailure()) break;
        }
        finished = autoplay->gamesFinished();
        quit = ck::quitRequested();
        gameTime = h.time();
    }
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("[soak] %d games in %.1f s (%.0f s of game time, %.2f s a game); VmRSS at "
                "launch %ld kB, after game %d %ld kB, after game %d %ld kB (%+.2f %%)\n",
                finished, wall, gameTime, finished ? wall / finished : 0.0, rssStart, kWarmGames,
                rssWarm, kGames, rssLast,
                rssWarm ? 100.0 * double(rssLast - rssWarm) / double(rssWarm) : 0.0);
    std::printf("[soak] VmRSS [/ heap in use] (kB) every %d games:%s\n", kWarmGames,
                profile.c_str());
    std::printf("[soak] heap in use after game %d %ld kB, after game %d %ld kB\n", kWarmGames,
                heapWarm, kGames, heapLast);

    ASSERT_EQ(finished, kGames) << "the autoplayer stopped after " << finished << " games";
    EXPECT_TRUE(quit) << "the autoplayer asks to quit after the last game";
    ASSERT_GT(rssWarm, 0) << "no /proc/self/status to read";
#ifdef CK_SOAK_ASAN
    // AddressSanitizer holds freed memory in quarantine (up to 256 MB), so resident memory
    // says nothing here; the leak check below does.
    std::printf("[soak] growth not judged against %.0f %% under AddressSanitizer\n",
                100 * kMaxGrowth);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks (see above)";
#elif defined(CK_SOAK_EMULATED)
    // qemu keeps some memory of every thread that ended, so resident memory climbs with the
    // emulator's own bookkeeping; the heap the game holds is what must stay flat.
    std::printf("[soak] under emulation: the heap in use is judged, not VmRSS\n");
    ASSERT_GT(heapWarm, 0) << "no heap figure from mallinfo2";
    EXPECT_LT(double(heapLast - heapWarm), kMaxGrowth * double(heapWarm))
        << "the heap grew from " << heapWarm << " kB after game " << kWarmGames << " to "
        << heapLast << " kB after game " << kGames;
    EXPECT_GT(double(heapLast - heapWarm), -kMaxGrowth * double(heapWarm))
        << "the heap fell from " << heapWarm << " kB to " << heapLast
        << " kB: the measure is not steady";
#else
    EXPECT_LT(double(rssLast - rssWarm), kMaxGrowth * double(rssWarm))
        << "resident memory grew from " << rssWarm << " kB after game " << kWarmGames << " to "
        << rssLast << " kB after game " << kGames;
    EXPECT_GT(double(rssLast - rssWarm), -kMaxGrowth * double(rssWarm))
        << "resident memory fell from " << rssWarm << " kB to " << rssLast
        << " kB: the measure is not steady";
#endif
}

} // namespace
