// A child who stops at every step of every level and then does only what the hand shows: the
// hand and its circle come back within 6 s, and following the hand's glide with a real drag
// drops what is held (a touch where it points does the step). The real game, in process.
#include "LevelFixture.h"
#include "desktop/Harness.h"
#include "levels/level_1.h"
#include "levels/level_2.h"
#include "levels/level_3.h"
#include "levels/level_4.h"
#include "levels/level_5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>

using ck::GameHarness;
using ck::Vec2;

namespace {

// The hint's promise: it is back this soon after the child stops.
constexpr double kHintWithin = 6.0;
// Only the oven keeps the child waiting longer: it bakes 6.5 s with its door shut.
constexpr double kOvenBakes = 6.5;
// What a touch does shows this soon (the show button opens the final view after 1 s).
constexpr double kAnswerWithin = 1.5;
// A mixer held still finishes its pass well within this.
constexpr double kStillMixingAtMost = 12.0;

/// What a level tells the child-who-follows about itself.
struct Drive {
    /// Changes whenever the child makes progress.
    std::function<std::string()> progress;
    /// The level is done (its next button shows, or it has left).
    std::function<bool()> done;
    /// The mixer is held in the bowl: holding it still mixes on.
    std::function<bool()> mixing = [] { return false; };
    /// The hand's glide carries something to the circle (not so the stirring's sway).
    std::function<bool()> carries = [] { return true; };
    /// How long this step may make the child wait before the hint (beyond kHintWithin).
    std::function<double()> extraWait = [] { return 0.0; };
};

std::string join(std::initializer_list<double> parts) {
    std::string out;
    for (double p : parts) {
        char piece[32];
        std::snprintf(piece, sizeof piece, "%g/", p);
        out += piece;
    }
    return out;
}

class IdleChild {
public:
    IdleChild(GameHarness& game, LevelBase* level, Drive drive)
        : m_game(game), m_level(level), m_drive(std::move(drive)) {}

    /// Stops, waits for the hand, follows it; again until the level is done. Returns the
    /// number of hints followed.
    int playToTheEnd(int atMost) { return playUntil(m_drive.done, atMost); }

    /// The same until `reached` holds when a new hint has shown (it is then not followed).
    int playUntil(const std::function<bool()>& reached, int atMost) {
        int followed = 0;
        double stopped = m_game.time();
        while (followed < atMost) {
            if (m_drive.done()) return followed;
            double allowed = kHintWithin + m_drive.extraWait();
            bool hint = waitForHint(stopped + allowed);
            if (m_drive.done()) return followed;
            if (!hint) {
                ADD_FAILURE() << "no hand and circle within " << allowed << " s of stopping ("
                              << m_drive.progress() << ")";
                return followed;
            }
            if (reached()) return followed;
            std::string before = m_drive.progress();
            const LevelBase::ShownHint& h = m_level->shownHint();
            SCOPED_TRACE(::testing::Message()
                         << "hint " << followed + 1 << " at " << m_game.time()
                         << " s: " << (h.tap ? "tap" : "glide") << " (" << h.from.x << ", "
                         << h.from.y << ") to (" << h.to.x << ", " << h.to.y << "), " << before);
            m_lastFollowed = h.serial;
            follow(h);
            ++followed;
            if (::testing::Test::HasFailure()) return followed;
            // The child stops here. Every follow moves the level on (a button answers after
            // its press), or ends it.
            stopped = m_game.time();
            while (m_drive.progress() == before && !m_drive.done() &&
                   m_game.time() < stopped + kAnswerWithin)
                m_game.step();
            if (!m_drive.done()) {
                EXPECT_NE(m_drive.progress(), before) << "following the hand did nothing";
                if (m_drive.progress() == before) return followed;
            }
        }
        ADD_FAILURE() << "still not there after " << atMost << " hints";
        return followed;
    }

    /// Waits for the next hint (as in playUntil), takes what it shows and lets go far from
    /// its target. True when a new hint with its circle is back within kHintWithin after that.
    bool dropWrongThenWaitForHint() {
        if (!waitForHint(m_game.time() + kHintWithin)) {
            ADD_FAILURE() << "no first hint";
            return false;
        }
        LevelBase::ShownHint h = m_level->shownHint();
        m_lastFollowed = h.serial;
        Vec2 a = screen(h.from);
        // Up to the top of the screen, away from every drop circle.
        m_game.drag(a.x, a.y, a.x, 620, 12, 0.4);
        m_game.step();
        return waitForHint(m_game.time() + kHintWithin);
    }

private:
    /// Frame by frame until a hint newer than the last followed (a blink shows every other half
    /// second) with its circle; false when `until` passes first.
    bool waitForHint(double until) {
        while (m_game.time() <= until) {
            m_game.step();
            if (m_drive.done()) return false;
            const ck::Node* hand = m_level->hintHand;
            const ck::Node* circle = m_level->hintCircle;
            // A hint shown since the last one was followed, on screen with its circle.
            if (hand->isVisible() && hand->runningActionCount() > 0 && circle &&
                circle->isVisible() && m_level->shownHint().serial > m_lastFollowed)
                return true;
        }
        return false;
    }

    Vec2 screen(Vec2 layerPoint) const { return m_level->convertToWorldSpace(layerPoint); }

    void follow(const LevelBase::ShownHint& hint) {
        if (hint.tap) {
            Vec2 p = screen(hint.to);
            m_game.tap(p.x, p.y);
            m_game.step();
            return;
        }
        // The glide ends inside its drop circle.
        if (m_drive.carries()) {
            EXPECT_TRUE(m_level->hintCircle->getBoundingBox().containsPoint(hint.to))
                << "the glide ends at (" << hint.to.x << ", " << hint.to.y
                << "), the circle is at (" << m_level->hintCircle->getPositionX() << ", "
                << m_level->hintCircle->getPositionY() << ")";
        }
        // A finger along the glide: down where it starts, twelve moves to where it ends.
        Vec2 a = screen(hint.from), b = screen(hint.to);
        m_game.down(a.x, a.y);
        m_game.step();
        EXPECT_TRUE(m_level->holding()) << "nothing taken where the glide starts";
        for (int i = 1; i <= 12; ++i) {
            float f = float(i) / 12;
            m_game.move(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
            m_game.step();
        }
        // The mixer dropped into the bowl: the finger rests there and it mixes on.
        double until = m_game.time() + kStillMixingAtMost;
        while (m_drive.mixing() && m_game.time() < until)
            m_game.step();
        EXPECT_FALSE(m_drive.mixing()) << "the mixer held still did not finish its pass";
        if (m_drive.carries()) {
            EXPECT_FALSE(m_level->holding()) << "still held where the glide ends: not dropped";
        }
        m_game.up(b.x, b.y);
        m_game.step();
    }

    GameHarness& m_game;
    LevelBase* m_level;
    Drive m_drive;
    /// The last hint followed: the next to follow is a newer one.
    int m_lastFollowed = 0;
};

// --- One test per level -------------------------------------------------------------------------

class Level1Idle : public leveltest::LevelFixture<level_1> {
protected:
    Level1Idle() : LevelFixture(level_1_names::scene, true) {}
};

TEST_F(Level1Idle, TheHandShowsEveryStepUntilTheNextButton) {
    Drive d;
    d.progress = [&] {
        return join({double(level->step()), double(level->spoonState()),
                     double(level->progressBar->getPercentage()), double(level->finished())});
    };
    d.done = [&] { return level->nextButton->isVisible(); };
    d.carries = [&] { return level->step() != level_1::Step::Stir; };
    IdleChild child(*game, level, d);
    int hints = child.playToTheEnd(40);
    EXPECT_TRUE(d.done());
    EXPECT_GE(hints, 5) << "four items and the stirring";
}

class Level2Idle : public leveltest::LevelFixture<level_2> {
protected:
    Level2Idle() : LevelFixture(level_2_names::scene, false) {}

    Drive level2Drive() {
        Drive d;
        d.progress = [this] {
            return join({double(level->step()), double(level->recipeProgress),
                         double(level->firstMixFlag), double(level->batter[1]->getOpacity()),
                         double(level->batter[4]->getOpacity()), double(level->finished())});
        };
        d.done = [this] { return level->nextButton->isVisible(); };
        d.mixing = [this] {
            return level->heldItem() == level_2::Held::Mixer && level->inBowlFlag;
        };
        return d;
    }
};

TEST_F(Level2Idle, TheHandShowsEveryStepAndAMixerHeldStillMixes) {
    Drive d = level2Drive();
    IdleChild child(*game, level, d);
    int hints = child.playToTheEnd(30);
    EXPECT_TRUE(d.done());
    EXPECT_EQ(hints, 10) << "four eggs, sugar, butter, milk, the mixer, the flour, the mixer";
}

// Mixing left half done: the recipe schedules no hint again; the hand now comes back.
TEST_F(Level2Idle, AMixerHeldStillMixesTurnsAndTheHandComesBackAfterAnEarlyRelease) {
    Drive d = level2Drive();
    IdleChild child(*game, level, d);
    child.playUntil([&] { return level->step() == level_2::Step::Mixer; }, 20);
    ASSERT_EQ(level->step(), level_2::Step::Mixer);
    const LevelBase::ShownHint hint = level->shownHint();
    Vec2 a = level->convertToWorldSpace(hint.from), b = level->convertToWorldSpace(hint.to);
    // The mixer taken where the hand starts and carried to where it ends: into the batter.
    game->down(a.x, a.y);
    game->step();
    game->move(b.x, b.y);
    game->step();
    ASSERT_TRUE(level->inBowlFlag);
    int before = level->batter[1]->getOpacity();

    // One second held still: a step each frame after the first few, as gentle stirring gives.
    std::set<std::string> pictures;
    for (int frame = 0; frame < 60; ++frame) {
        game->step();
        pictures.insert(*level->mixer->imageName());
    }
    int gained = (level->batter[1]->getOpacity() - before) / level_marks::kMixStep;
    EXPECT_GE(gained, 55);
    EXPECT_LE(gained, 60);
    EXPECT_EQ(pictures.size(), 2u) << "the beaters turn while they mix";

    // Let go half done: the hand and its circle come back, pointing at the mixer.
    game->up(b.x, b.y);
    game->step();
    double released = game->time();
    bool back = false;
    while (!back && game->time() < released + kHintWithin) {
        game->step();
        back = level->hintHand->isVisible() && level->hintCircle->isVisible();
    }
    EXPECT_TRUE(back) << "no hint within " << kHintWithin << " s of letting the mixer go";
    EXPECT_EQ(level->shownHint().from, hint.from);
}

class Level3Idle : public leveltest::LevelFixture<level_3> {
protected:
    Level3Idle() : LevelFixture(level_3_names::scene, true) {}

    Drive level3Drive() {
        Drive d;
        d.progress = [this] {
            return join({double(level->step()), double(level->doorState()),
                         double(level->switchState()), double(level->trayState()),
                         double(level->bowlState()), double(level->finished())});
        };
        d.done = [this] { return level->nextButton->isVisible(); };
        d.mixing = [this] {
            return level->heldItem() == level_3::Held::Mixer && level->inBowlFlag;
        };
        d.extraWait = [this] {
            return level->switchState() == level_marks::SwitchState::Baking ? kOvenBakes : 0.0;
        };
        return d;
    }
};

TEST_F(Level3Idle, TheHandShowsEveryStepOfTheOvenToo) {
    Drive d = level3Drive();
    IdleChild child(*game, level, d);
    int hints = child.playToTheEnd(30);
    EXPECT_TRUE(d.done());
    EXPECT_GE(hints, 11) << "one hint a step";
}

// The door may be opened before the big bowl's pour; the recipe's hand then asks to open the
// open door. The hand now asks for the pour first, and guides on to the end.
TEST_F(Level3Idle, ADoorOpenedBeforeThePourStillLeadsToTheEnd) {
    Drive d = level3Drive();
    IdleChild child(*game, level, d);
    child.playUntil([&] { return level->step() == level_3::Step::TrayPour; }, 10);
    ASSERT_EQ(level->step(), level_3::Step::TrayPour);
    Vec2 door = level->convertToWorldSpace(designPoint(Vec2(113, 400)));
    game->tap(door.x, door.y);
    ASSERT_EQ(level->doorState(), level_marks::DoorState::Open);
    game->advance(0.6);
    ASSERT_TRUE(level->hintCircle->isVisible());
    EXPECT_EQ(level->hintCircle->getPosition(), designPoint(Vec2(713, 328))) << "over the tray";
    child.playToTheEnd(20);
    EXPECT_TRUE(d.done());
}

class Level4Idle : public leveltest::LevelFixture<level_4> {
protected:
    Level4Idle() : LevelFixture(level_4_names::scene, false) {}
};

TEST_F(Level4Idle, TheHandShowsEveryCut) {
    Drive d;
    d.progress = [&] { return join({double(level->cutIndex), double(level->finished())}); };
    d.done = [&] { return level->nextButton->isVisible(); };
    IdleChild child(*game, level, d);
    int hints = child.playToTheEnd(30);
    EXPECT_TRUE(d.done());
    EXPECT_EQ(hints, 11) << "one hint a cut";
}

class Level5Idle : public leveltest::LevelFixture<level_5> {
protected:
    Level5Idle() : LevelFixture(level_5_names::scene, false) {}
};

TEST_F(Level5Idle, TheHandShowsEveryPourToppingButtonAndThePhoto) {
    Drive d;
    d.progress = [&] {
        const ck::Sprite* layer = level->glassLayers[std::min(level->glassStep, 10) - 1];
        return join({double(level->glassStep), double(level->stepButton->isVisible()),
                     double(level->showButton->isVisible()), double(level->finalView),
                     double(layer->isVisible())}) +
               (layer->imageName() ? *layer->imageName() : "");
    };
    d.done = [&] { return game->sceneName() != level_5_names::scene || game->inTransition(); };
    IdleChild child(*game, level, d);
    int hints = child.playToTheEnd(40);
    EXPECT_TRUE(d.done());
    // Two dish pours, the cream, seven toppings with their buttons, the photo.
    EXPECT_GE(hints, 18);
}

// --- A wrong drop brings the hand back ----------------------------------------------------------

class WrongDrop : public ::testing::TestWithParam<const char*> {};

TEST_P(WrongDrop, TheHandAndCircleComeBackWithinSixSeconds) {
    GameHarness::Options o;
    o.startScene = GetParam();
    GameHarness game(o);
    game.step();
    auto* level = game.findAs<LevelBase>(GetParam());
    ASSERT_NE(level, nullptr);
    Drive d;
    d.progress = [] { return std::string(); };
    d.done = [] { return false; };
    IdleChild child(game, level, d);
    EXPECT_TRUE(child.dropWrongThenWaitForHint());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WrongDrop,
                         ::testing::Values(level_1_names::scene, level_2_names::scene,
                                           level_3_names::scene, level_4_names::scene,
                                           level_5_names::scene),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
