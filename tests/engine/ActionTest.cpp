/*
 * Checks when actions fire, where they end and how they stop, by attaching them to nodes of a
 * small stage and stepping the director with chosen frame lengths. Tests attach their actions
 * before the stage runs, so the first step is the first time an action receives. Callbacks write
 * to locals captured by reference, and the tests that need to know the frame of a call advance the
 * director in their own loop, whose counter the callback reads. Positions and percentages are
 * compared with a tolerance midway but exactly at the end.
 */
#include "EngineTestSupport.h"

#include "engine/core/Action.h"
#include "engine/ui/ProgressTimer.h"

#include <cmath>

namespace ck {
namespace {

using test::EngineTest;
using test::makeStage;

// --- When a delayed call fires ---------------------------------------------------------------

struct DelayCase {
    // Also becomes the last part of the generated test's name, so it must be unique and hold only
    // letters, digits and underscores; 0.7 is written 0_7.
    const char* name;
    double delay, dt;
    int frame; // the first frame (1 = the scene's first) whose accumulated time reaches the delay
};
// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails, so it has to stay in the namespace of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

class DelayTiming : public EngineTest, public testing::WithParamInterface<DelayCase> {};

// With a delay of 0.7 s at 7 frames a second, four frames add up to 0.571 s and five to 0.714 s,
// so the call belongs to frame 5.
TEST_P(DelayTiming, DelayThenCallFiresInTheFrameThatReachesTheDelay) {
    const DelayCase c = GetParam();
    auto stage = makeStage();
    // The frame counter is still 0 while the stage is being started, so a call made too early
    // records 0 and matches no case.
    int firedIn = 0, frame = 0, calls = 0;
    // Set up before the scene runs, as a scene's set-up does.
    stage.layer->runAction(sequence(delay(c.delay), call([&] {
                                        firedIn = frame;
                                        ++calls;
                                    })));
    run(stage);
    // Five frames more than needed, so that a call fired twice shows up in the count.
    for (frame = 1; frame <= c.frame + 5; ++frame)
        director().step(c.dt);
    EXPECT_EQ(firedIn, c.frame);
    EXPECT_EQ(calls, 1);
}

// Uses the same table as the action version, which holds both ways of delaying a call to the same
// frame.
TEST_P(DelayTiming, ScheduleOnceFiresInTheFrameThatReachesTheDelay) {
    const DelayCase c = GetParam();
    auto stage = makeStage();
    int firedIn = 0, frame = 0, calls = 0;
    stage.layer->scheduleOnce(
        [&] {
            firedIn = frame;
            ++calls;
        },
        c.delay, "key");
    run(stage);
    for (frame = 1; frame <= c.frame + 5; ++frame)
        director().step(c.dt);
    EXPECT_EQ(firedIn, c.frame);
    EXPECT_EQ(calls, 1);
}

// Many rows put the delay exactly on a frame's end, such as 42 × 1/60 = 0.7, where rounding in the
// summed frame times could push the call one frame late. The last two cover the extremes: a zero
// delay waits for the first frame, and a frame longer than the delay fires it at once.
INSTANTIATE_TEST_SUITE_P(Engine, DelayTiming,
                         testing::Values(DelayCase{"d0_7_at_60Hz", 0.7, 1.0 / 60, 42},
                                         DelayCase{"d0_7_at_7Hz", 0.7, 1.0 / 7, 5},
                                         DelayCase{"d0_7_at_10Hz", 0.7, 0.1, 7},
                                         DelayCase{"d0_1_at_60Hz", 0.1, 1.0 / 60, 6},
                                         DelayCase{"d0_3_at_60Hz", 0.3, 1.0 / 60, 18},
                                         DelayCase{"d1_at_60Hz", 1.0, 1.0 / 60, 60},
                                         DelayCase{"d3_5_at_60Hz", 3.5, 1.0 / 60, 210},
                                         DelayCase{"d0_5_at_30Hz", 0.5, 1.0 / 30, 15},
                                         DelayCase{"d0_at_60Hz", 0.0, 1.0 / 60, 1},
                                         DelayCase{"d0_3_in_one_long_frame", 0.3, 0.5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Zero-length steps and leftover time -----------------------------------------------------

TEST_F(EngineTest, ZeroLengthBodyOfRepeatForeverRunsOncePerFrame) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    int direct = 0, inSequence = 0;
    // A body without length uses up no time, so repeating it until the frame's time is spent would
    // never finish. The rule tested is one round a frame, for a bare call and for a sequence made
    // only of instant steps.
    node->runAction(repeatForever(call([&] { ++direct; })));
    node->runAction(
        repeatForever(sequence(place({1, 2}), show(), delay(0), call([&] { ++inSequence; }))));
    run(stage);
    frames(5);
    EXPECT_EQ(direct, 5);
    EXPECT_EQ(inSequence, 5);
    // Neither repeat ever ends by itself, so both still count as running.
    EXPECT_EQ(node->runningActionCount(), 2);
}

TEST_F(EngineTest, InstantStepsAfterADelayAllRunInTheFrameTheDelayEnds) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->setVisible(false);
    std::vector<int> log;
    int frame = 0;
    // The delay of 0.25 s is reached in the third frame of 0.1 s. The steps behind it take no
    // time, and the zero delay does not cost a frame either, so both calls log 3.
    node->runAction(sequence(delay(0.25), call([&] { log.push_back(frame); }), place({7, 8}),
                             show(), delay(0), call([&] { log.push_back(frame); })));
    run(stage);
    for (frame = 1; frame <= 4; ++frame)
        director().step(0.1);
    EXPECT_EQ(log, (std::vector<int>{3, 3}));
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(EngineTest, LeftoverTimeOfADelayMovesTheNextStep) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->runAction(sequence(delay(0.25), moveTo(1.0, {100, 0})));
    run(stage);
    frames(3, 0.1); // 0.3 s: the delay ended 0.05 s ago
    // The move has had 0.05 s of its 1 s, which is 5 of 100 units. Were the leftover dropped, it
    // would stand at 0 here and at 10 a frame later.
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    frames(1, 0.1);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    frames(20, 0.1);
    EXPECT_EQ(node->getPositionX(), 100);
}

TEST_F(EngineTest, RepeatForeverCarriesLeftoverIntoTheNextRound) {
    auto stage = makeStage();
    std::vector<int> fired;
    int frame = 0;
    // The first round ends in frame 3 with 0.05 s to spare, which counts towards the second, due
    // at 0.5 s in frame 5. If every round began afresh, the calls would come in frames 3, 6 and 9.
    stage.layer->runAction(
        repeatForever(sequence(delay(0.25), call([&] { fired.push_back(frame); }))));
    run(stage);
    for (frame = 1; frame <= 10; ++frame)
        director().step(0.1);
    // Due at 0.25, 0.5, 0.75 and 1.0 s.
    EXPECT_EQ(fired, (std::vector<int>{3, 5, 8, 10}));
}

// --- Paths and end values --------------------------------------------------------------------

TEST_F(EngineTest, JumpToPeaksInTheMiddleOfEachJumpAndEndsOnTheTarget) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->setPosition(0, 10);
    // Two jumps share the 2 s and the 200 units, so each takes 1 s, covers 100 units and rises 50
    // above the base line at 10, giving peaks at y = 60.
    node->runAction(jumpTo(2.0, {200, 10}, 50, 2));
    run(stage);
    struct Sample {
        float x, y;
    };
    // One sample every 0.25 s: the middle and the end of each of the two jumps.
    const Sample expected[] = {{50, 60}, {100, 10}, {150, 60}, {200, 10}};
    for (const Sample& s : expected) {
        // Two frames of 0.25 s bring the node half a jump further, so the samples alternate
        // between a peak and a landing.
        frames(2, 0.25);
        EXPECT_NEAR(node->getPositionX(), s.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), s.y, 1e-3);
    }
    EXPECT_EQ(node->runningActionCount(), 0);
}

// Each action must land exactly on its target, even where from + (to − from) rounds away.
TEST_F(EngineTest, IntervalActionsEndExactlyOnTheirTargets) {
    auto stage = makeStage();
    Node* mover = stage.layer->addChild(Node::create());
    Node* jumper = stage.layer->addChild(Node::create());
    Node* scaler = stage.layer->addChild(Node::create());
    // The two axes go in opposite directions, one shrinking to a small value and the other growing
    // to a large negative one, so each axis needs its own exact end value.
    mover->setPosition(435.5f, 0.7f);
    jumper->setPosition(435.5f, 0.7f);
    scaler->setScale(0.7f, 435.5f);
    mover->runAction(moveTo(0.3, {-250.3f, 0.1f}));
    jumper->runAction(jumpTo(0.3, {-250.3f, 0.1f}, 30, 3));
    scaler->runAction(scaleTo(0.3, 0.1f, -250.3f));
    run(stage);
    frames(20);
    // These comparisons are exact on purpose; a tolerance would hide the rounding this test is
    // about.
    EXPECT_EQ(mover->getPosition(), Vec2(-250.3f, 0.1f));
    EXPECT_EQ(jumper->getPosition(), Vec2(-250.3f, 0.1f));
    EXPECT_EQ(scaler->getScaleX(), 0.1f);
    EXPECT_EQ(scaler->getScaleY(), -250.3f);
}

struct RotateCase {
    float from, to;
    float halfway; // rotation − from at half time
};
void PrintTo(const RotateCase& c, std::ostream* os) {
    *os << c.from << " to " << c.to;
}

class RotateToShortestWay : public EngineTest, public testing::WithParamInterface<RotateCase> {};

// From 350 to 10 the plain difference is -340, which is the same turn as +20, so halfway the node
// has turned +10. The final angle must be the one asked for, 10, and not the equivalent 370 that
// adding the turn would give.
TEST_P(RotateToShortestWay, TurnsTheShortWayAndEndsOnTheAskedAngle) {
    const RotateCase c = GetParam();
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->setRotation(c.from);
    node->runAction(rotateTo(1.0, c.to));
    run(stage);
    frames(1, 0.5);
    EXPECT_NEAR(node->getRotation() - c.from, c.halfway, 1e-3);
    frames(1, 0.5);
    EXPECT_EQ(node->getRotation(), c.to);
}

// The rows cross zero both ways, include a negative start, and have one more than a whole turn
// away: from 720 to 10 is -710, which is +10 after adding two turns, so 5 at half time. Equal
// angles must not turn at all.
INSTANTIATE_TEST_SUITE_P(Engine, RotateToShortestWay,
                         testing::Values(RotateCase{350, 10, 10}, RotateCase{10, 350, -10},
                                         RotateCase{0, 90, 45}, RotateCase{0, 270, -45},
                                         RotateCase{-170, 170, -10}, RotateCase{720, 10, 5},
                                         RotateCase{45, 45, 0}));

TEST_F(EngineTest, SequenceOfScaleToStartsEachStepFromWhereThePreviousEnded) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->runAction(sequence(scaleTo(0.5, 2.0f), scaleTo(0.5, 1.0f, 3.0f)));
    run(stage);
    frames(1, 0.25);
    EXPECT_NEAR(node->getScaleX(), 1.5, 1e-5);
    EXPECT_NEAR(node->getScaleY(), 1.5, 1e-5);
    frames(2, 0.25);
    // Halfway through the second step x goes from 2 to 1 and y from 2 to 3, giving 1.5 and 2.5. A
    // step that took its start when it was created would begin at scale 1 and give 1 and 2
    // instead.
    EXPECT_NEAR(node->getScaleX(), 1.5, 1e-5);
    EXPECT_NEAR(node->getScaleY(), 2.5, 1e-5);
    frames(1, 0.25);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
}

TEST_F(EngineTest, SpawnRunsTogetherEndsWithTheLongestAndCarriesItsLeftover) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    int endedIn = 0, frame = 0;
    // The three parts last 0.2, 0.4 and 0.25 s, so the group ends at 0.4 s, in the fourth frame,
    // and only then does the call behind it run.
    node->runAction(sequence(spawn(moveTo(0.2, {100, 0}), fadeTo(0.4, 0), delay(0.25)),
                             call([&] { endedIn = frame; }), moveTo(1.0, {100, 100})));
    run(stage);
    frame = 1;
    director().step(0.1);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    // A quarter of the fade is done: 255 × 0.75 = 191.25, and the tolerance of 1 leaves the
    // rounding open.
    EXPECT_NEAR(node->getOpacity(), 191, 1);
    for (frame = 2; frame <= 5; ++frame)
        director().step(0.1);
    EXPECT_EQ(endedIn, 4);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getOpacity(), 0);
    // 0.5 s in: the spawn ended at 0.4, so the move has had 0.1 s.
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
}

TEST_F(EngineTest, BounceInOutEaseIsFixedAtItsEndsAndSymmetric) {
    EXPECT_EQ(bounceInOut(0), 0);
    EXPECT_EQ(bounceInOut(1), 1);
    EXPECT_NEAR(bounceInOut(0.5), 0.5, 1e-12);
    // A step of 1/64 is exact in binary, so the loop meets 0.5 and 1.0 without drift. A sum of 1
    // for t and 1 - t means the second half of the curve is the first turned about its middle
    // point.
    for (double t = 0; t <= 1.0; t += 1.0 / 64) {
        EXPECT_NEAR(bounceInOut(t) + bounceInOut(1 - t), 1.0, 1e-9) << t;
        EXPECT_GE(bounceInOut(t), 0) << t;
        EXPECT_LE(bounceInOut(t), 1) << t;
    }

    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->runAction(easeBounceInOut(moveTo(1.0, {100, 0})));
    run(stage);
    frames(1, 0.25);
    // The expected value comes from the same ease function, so this checks that the move is driven
    // through the curve, not the curve's shape.
    EXPECT_NEAR(node->getPositionX(), 100 * bounceInOut(0.25), 1e-3);
    frames(1, 0.25);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    frames(2, 0.25);
    EXPECT_EQ(node->getPositionX(), 100);
}

// --- Blink -----------------------------------------------------------------------------------

struct BlinkCase {
    bool startVisible;
    double stopAfter; // < 0: let it end
};
void PrintTo(const BlinkCase& c, std::ostream* os) {
    *os << (c.startVisible ? "visible" : "hidden") << ", stop after " << c.stopAfter;
}

class BlinkRestores : public EngineTest, public testing::WithParamInterface<BlinkCase> {};

// A blink of 1 s with 5 repeats has periods of 0.2 s, hidden in the first half and shown in the
// second, whatever the node was before. Ending or stopping must therefore put back the visibility
// found at the start, not the state last shown.
TEST_P(BlinkRestores, VisibilityReturnsWhenItEndsOrIsStopped) {
    const BlinkCase c = GetParam();
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->setVisible(c.startVisible);
    // The pointer is used only in the branch that stops early, while the blink is still running.
    Action* blinking = node->runAction(blink(1.0, 5));
    run(stage);
    int shownAgain = 0;
    bool was = node->isVisible();
    double t = 0;
    // Without a stop time the loop runs to 1.5 s, well past the blink's end. The small margin
    // keeps rounding in the summed steps of 0.01 s from adding one step beyond the stop time.
    while (t < 1.5 && (c.stopAfter < 0 || t < c.stopAfter - 1e-9)) {
        director().step(0.01);
        t += 0.01;
        if (node->isVisible() && !was) ++shownAgain;
        was = node->isVisible();
    }
    if (c.stopAfter < 0) {
        EXPECT_EQ(shownAgain, 5);
    } else {
        // If the blink happened to show the starting state at this moment, the later check would
        // pass without anything being restored.
        ASSERT_NE(node->isVisible(), c.startVisible)
            << "stop while the blink shows the other state";
        node->stopAction(blinking);
    }
    EXPECT_EQ(node->isVisible(), c.startVisible);
    frames(3);
    EXPECT_EQ(node->isVisible(), c.startVisible);
}

// Stop times are chosen to land in the state opposite to the start: 0.05 and 0.45 s lie in a
// hidden half, 0.15 s in a shown one.
INSTANTIATE_TEST_SUITE_P(Engine, BlinkRestores,
                         testing::Values(BlinkCase{true, -1}, BlinkCase{false, -1},
                                         BlinkCase{true, 0.05}, BlinkCase{true, 0.45},
                                         BlinkCase{false, 0.15}));

TEST_F(EngineTest, StopAllActionsRestoresABlinkInsideASequence) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    node->runAction(sequence(delay(0.1), blink(1.0, 4), hide()));
    run(stage);
    frames(2, 0.1); // 0.1 s into the blink: hidden
    ASSERT_FALSE(node->isVisible());
    // The stop has to reach the blink through the sequence that holds it. The hide step behind the
    // blink must not run, or the node would end up invisible.
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->runningActionCount(), 0);
}

// --- Animation -------------------------------------------------------------------------------

TEST_F(EngineTest, AnimateShowsEachFrameInTurnAndTheLastOneStays) {
    auto stage = makeStage();
    Sprite* sprite = stage.layer->addChild(Sprite::create("Cream_Drop_1.png"));
    const std::vector<std::string> names = {"Cream_Drop_2.png", "Cream_Drop_3.png",
                                            "Cream_Drop_4.png"};
    sprite->runAction(animate(names, 0.1));
    run(stage);
    // Sampled in the middle of each frame's time, then twice after the end.
    const char* expected[] = {"Cream_Drop_2.png", "Cream_Drop_3.png", "Cream_Drop_4.png",
                              "Cream_Drop_4.png", "Cream_Drop_4.png"};
    // Half a frame's time first, so the samples fall at 0.05, 0.15 and 0.25 s, clear of the
    // changes at 0.1 and 0.2 s. The animation ends at 0.3 s and the last two samples find its
    // final picture, not the one the sprite began with.
    frames(1, 0.05);
    for (const char* name : expected) {
        EXPECT_EQ(*sprite->imageName(), name);
        frames(1, 0.1);
    }
    EXPECT_EQ(sprite->runningActionCount(), 0);
}

// --- Stopping and counting -------------------------------------------------------------------

TEST_F(EngineTest, StopAllActionsFromInsideACallEndsTheRestOfTheSequence) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    bool rest = false, other = false;
    int countInside = -1;
    node->runAction(moveTo(1.0, {100, 0}));
    node->runAction(sequence(delay(0.2), call([&] {
                                 // The call stops the very sequence it is running in, so the count
                                 // must drop to 0 at once and the steps behind it must be skipped,
                                 // although they would otherwise follow in this same frame.
                                 node->stopAllActions();
                                 countInside = node->runningActionCount();
                             }),
                             call([&] { rest = true; }), moveTo(0.1, {0, 500})));
    node->runAction(sequence(delay(0.3), call([&] { other = true; })));
    run(stage);
    frames(2, 0.1);
    // Taken after the stop; ten more frames would have carried the first move to 100 and let the
    // third action fire at 0.3 s.
    const float x = node->getPositionX();
    frames(10, 0.1);
    EXPECT_EQ(countInside, 0);
    EXPECT_FALSE(rest);
    EXPECT_FALSE(other);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getPositionY(), 0);
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(EngineTest, ActionsStartedFromACallAfterStopAllRunFromTheNextFrame) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    int countInside = -1;
    node->runAction(repeatForever(sequence(delay(0.1), call([&] {
                                               node->stopAllActions();
                                               // The new move is added while the stopped repeat is
                                               // still on the call stack. Only the move counts as
                                               // running, and it gets no share of the current
                                               // frame, so x is still 0 after it.
                                               node->runAction(moveTo(0.2, {100, 0}));
                                               countInside = node->runningActionCount();
                                           }))));
    run(stage);
    frames(1, 0.1);
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(node->getPositionX(), 0);
    frames(1, 0.1);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    frames(1, 0.1);
    EXPECT_EQ(node->getPositionX(), 100);
    // The move ended after its 0.2 s, and the repeat did not come back: another round would have
    // stopped the move and started a new one.
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(EngineTest, RunningActionCountFollowsStartsEndsAndStops) {
    auto stage = makeStage();
    Node* node = stage.layer->addChild(Node::create());
    int insideCall = -1;
    node->runAction(moveTo(0.3, {1, 1}));
    node->runAction(sequence(delay(0.1), call([&] { insideCall = node->runningActionCount(); })));
    Action* forever = node->runAction(repeatForever(delay(0.05)));
    // Actions count from the moment they are attached, before any frame has run.
    EXPECT_EQ(node->runningActionCount(), 3);
    run(stage);
    frames(1, 0.1);
    EXPECT_EQ(insideCall, 3); // the sequence is still running while its last call runs
    EXPECT_EQ(node->runningActionCount(), 2);
    frames(2, 0.1);
    // After 0.3 s the move has ended too, which leaves the endless repeat; that one goes only when
    // it is stopped.
    EXPECT_EQ(node->runningActionCount(), 1);
    node->stopAction(forever);
    EXPECT_EQ(node->runningActionCount(), 0);
}

// --- Progress bar ----------------------------------------------------------------------------

TEST_F(EngineTest, ProgressFromToDrivesTheBarPercentage) {
    auto stage = makeStage();
    auto* bar = stage.layer->addChild(ProgressTimer::create(
        Sprite::createWithTexture(test::solidTexture(10, 2, {1, 2, 3, 255}))));
    // Lies outside the range of the action, so a bar that started from its current value would
    // show 77.5 at the first sample instead of 20 + 50 × 0.25 = 32.5.
    bar->setPercentage(80);
    bar->runAction(progressFromTo(1.0, 20, 70));
    run(stage);
    // The fifth sample is taken after the end and must still read 70.
    const float expected[] = {32.5f, 45, 57.5f, 70, 70};
    for (float p : expected) {
        frames(1, 0.25);
        EXPECT_NEAR(bar->getPercentage(), p, 1e-4);
    }
    EXPECT_EQ(bar->getPercentage(), 70);
}

} // namespace
} // namespace ck
