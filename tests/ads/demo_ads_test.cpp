// The desktop's demo ads inside the running game: the banner strip, the squeeze it causes and
// follows from scene to scene, and full-window test ads that take every touch until a tap.
#include "AdTestSupport.h"

#include "ads/DemoAdKit.h"
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WallClock.h"

#include <gtest/gtest.h>

namespace {

class DemoAds : public ::testing::Test {
protected:
    void SetUp() override {
        AdNetwork::destroyInstance();
        ck::GameHarness::Options o;
        o.launch = {{"ad-config-url", service.url()}, {"demo-ads", "1"}};
        ck::AdKit::setInstance(nullptr);
        game = std::make_unique<ck::GameHarness>(o);
        // After the launch, which may put in a clock of its own.
        ck::setWallClock([this] { return now; });
        // The splash brings the ad layer at 1 s and the kit at 3.1 s; the banner's squeeze
        // takes 1 s more; the main screen's buttons are in place by then.
        game->advance(6.0);
        ASSERT_EQ(game->sceneName(), "Main_Screen");
        ASSERT_NE(dynamic_cast<ck::DemoAdKit*>(&ck::AdKit::instance()), nullptr)
            << "\"demo-ads\" picks the demo kit";
    }
    void TearDown() override {
        game.reset();
        AdNetwork::destroyInstance();
        ck::AdKit::setInstance(nullptr);
        ck::setWallClock({});
    }

    ck::Scene* scene() const { return ck::Director::instance().getRunningScene(); }
    ck::Node* view(const char* name) const { return scene()->getChildByName(name); }
    bool untilScene(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            if (game->sceneName() == name && !game->inTransition()) return true;
            game->step();
        }
        return false;
    }
    /// The window rectangle a node's picture covers, in design units.
    static ck::Rect onScreen(ck::Node* node) {
        ck::Size s = node->getContentSize();
        ck::Vec2 a = node->convertToWorldSpace({0, 0}),
                 b = node->convertToWorldSpace({s.width, s.height});
        return ck::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }

    int64_t now = 1'800'000'000;
    adtest::ConfigServer service;
    std::unique_ptr<ck::GameHarness> game;
};

void expectRect(const ck::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 0.01);
    EXPECT_NEAR(r.origin.y, y, 0.01);
    EXPECT_NEAR(r.size.width, w, 0.01);
    EXPECT_NEAR(r.size.height, h, 0.01);
}

TEST_F(DemoAds, TheBannerSqueezesTheViewAndCoversTheWindowBottom) {
    const float ratio = 1.0f - 64.0f / 640.0f;
    EXPECT_FLOAT_EQ(ck::SettingsStore::instance().getFloat("AdScaleRatio"), ratio);
    EXPECT_FLOAT_EQ(scene()->getScaleY(), ratio);
    ck::Node* banner = view("demoAdBanner");
    ASSERT_NE(banner, nullptr);
    expectRect(onScreen(banner), 0, 0, 1136, 64);
}

TEST_F(DemoAds, AFullWindowAdTakesEveryTouchUntilATapAndTheBannerFollows) {
    AdNetwork::getInstance()->showInterstitial();
    game->step();
    ck::Node* full = view("demoAdFull");
    ASSERT_NE(full, nullptr) << "the first interstitial shows at once";
    expectRect(onScreen(full), 0, 0, 1136, 640);

    // The tap on the play button only closes the test ad.
    game->tap(562, 107);
    game->advance(1.0);
    EXPECT_EQ(view("demoAdFull"), nullptr);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
    EXPECT_FALSE(game->inTransition()) << "the touch never reached the main screen";

    now += 31;
    game->tap(562, 107);
    ASSERT_TRUE(untilScene("level_1"));
    EXPECT_FLOAT_EQ(scene()->getScaleY(), 0.9f);
    ASSERT_NE(view("demoAdBanner"), nullptr) << "the banner is in the next scene too";
    expectRect(onScreen(view("demoAdBanner")), 0, 0, 1136, 64);

    game->advance(0.8); // Level 1 asks for an interstitial 0.7 s after it starts
    ASSERT_NE(view("demoAdFull"), nullptr);
    int shown = 0;
    for (auto& e : game->events("ad"))
        if (e.value("call", "") == "show" && e.value("network", "") == "UNITY") ++shown;
    EXPECT_EQ(shown, 2);
    game->tap(300, 300);
    game->step();
    EXPECT_EQ(view("demoAdFull"), nullptr);
}

TEST_F(DemoAds, ARewardedTestVideoEarnsItsRewardWhenClosed) {
    rewardAdSequence = {"ADMOB"};
    AdNetwork* ads = AdNetwork::getInstance();
    ads->showRewardAdWithSequence();
    game->step();
    ck::Node* video = view("demoAdFull");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(*video->imageName(), "demo:video");
    game->tap(568, 320);
    EXPECT_EQ(ads->rewardAdResult, 1);
    EXPECT_EQ(game->events("messagebox").size(), 0u);
}

} // namespace
