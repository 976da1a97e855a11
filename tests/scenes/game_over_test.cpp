// The end scene: the saved photo, home, more apps and the back key.
#include "scenes/Game_Over_Scean.h"

#include "app/GameState.h"
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "support/Files.h"
#include "support/HostileImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using ck::GameHarness;

namespace {

// Starts on the main screen with the parent's gate turned off, then moves to the end scene through
// `enter`, with or without a photo on disk. The tests tap fixed screen points or press the back
// key, and read the outcome from the scene's public nodes and from the harness's event trace. Game
// time moves just when a test advances it, so the waits are exact.
class EndScene : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.startScene = "Main_Screen";
        // Today's flow as --no-parental-gate keeps it (parental_gate_test plays the gate).
        o.launch["no-parental-gate"] = "1";
        game = std::make_unique<GameHarness>(o);
    }

    // Enters the end scene as Level 5 does, after the photo (if any) was written.
    Game_Over_Scean* enter(bool withPhoto) {
        // The photo has to be on disk before the scene is made, or the scene comes up with an
        // empty picture.
        if (withPhoto) {
            ck::Texture photo(1136, 640);
            for (int i = 0; i < 1136 * 640; ++i)
                photo.pixels()[i] = 0xff3366ccu;
            EXPECT_TRUE(photo.savePng(game->dataDir() + "/Cake_Decoration_Photo.png"));
        }
        ck::Director::instance().replaceSceneWithFade(Game_Over_Scean::createScene(), 0.5);
        // Past the 0.5 s fade, so the scene takes touches when the test gets it. The returned
        // pointer is good until the scene is replaced.
        game->advance(0.6);
        return game->findAs<Game_Over_Scean>("Game_Over_Scean");
    }

    // Counts from the start of the run, the starting scene included, so a test should compare with
    // a count taken earlier and not with a fixed number.
    int scenesNamed(const std::string& name) {
        int n = 0;
        for (auto& e : game->events("scene"))
            if (e.value("name", "") == name) ++n;
        return n;
    }

    std::unique_ptr<GameHarness> game;
};

TEST_F(EndScene, ShowsThePhotoAtSixTenths) {
    auto* end = enter(true);
    ASSERT_NE(end, nullptr);
    // At six tenths, the 1136 x 640 photo measures 681.6 x 384; its centre must lie at (939, 410).
    ck::Rect box = end->picture->getBoundingBox();
    EXPECT_NEAR(box.size.width, 1136 * 0.6, 0.01);
    EXPECT_NEAR(box.size.height, 640 * 0.6, 0.01);
    EXPECT_NEAR(box.origin.x + box.size.width / 2, 939, 0.01);
    EXPECT_NEAR(box.origin.y + box.size.height / 2, 410, 0.01);
}

TEST_F(EndScene, ItIsSnowingOnScreenFromTheFirstSecond) {
    auto* end = enter(true); // 0.6 s in
    ASSERT_NE(end, nullptr);
    EXPECT_FLOAT_EQ(end->snow->getSpeed(), 50);
    // Counts flakes on the 1136 x 640 screen, split at half height with y growing upwards. At
    // speed 50, 0.6 s carry a flake about 30 units, far short of the 320 from the top edge to the
    // lower half, so flakes down there mean the snow was already spread out when the scene came
    // up.
    int low = 0, high = 0;
    for (const ck::Particle& p : end->snow->particles()) {
        ck::Vec2 w = end->snow->convertToWorldSpace(p.position);
        if (w.x < 0 || w.x > 1136 || w.y < 0 || w.y > 640) continue;
        ++(w.y < 320 ? low : high);
    }
    EXPECT_GT(low, 10) << "flakes already near the bottom";
    EXPECT_GT(high, 10) << "and near the top";
}

TEST_F(EndScene, ComesUpWithoutAPhotoAndSaysWhy) {
    auto* end = enter(false);
    ASSERT_NE(end, nullptr);
    // A missing photo leaves the sprite with an empty texture rather than a null one, so the
    // texture can be asked without a check.
    EXPECT_TRUE(end->picture->getTexture()->isEmpty());
    bool logged = false;
    for (auto& e : game->events("log"))
        if (e.value("level", "") == "error" &&
            e.value("text", "").find("Cake_Decoration_Photo.png") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
}

// The photo is read from the data folder, where anything may lie: it goes through the same
// header check as every image, and the scene comes up with its empty frame. Each fault is
// logged once a run, and the FIFO and the link to a device are told apart.
TEST_F(EndScene, AHostilePhotoGivesTheEmptyFrameAndALogLine) {
    const std::string photo = game->dataDir() + "Cake_Decoration_Photo.png"; // ends with /
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"20000 x 20000 is larger",
         [&] { testsupport::writeFile(photo, testsupport::pngClaiming(20000, 20000)); }},
        {"it is a FIFO", [&] { ASSERT_EQ(::mkfifo(photo.c_str(), 0644), 0); }},
        {"it is a device", [&] { std::filesystem::create_symlink("/dev/zero", photo); }},
    };
    for (const auto& [why, make] : cases) {
        // Clears the previous case's file, since mkfifo and create_symlink both fail on a path
        // that exists. For the link this removes the link itself and leaves the device alone.
        std::filesystem::remove(photo);
        // The path is the same in each case, so a cached result would keep the new file from being
        // read.
        ck::TextureCache::instance().removeAll();
        make();
        auto* end = enter(false);
        ASSERT_NE(end, nullptr) << why;
        EXPECT_TRUE(end->picture->getTexture()->isEmpty()) << why;
        // The log covers the whole run and the cases share one game, so lines are matched by
        // reason as well as by path. Exactly one is wanted: none means a silent failure, two a
        // repeated complaint.
        int lines = 0;
        for (auto& e : game->events("log"))
            if (e.value("text", "").find(why) != std::string::npos &&
                e.value("text", "").find(photo) != std::string::npos)
                ++lines;
        EXPECT_EQ(lines, 1) << why;
    }
}

TEST_F(EndScene, HomeTwiceWithinHalfASecondMakesOneTransition) {
    auto* end = enter(true);
    ASSERT_NE(end, nullptr);
    int before = scenesNamed("Main_Screen");
    game->tap(71, 588);
    game->advance(0.3);
    game->tap(71, 588);
    // This is 0.75 s after the first tap and 0.45 s after the second. The half second of the first
    // tap ran out at 0.5, so still being here shows that the second tap began the wait anew; it
    // ends at 0.8, before the next check at 0.85.
    game->advance(0.45);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean") << "the second tap restarted the wait";
    game->advance(0.1);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
    // Leaves time for a second transition to show itself before the count is taken.
    game->advance(1.0);
    EXPECT_EQ(scenesNamed("Main_Screen"), before + 1);
}

TEST_F(EndScene, MoreAppsOpensTheStorePageEachTime) {
    auto* end = enter(true);
    ASSERT_NE(end, nullptr);
    // Two taps with no time between them must give two openings, unlike the home button, which
    // merges them.
    game->tap(1050, 588);
    game->tap(1050, 588);
    auto urls = game->events("url");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0].value("url", "").find("/store/apps/developer?id="), std::string::npos);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
}

TEST_F(EndScene, ButtonsAndBackWaitWhileTheReviewPromptIsUp) {
    auto* end = enter(true);
    ASSERT_NE(end, nullptr);
    // Set by hand, with no prompt on the screen, so that the flag alone is tested. It is a global
    // and has to be false again before the test ends.
    isReviewRunning = true;
    game->tap(71, 588);
    // Longer than the home button's half-second wait, so a tap that had been accepted would have
    // left the scene by now.
    game->advance(0.7);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean");
    game->keyBack();
    game->advance(0.1);
    EXPECT_EQ(game->sceneName(), "Game_Over_Scean") << "back closes the prompt instead";
    isReviewRunning = false;
    // The same key now works, which shows that the flag was what held it back. Back leaves within
    // 0.1 s, without the home button's wait.
    game->keyBack();
    game->advance(0.1);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
}

} // namespace
