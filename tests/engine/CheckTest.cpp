/*
 * Drives code into failed checks and verifies two things: how many error lines each mistake logs,
 * and that the program carries on in a defined state. LogLines takes over the log sink for its
 * lifetime, so a test creates it before making the mistake and then counts lines by a fragment of
 * their text. The first tests exercise the check macros directly. The later ones misuse actions
 * and node ownership on a stage, where the scene starts only with the first stepped frame.
 */
#include "EngineTestSupport.h"

#include "engine/core/Action.h"
#include "engine/core/Check.h"
#include "engine/ui/ProgressTimer.h"

namespace ck {
namespace {

using test::EngineTest;
using test::LogLines;
using test::makeStage;

// These run the release form of the checks (a log line, then carry on); a debug build stops
// in the assertion instead.
class ProgrammerError : public EngineTest {
protected:
    void SetUp() override {
#ifndef NDEBUG
        // GTEST_SKIP returns from SetUp, so the test body never runs and no assertion can stop the
        // whole test program.
        GTEST_SKIP() << "debug builds assert on a failed check";
#endif
        EngineTest::SetUp();
    }
};

TEST_F(ProgrammerError, ACheckThatHoldsSaysNothingAndOneThatFailsLogsOnce) {
    LogLines log;
    int evaluated = 0;
    EXPECT_TRUE(CK_CHECK(++evaluated == 1, "TEST", "holds"));
    EXPECT_FALSE(CK_CHECK(++evaluated == 1, "TEST", "does not hold"));
    EXPECT_EQ(evaluated, 2) << "the condition is evaluated once per check";
    // The failing message says "hold", not "holds", so this fragment could only match a line from
    // the first check.
    EXPECT_EQ(log.errorsMentioning("holds"), 0);
    EXPECT_EQ(log.errorsMentioning("does not hold (failed check: ++evaluated == 1, "), 1);
    EXPECT_EQ(log.errorsMentioning("CheckTest.cpp:"), 1) << "where, without the folders";
}

int guardedLength(const char* text) {
    // The null guard must come first, because the next condition dereferences text.
    CK_FAIL_NULL_V(text, -1, "no text to measure");
    CK_FAIL_COND_V(*text == '\0', 0, "an empty text to measure");
    return int(std::strlen(text));
}

void guardedClear(int* value) {
    CK_FAIL_NULL(value, "nothing to clear");
    *value = 0;
}

TEST_F(ProgrammerError, GuardsReturnTheirFallbackWithOneLineOrLetTheCallerGoOn) {
    LogLines log;
    EXPECT_EQ(guardedLength("abc"), 3);
    // Both guard messages end in "to measure", so one count covers the two of them.
    EXPECT_EQ(log.errorsMentioning("to measure"), 0);
    EXPECT_EQ(guardedLength(nullptr), -1);
    EXPECT_EQ(log.errorsMentioning("no text to measure (failed check: (text) != nullptr"), 1);
    EXPECT_EQ(guardedLength(""), 0);
    EXPECT_EQ(log.errorsMentioning("an empty text to measure"), 1);
    guardedClear(nullptr);
    EXPECT_EQ(log.errorsMentioning("nothing to clear"), 1);
    int v = 5;
    guardedClear(&v);
    EXPECT_EQ(v, 0);
}

TEST_F(ProgrammerError, EasingAnActionWithoutProgressIsLoggedAndEndsWithoutRunningIt) {
    LogLines log;
    auto stage = makeStage();
    int calls = 0;
    stage.layer->runAction(easeBounceInOut(call([&] { ++calls; })));
    run(stage);
    frames(3);
    EXPECT_EQ(log.errorsMentioning("bounce easing of an action without a progress"), 1);
    EXPECT_EQ(calls, 0) << "an ease only drives progress, which a call does not have";
    EXPECT_EQ(stage.layer->runningActionCount(), 0);
}

TEST_F(ProgrammerError, ProgressOnANodeThatIsNotABarIsLoggedOnceEvenWhenRepeated) {
    LogLines log;
    auto stage = makeStage();
    Node* plain = stage.layer->addChild(Node::create());
    // The 30 frames below span 0.5 s against an action of 0.1 s, so the repeat restarts it on the
    // same wrong node and a line per round would push the count above 1.
    plain->runAction(repeatForever(progressFromTo(0.1, 0, 100)));
    run(stage);
    frames(30); // three rounds of the repeat
    EXPECT_EQ(log.errorsMentioning("progress-from-to runs on a node that is not a bar"), 1);
    EXPECT_EQ(plain->runningActionCount(), 1);
}

TEST_F(ProgrammerError, ProgressOnABarSaysNothing) {
    LogLines log;
    auto stage = makeStage();
    auto* bar = stage.layer->addChild(ProgressTimer::create(
        Sprite::createWithTexture(test::solidTexture(10, 4, {1, 1, 1, 255}))));
    bar->runAction(progressFromTo(0.1, 0, 100));
    run(stage);
    // Ten frames are about 0.17 s, enough for the 0.1 s action to run to its end.
    frames(10);
    EXPECT_EQ(log.errorsMentioning("failed check"), 0);
}

TEST_F(ProgrammerError, ANodeAddedToASecondParentStaysWithItsFirst) {
    LogLines log;
    auto stage = makeStage();
    Node* first = stage.layer->addChild(Node::create());
    Node* second = stage.layer->addChild(Node::create());
    Node* child = first->addChild(Node::create(), 0, "child");
    // The mistake: a second owner for a node that already has a parent.
    second->addChild(std::unique_ptr<Node>(child));
    EXPECT_EQ(log.errorsMentioning("a node added to a second parent was not added"), 1);
    // Reading child is valid only because the refused addChild gave up the pointer without
    // deleting it; first still owns the node.
    EXPECT_EQ(child->getParent(), first);
    EXPECT_TRUE(second->getChildren().empty());
    ASSERT_EQ(first->getChildren().size(), 1u);
    run(stage);
    frames(2);
    EXPECT_EQ(first->getChildByName("child"), child);
}

} // namespace
} // namespace ck
