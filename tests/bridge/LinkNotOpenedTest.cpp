// A link the parent passed the gate for that the host cannot open (no browser, no mail
// program): a picture, no words, pops up over the scene and goes by itself; a link that opens
// shows nothing.
#include "bridge/LinkNotOpened.h"

#include "BridgeTestSupport.h"
#include "bridge/CommanBridge.h"
#include "desktop/Harness.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <memory>

using ck::GameHarness;

namespace {

class LinkNotOpenedTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.startScene = "Game_Over_Scean";
        // The gate itself is played in its own suite; here the link after it.
        o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
        platform = &bridgetest::installScriptedPlatform(*game);
        game->advance(0.6);
    }

    ck::Node* notice() const { return game->scene()->getChildByName(LinkNotOpened::kName); }

    std::unique_ptr<GameHarness> game;
    bridgetest::ScriptedPlatform* platform = nullptr;
};

// Where the game opens a link after the gate, each way it does.
struct LinkOpener {
    const char* name;
    void (*open)(GameHarness&);
};

const LinkOpener kOpeners[] = {
    {"end_scene_more_apps", [](GameHarness& g) { g.tap(1050, 588); }},
    {"review_rate", [](GameHarness&) { CommanBridge::getInstance()->giveRate(); }},
    {"review_contact", [](GameHarness&) { CommanBridge::getInstance()->contactUs(); }},
};

class LinkNotOpenedBy : public LinkNotOpenedTest,
                        public ::testing::WithParamInterface<LinkOpener> {};

TEST_P(LinkNotOpenedBy, ShowsThePictureThenGoesByItself) {
    GetParam().open(*game);
    ASSERT_FALSE(platform->urls.empty()) << "a link was asked for";
    ck::Node* shown = notice();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->imageName(), nullptr);
    EXPECT_EQ(*shown->imageName(), LinkNotOpened::kPicture) << "a picture, not a label";
    EXPECT_TRUE(shown->getChildren().empty()) << "no words under it";
    game->advance(LinkNotOpened::kSeconds + 0.1);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
}

TEST_P(LinkNotOpenedBy, ALinkThatOpensShowsNothing) {
    platform->opens = [](const std::string&) { return true; };
    GetParam().open(*game);
    ASSERT_FALSE(platform->urls.empty());
    EXPECT_EQ(notice(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Openers, LinkNotOpenedBy, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkNotOpenedTest, TheMailStandsInForTheStoreOnlyWhenItOpens) {
    // Feedback goes to the mail program, else to the store page; only when neither opens.
    platform->opens = [](const std::string& url) { return url.rfind("mailto:", 0) == 0; };
    CommanBridge::getInstance()->contactUs();
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(LinkNotOpenedTest, ASecondFailureRestartsThePictureInsteadOfStackingOne) {
    game->tap(1050, 588);
    game->advance(1.0);
    game->tap(1050, 588);
    int shown = 0;
    for (ck::Node* n : game->scene()->getChildren())
        if (n->getName() == LinkNotOpened::kName) ++shown;
    EXPECT_EQ(shown, 1);
    game->advance(LinkNotOpened::kSeconds - 0.5);
    EXPECT_NE(notice(), nullptr) << "the second failure restarted it";
}

} // namespace
