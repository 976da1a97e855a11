/*
 * Checks in which frame, and in which order, delayed calls and actions fire. FireLog hands out
 * closures that note the current frame number, and SchedulerTest steps the director by a fixed
 * time, so a delay becomes a frame: 0.5 s at 1/60 s is frame 30. Within a frame actions run before
 * timers, and timers that are due run by due time, then by order of scheduling. A key belongs to
 * its node, and asking for a pending key again replaces the earlier request. Time counts only
 * while the node is in the running scene.
 */
#include "EngineTestSupport.h"

#include "engine/core/Action.h"

namespace ck {
namespace {

using test::EngineTest;
using test::LifecycleNode;
using test::makeStage;

// When each delayed call fired, by frame number (1 = the scene's first frame).
struct FireLog {
    int frame = 0;
    std::vector<std::pair<std::string, int>> fired;
    // The frame is read when the call fires, not when the closure is made. The closure keeps a
    // pointer to this log, so the log must outlive each node that may still fire it.
    std::function<void()> record(const std::string& what) {
        return [this, what] { fired.emplace_back(what, frame); };
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& f : fired)
            out.push_back(f.first);
        return out;
    }
};

class SchedulerTest : public EngineTest {
protected:
    // lastFrame is an absolute frame number, not a count of steps; a number already reached does
    // nothing. The frame is counted up before the step, so calls fired inside the step log their
    // own frame.
    void stepTo(int lastFrame, double dt = 1.0 / 60) {
        while (log.frame < lastFrame) {
            ++log.frame;
            director().step(dt);
        }
    }
    FireLog log;
};

TEST_F(SchedulerTest, ReArmingAPendingKeyReplacesItAndCountsFromTheNewerRequest) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->scheduleOnce(log.record("old"), 1.0, "k");
    // At 0.5 s, from inside the frame's timers, the key is asked for again.
    layer->scheduleOnce([&] { layer->scheduleOnce(log.record("new"), 1.0, "k"); }, 0.5, "rearm");
    run(stage);
    stepTo(200);
    // The key is asked for again at 0.5 s (frame 30) and needs 1 s more, so it fires in frame 30 +
    // 60 = 90. The old request would have fired in frame 60.
    EXPECT_EQ(log.fired, (std::vector<std::pair<std::string, int>>{{"new", 90}}));
}

TEST_F(SchedulerTest, ReArmingWithAShorterDelayFiresEarlierAndOnce) {
    auto stage = makeStage();
    stage.layer->scheduleOnce(log.record("first"), 1.0, "k");
    run(stage);
    stepTo(30);
    EXPECT_TRUE(stage.layer->isScheduled("k"));
    // Between frames 30 and 31: counting starts with frame 31.
    stage.layer->scheduleOnce(log.record("second"), 0.2, "k");
    stepTo(200);
    // 0.2 s is 12 frames, counted from frame 31 on: 30 + 12 = 42. The replaced request would have
    // fired in frame 60.
    EXPECT_EQ(log.fired, (std::vector<std::pair<std::string, int>>{{"second", 42}}));
    EXPECT_FALSE(stage.layer->isScheduled("k"));
}

TEST_F(SchedulerTest, UnscheduleCancelsAndIsScheduledTellsWhatIsPending) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->scheduleOnce(log.record("a"), 0.5, "a");
    layer->scheduleOnce(log.record("b"), 0.5, "b");
    layer->scheduleOnce(log.record("c"), 0.2, "c");
    EXPECT_TRUE(layer->isScheduled("a"));
    EXPECT_FALSE(layer->isScheduled("other"));
    run(stage);
    stepTo(10);
    layer->unschedule("b");
    // Cancelling a key that was never scheduled must leave the others as they are.
    layer->unschedule("never-scheduled");
    EXPECT_FALSE(layer->isScheduled("b"));
    stepTo(100);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"c", "a"}));
    EXPECT_FALSE(layer->isScheduled("a"));
    EXPECT_FALSE(layer->isScheduled("c"));
}

TEST_F(SchedulerTest, ACallCancelledByAnEarlierCallOfTheSameFrameDoesNotRun) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    // The earlier due time makes this call run first, and it then cancels one that is already due
    // in the same frame. A scheduler that fixed its list of calls at the start of the frame would
    // still run it.
    layer->scheduleOnce([&] { layer->unschedule("late"); }, 0.2, "early");
    layer->scheduleOnce(log.record("late"), 0.25, "late");
    run(stage);
    stepTo(3, 0.5); // both are due in frame 1
    EXPECT_TRUE(log.fired.empty());
}

TEST_F(SchedulerTest, CallsDueInOneFrameFireInDueTimeOrderThenSchedulingOrder) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    layer->scheduleOnce(log.record("A 0.30"), 0.30, "A");
    layer->scheduleOnce(log.record("B 0.25"), 0.25, "B");
    layer->scheduleOnce(log.record("C 0.25"), 0.25, "C");
    layer->scheduleOnce(log.record("D 0.28"), 0.28, "D");
    layer->scheduleOnce(log.record("E 0.25"), 0.25, "E");
    layer->scheduleOnce(log.record("B 0.25 again"), 0.25, "B"); // now scheduled after E
    run(stage);
    // One step of 0.5 s passes all the due times at once, so the log shows order alone.
    stepTo(2, 0.5);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"C 0.25", "E 0.25", "B 0.25 again", "D 0.28", "A 0.30"}));
}

TEST_F(SchedulerTest, ACallThatReArmsItsOwnKeyRunsAgainAfterTheDelay) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    bool pendingInside = false;
    std::function<void()> tick = [&] {
        log.fired.emplace_back("tick", log.frame);
        if (log.fired.size() < 4) layer->scheduleOnce(tick, 0.25, "tick");
        // The key is already free while its own call runs, so this is true only if the call has
        // just armed it again.
        pendingInside = layer->isScheduled("tick");
    };
    layer->scheduleOnce(tick, 0.25, "tick");
    run(stage);
    stepTo(40, 0.05);
    ASSERT_EQ(log.fired.size(), 4u);
    // 0.25 s is 5 steps of 0.05 s, so the ticks fall in frames 5, 10, 15 and 20, without a frame
    // lost at each re-arming.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(log.fired[i].second, int(5 * (i + 1))) << i;
    EXPECT_FALSE(pendingInside); // the fourth did not re-arm
}

// Set-up happens while another scene runs; counting starts when the new scene does.
TEST_F(SchedulerTest, TimersAndActionsStartCountingWhenTheirSceneStartsRunning) {
    auto first = makeStage("first");
    run(first);
    stepTo(10);
    auto second = makeStage("second");
    second.layer->scheduleOnce(log.record("timer"), 0.5, "k");
    second.layer->runAction(sequence(delay(0.5), call(log.record("action"))));
    // A node built now but added only later counts from when it joins the running scene.
    auto late = Node::create();
    late->scheduleOnce(log.record("late timer"), 0.5, "k");
    late->runAction(sequence(delay(0.5), call(log.record("late action"))));
    Layer* layer = second.layer;
    director().replaceScene(std::move(second.scene));
    stepTo(20); // the second scene has run frames 11 to 20
    layer->addChild(std::move(late));
    stepTo(200);
    // The second scene starts with frame 11, so 0.5 s ends in frame 10 + 30 = 40. The late node
    // joins after frame 20 and is due in frame 50. In both frames the action comes before the
    // timer.
    EXPECT_EQ(log.fired,
              (std::vector<std::pair<std::string, int>>{
                  {"action", 40}, {"timer", 40}, {"late action", 50}, {"late timer", 50}}));
}

TEST_F(SchedulerTest, TimersAndActionsStopWhenTheirNodeIsRemoved) {
    auto stage = makeStage();
    Layer* layer = stage.layer;
    auto* child = layer->addChild(Node::create());
    child->scheduleOnce(log.record("child timer"), 0.5, "k");
    child->runAction(sequence(delay(0.6), call(log.record("child action"))));
    child->runAction(moveTo(1.0, {100, 0}));
    // The layer's timers come before the child's in the frame: its call removes the child, and
    // the child's timer due in the same frame does not run, nor anything later.
    float x = -1;
    layer->scheduleOnce(
        [&] {
            child->removeFromParent();
            // The child can still be read here because a removed node is freed only at the end of
            // the frame.
            x = child->getPositionX();
        },
        0.5, "remove");
    run(stage);
    stepTo(100);
    EXPECT_TRUE(log.fired.empty());
    // Halfway through the one-second move to x 100. The move's step for this frame is already in,
    // since actions run before timers.
    EXPECT_NEAR(x, 50, 1e-3);
}

TEST_F(SchedulerTest, NothingOfADestroyedSceneRunsAfterItIsReplaced) {
    std::vector<std::string> life;
    auto stage = makeStage();
    auto* node = stage.layer->addChild(std::make_unique<LifecycleNode>("n", &life));
    node->scheduleOnce(log.record("timer"), 0.5, "k");
    // The repeated call takes no time, so it fires once per frame instead of looping within one.
    node->runAction(repeatForever(call(log.record("tick"))));
    run(stage);
    stepTo(2);
    auto next = makeStage();
    director().replaceScene(std::move(next.scene));
    stepTo(100);
    // Both entries are ticks; the timer was not due until frame 30, long after the scene was
    // replaced.
    EXPECT_EQ(log.fired.size(), 2u); // frames 1 and 2
    EXPECT_EQ(life, (std::vector<std::string>{"n:enter", "n:exit", "n:dtor"}));
}

} // namespace
} // namespace ck
