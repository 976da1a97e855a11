// A whole autoplayed game, and the idle main screen, drawn every frame with the damage check on:
// every frame redrawn only where it changed must be the whole redraw's, pixel for pixel.
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/platform/RunControl.h"

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CK_DAMAGE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CK_DAMAGE_SANITIZED 1
#endif

namespace {

constexpr double kVirtualLimit = 900;
// Nothing listens there: the configuration request fails at once and the same way every run.
constexpr const char* kNoAdService = "http://127.0.0.1:9/advertisement/ads/list";

TEST(DamageCheck, AWholeGameRedrawnWhereItChangedIsTheWholeRedrawEveryFrame) {
#ifdef CK_DAMAGE_SANITIZED
    // Two draws a frame for a whole game take minutes under the sanitizers; the compositor's
    // damage tests check the same logic on small frames.
    GTEST_SKIP() << "too slow under the sanitizers";
#endif
    ck::GameHarness::Options options;
    options.seed = 7;
    options.draw = true;
    options.launch = {{"autoplay", "1"}, {"games", "1"}, {"ad-config-url", kNoAdService}};
    ck::GameHarness h(options);
    ck::Compositor& compositor = ck::Director::instance().compositor();
    compositor.setDamageCheck(true);
    long frames = 0, unchanged = 0;
    while (!ck::quitRequested() && h.time() < kVirtualLimit) {
        uint64_t drawn = ck::Director::instance().drawnFrames();
        h.step();
        ++frames;
        unchanged += ck::Director::instance().drawnFrames() == drawn;
    }
    compositor.setDamageCheck(false);
    EXPECT_TRUE(ck::quitRequested()) << "the game did not finish";
    EXPECT_EQ(compositor.damageCheckFailures(), 0u);
    // Some frames of a game change nothing at all (a level waiting for the child's finger).
    EXPECT_GT(unchanged, 0);
    std::printf("[damage] %ld frames, %ld of them without a change\n", frames, unchanged);
}

// The main screen left alone: its snow born and melting shifts the sprites drawn after it in the
// draw list, its title and buttons bob and wobble.
TEST(DamageCheck, TheIdleMainScreenRedrawnWhereItChangedIsTheWholeRedrawEveryFrame) {
#ifdef CK_DAMAGE_SANITIZED
    GTEST_SKIP() << "too slow under the sanitizers";
#endif
    ck::GameHarness::Options options;
    options.seed = 7;
    options.draw = true;
    options.startScene = "Main_Screen";
    options.launch = {{"ad-config-url", kNoAdService}};
    ck::GameHarness h(options);
    ck::Compositor& compositor = ck::Director::instance().compositor();
    compositor.setDamageCheck(true);
    // Two rounds of the entrance and the title's bob and wobble.
    const uint64_t drawnBefore = ck::Director::instance().drawnFrames();
    while (!ck::quitRequested() && h.time() < 10)
        h.step();
    compositor.setDamageCheck(false);
    EXPECT_GT(ck::Director::instance().drawnFrames() - drawnBefore, 500u) << "the snow falls";
    EXPECT_EQ(compositor.damageCheckFailures(), 0u);
}

} // namespace
