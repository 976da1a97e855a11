// The desktop's exit question and "saved" badge, drawn in the game over the running scene.
#include "scenes/ExitOverlay.h"

#include "bridge/BridgeTestSupport.h"
#include "desktop/DesktopHost.h"
#include "desktop/Harness.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/platform/RunControl.h"
#include "scenes/SavedNotice.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ck::GameHarness;

namespace {

// Plays the main screen with the desktop host installed, so that the back key and a shared photo
// take the desktop's route. The tests drive the game by keys and taps, then check three things:
// the nodes in the running scene, the events in the trace and the quit request. The host and the
// quit request are shared by the whole process, so TearDown has to put both back.
class ExitQuestion : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.startScene = "Main_Screen";
        game = std::make_unique<GameHarness>(o);
        ck::installDesktopHost();
        game->advance(2.5); // the play button has slid in, the back key is answered
    }
    void TearDown() override {
        // The game goes first, while the host is still installed; the host instance is cleared
        // once nothing of the game is left to call it.
        game.reset();
        ck::HostActivity::setInstance(nullptr);
        // A request left standing would fail the next test that expects none.
        ck::clearQuitRequest();
    }
    // Searched for anew on each call, because the node goes away once the question is answered;
    // don't keep the pointer across a tap or a key.
    ck::Node* overlay() { return game->scene()->getChildByName(ExitOverlay::kName); }
    // The states come in the order they were traced since the game started. Tests compare the
    // whole list, so a surplus event fails them just as a missing one does.
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (auto& e : game->events("exit"))
            out.push_back(e.value("state", ""));
        return out;
    }
    // The step after the tap lets the game act on it before the test looks at the result. A failed
    // ASSERT here ends the helper, not the test.
    void tapNamed(const std::string& name) {
        ck::Node* n = game->find(name);
        ASSERT_NE(n, nullptr) << name;
        bridgetest::tapNode(*game, n);
        game->step();
    }

    std::unique_ptr<GameHarness> game;
};

TEST_F(ExitQuestion, BackAsksInTheGameAndTheSceneBelowWaits) {
    game->keyBack();
    game->step();
    ASSERT_NE(overlay(), nullptr);
    EXPECT_NE(game->find("exitLeave"), nullptr);
    EXPECT_NE(game->find("exitStay"), nullptr);
    // The play button under the veil takes nothing.
    game->tap(562, 107);
    // One second gives a tap that slipped through the veil time to start a transition or change
    // the scene, which the next lines would catch.
    game->advance(1.0);
    EXPECT_EQ(game->sceneName(), "Main_Screen");
    EXPECT_FALSE(game->inTransition());
    EXPECT_FALSE(ck::quitRequested());

    tapNamed("exitStay");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(ck::quitRequested());
    // The main screen does not answer the back key again straight away, so the second question
    // needs this wait.
    game->advance(1.1);
    game->keyBack();
    game->step();
    ASSERT_NE(overlay(), nullptr) << "asked again";
    tapNamed("exitLeave");
    EXPECT_TRUE(ck::quitRequested());
    EXPECT_EQ(states(), (std::vector<std::string>{"open", "stay", "open", "leave"}));
}

TEST_F(ExitQuestion, TheBackKeyWhileAskedMeansStay) {
    game->keyBack();
    game->step();
    ASSERT_NE(overlay(), nullptr);
    game->advance(1.1); // the main screen listens to the back key again by now
    game->keyBack();
    game->step();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(ck::quitRequested());
    // Had the key also reached the main screen, it would have asked again and left a third entry,
    // "open".
    EXPECT_EQ(states(), (std::vector<std::string>{"open", "stay"})) << "the key stopped there";
}

TEST_F(ExitQuestion, ASavedPictureShowsABadgeThatGoesAwayByItself) {
    bridgetest::TempDir pictures;
    ::setenv("XDG_PICTURES_DIR", pictures.str().c_str(), 1);
    std::string shot = game->dataDir() + "Saved_Image.png";
    // Starts like a PNG but holds no image, so it can be saved as a file yet not be shown as a
    // photo.
    testsupport::writeFile(shot, "\x89PNG bytes");
    // The pictures folder is taken from the environment during this call; the variable is dropped
    // right after it so that later tests don't see it.
    ck::HostActivity::instance().callVoidWithString("sharePhoto", shot);
    ::unsetenv("XDG_PICTURES_DIR");
    game->step();
    ck::Node* badge = game->scene()->getChildByName(SavedNotice::kName);
    ASSERT_NE(badge, nullptr);
    auto saved = game->events("saved");
    ASSERT_EQ(saved.size(), 1u);
    // rfind from position 0 can match at the very start alone, so a result of 0 means the saved
    // path begins with the temporary folder.
    EXPECT_EQ(saved[0].value("path", "").rfind(pictures.str(), 0), 0u);
    EXPECT_TRUE(game->events("messagebox").empty());
    EXPECT_EQ(badge->getChildByName(SavedNotice::kPhotoName), nullptr)
        << "a file that is no picture leaves the frame's own sky";
    game->tap(562, 107); // touches pass the badge by
    // Plays just past the badge's lifetime; nothing in the test dismisses it.
    game->advance(SavedNotice::kSeconds + 0.1);
    EXPECT_EQ(game->scene()->getChildByName(SavedNotice::kName), nullptr);
    // The tap was on the play button, and the scene change may be under way or finished by now,
    // depending on how long the badge stays. Both prove that the touch got through.
    EXPECT_TRUE(game->inTransition() || game->sceneName() == "level_1");
}

TEST_F(ExitQuestion, TheBadgeShowsTheSavedPictureItself) {
    bridgetest::TempDir pictures;
    ::setenv("XDG_PICTURES_DIR", pictures.str().c_str(), 1);
    std::string shot = game->dataDir() + "Saved_Image.png";
    // The same file name as in the test above, but with a real image from the assets, so this time
    // the badge has something to load.
    testsupport::writeFile(
        shot, testsupport::readFile(std::string(CK_TEST_DIR) + "/../assets/gameover_Bg.png"));
    ck::HostActivity::instance().callVoidWithString("sharePhoto", shot);
    ::unsetenv("XDG_PICTURES_DIR");
    game->step();
    ck::Node* badge = game->scene()->getChildByName(SavedNotice::kName);
    ASSERT_NE(badge, nullptr);
    auto* photo = dynamic_cast<ck::Sprite*>(badge->getChildByName(SavedNotice::kPhotoName));
    ASSERT_NE(photo, nullptr) << "the saved picture, not a stock one";
    // The box is in the badge's own coordinates, so it compares directly with the badge's size:
    // with a frame 200 wide, the photo must be between 100 and 140 wide.
    ck::Rect box = photo->getBoundingBox();
    ck::Size frame = badge->getContentSize();
    EXPECT_GT(box.size.width, frame.width * 0.5f) << "it fills the frame's window";
    EXPECT_LT(box.size.width, frame.width * 0.7f);
    EXPECT_TRUE(ck::Rect(0, 0, frame.width, frame.height).containsPoint(photo->getPosition()));
    game->advance(SavedNotice::kSeconds + 0.1);
    EXPECT_EQ(game->scene()->getChildByName(SavedNotice::kName), nullptr);
}

} // namespace
