// The autoplayer's reading of the hand, and what it does when the game stops answering.
#include "desktop/autoplay/Autoplay.h"
#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/core/Scene.h"
#include "engine/platform/RunControl.h"
#include "scenes/RatePopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using ck::Autoplay;

using Hand = Autoplay::HandWatcher;
constexpr double kFrame = 1.0 / 60;

struct Sample {
    ck::Vec2 p;
    bool visible;
};

/// Feeds a hand path frame by frame; returns the first result that is not None (and where).
Hand::Result watch(Hand& hand, const std::function<Sample(double)>& path, double seconds,
                   ck::Vec2& from, ck::Vec2& to, double* at = nullptr) {
    for (double t = 0; t < seconds; t += kFrame) {
        Sample s = path(t);
        Hand::Result r = hand.update(s.p, s.visible, t, from, to);
        if (r != Hand::None) {
            if (at) *at = t;
            return r;
        }
    }
    return Hand::None;
}

/// The hint loop: jump to `a`, glide to `b` over `glide` seconds, again and again.
std::function<Sample(double)> glideLoop(ck::Vec2 a, ck::Vec2 b, double glide) {
    return [=](double t) {
        double f = std::fmod(t, glide) / glide;
        return Sample{a + (b - a) * float(f), true};
    };
}

TEST(AutoplayHand, AFullGlideIsAHintFromItsStartToItsEnd) {
    Hand hand;
    ck::Vec2 from, to;
    double at = 0;
    ASSERT_EQ(watch(hand, glideLoop({200, 190}, {527, 280}, 1.0), 5, from, to, &at), Hand::Glide);
    EXPECT_NEAR(from.x, 200, 1);
    EXPECT_NEAR(from.y, 190, 1);
    // The last place seen before the jump back: within one frame's glide of the target.
    EXPECT_NEAR(to.x, 527, 6);
    EXPECT_NEAR(to.y, 280, 2);
    EXPECT_LT(at, 2.1) << "seen by the end of the second loop";
}

TEST(AutoplayHand, GlidesShorterThanHalfASecondAreNoHint) {
    Hand hand;
    ck::Vec2 from, to;
    EXPECT_EQ(watch(hand, glideLoop({100, 100}, {400, 100}, 0.4), 5, from, to), Hand::None);
}

TEST(AutoplayHand, AHandThatBlinksInPlaceAsksForATap) {
    Hand hand;
    ck::Vec2 from, to;
    auto blink = [](double t) { return Sample{{195, 565}, std::fmod(t, 1.0) >= 0.5}; };
    double at = 0;
    ASSERT_EQ(watch(hand, blink, 5, from, to, &at), Hand::Blink);
    EXPECT_EQ(from, ck::Vec2(195, 565));
    EXPECT_GE(at, 1.0);
}

TEST(AutoplayHand, AStillHandThatDoesNotBlinkAsksForNothing) {
    Hand hand;
    ck::Vec2 from, to;
    auto still = [](double) { return Sample{{300, 300}, true}; };
    EXPECT_EQ(watch(hand, still, 5, from, to), Hand::None);
    EXPECT_FALSE(hand.swaying(5, 2.2));
}

TEST(AutoplayHand, SwayingWithoutJumpsIsAStir) {
    Hand hand;
    ck::Vec2 from, to;
    // Left and right across the bowl, one second each way, never jumping.
    auto sway = [](double t) {
        double f = std::fmod(t, 2.0);
        float x = float(f < 1 ? 500 + 60 * f : 560 - 60 * (f - 1));
        return Sample{{x, 265}, true};
    };
    EXPECT_EQ(watch(hand, sway, 3, from, to), Hand::None);
    EXPECT_TRUE(hand.swaying(3, 2.2));
    EXPECT_FALSE(hand.swaying(2.0, 2.2)) << "not before it has swayed long enough";
    EXPECT_NEAR(hand.minPos.x, 500, 1);
    EXPECT_NEAR(hand.maxPos.x, 560, 1);

    Hand gliding;
    watch(gliding, glideLoop({100, 100}, {400, 100}, 1.0), 3, from, to);
    EXPECT_FALSE(gliding.swaying(3, 2.2)) << "a glide loop jumps back";
}

// A level that ignores every touch (as it does while the review prompt runs): the autoplayer
// says which scene stalled and what it waited for, and in the end gives the run up.
TEST(AutoplayWatchdog, AStalledSceneIsLoggedByNameAndTheRunEnds) {
    ck::GameHarness::Options options;
    options.startScene = "level_1";
    options.launch = {{"autoplay", "1"}};
    ck::GameHarness h(options);
    ASSERT_EQ(h.sceneName(), "level_1");
    isReviewRunning = true;
    while (!ck::quitRequested() && h.time() < 300)
        h.step();
    isReviewRunning = false;

    EXPECT_TRUE(ck::quitRequested());
    // Given up is a failure of the run (exit code 3 and the runner's one line), not a log line.
    const ck::RunFailure failure = ck::runFailure();
    EXPECT_EQ(failure.exitCode, 3);
    EXPECT_EQ(failure.why.rfind("the autoplayer gave up in level_1 after 120 s", 0), 0u)
        << failure.why;
    std::vector<std::pair<double, std::string>> errors;
    for (const auto& e : h.events("log"))
        if ((e.value("level", "") == "error" ||
             e.value("text", "").find("giving up") != std::string::npos) &&
            e.value("tag", "") == "AUTOPLAY")
            errors.emplace_back(e.value("t", 0.0), e.value("text", ""));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].second.rfind(
                  "[level_1] nothing has happened for 30 s: waiting for the pointing hand", 0),
              0u)
        << errors[0].second;
    // The items have slid in by 2.5 s; nothing changes after that.
    EXPECT_GT(errors[0].first, 30);
    EXPECT_LT(errors[0].first, 36);
    EXPECT_EQ(errors[1].second.rfind("[level_1] giving up", 0), 0u) << errors[1].second;
    EXPECT_NEAR(errors[1].first - errors[0].first, 90, 1);
}

// What comes up over the game is closed the way a child would, and the game goes on.
TEST(AutoplayPopups, TheReviewPromptIsClosed) {
    ck::GameHarness::Options options;
    options.startScene = "level_1";
    options.launch = {{"autoplay", "1"}};
    ck::GameHarness h(options);
    auto prompt = RatePopup::create();
    ASSERT_TRUE(prompt);
    h.scene()->addChild(std::move(prompt), 5000, "RatePopup");
    ASSERT_TRUE(isReviewRunning);
    h.advance(3);
    EXPECT_EQ(h.find("RatePopup"), nullptr);
    EXPECT_FALSE(isReviewRunning);
    while (h.sceneName() == "level_1" && h.time() < 120)
        h.step();
    EXPECT_EQ(h.sceneName(), "level_2");
}

TEST(AutoplayPopups, DemoInterstitialsAreClosed) {
    ck::GameHarness::Options options;
    options.launch = {{"autoplay", "1"}, {"demo-ads", "1"}};
    ck::GameHarness h(options);
    while (h.sceneName() != "level_2" && h.time() < 120)
        h.step();
    ASSERT_EQ(h.sceneName(), "level_2");
    std::vector<std::pair<double, std::string>> lines;
    for (const auto& e : h.events("log"))
        if (e.value("tag", "") == "DEMO_ADS" &&
            e.value("text", "").find("test ad \"video\"") != std::string::npos)
            lines.emplace_back(e.value("t", 0.0), e.value("text", ""));
    // Level 1's interstitial 0.7 s after it was entered, looked at for a second, then closed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].second.find("on screen"), std::string::npos) << lines[0].second;
    EXPECT_NE(lines[1].second.find("closed"), std::string::npos) << lines[1].second;
    EXPECT_GE(lines[1].first - lines[0].first, 1.0);
    EXPECT_LT(lines[1].first - lines[0].first, 1.5);
}

} // namespace
