// The main thread's share of thread jobs where there are no threads: a turn for each in order,
// a bounded share a frame, cancellable, all of it on demand.
#include "engine/platform/FrameSlices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ck {
namespace {

using Clock = FrameSlices::Clock;

/// A job of `parts` slices, each noting its name.
FrameSlices::Slice counted(std::vector<std::string>& log, std::string name, int parts) {
    return [&log, name, parts, done = 0](Clock::time_point) mutable {
        log.push_back(name + std::to_string(++done));
        return done == parts;
    };
}

TEST(FrameSlices, EveryJobGetsATurnInOrderUntilAllAreDone) {
    FrameSlices slices;
    std::vector<std::string> log;
    slices.add(counted(log, "a", 3));
    slices.add(counted(log, "b", 1));
    slices.add(counted(log, "c", 2));
    EXPECT_TRUE(slices.pending());
    EXPECT_FALSE(slices.run(std::chrono::hours(1)));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "a3"}));
    EXPECT_FALSE(slices.pending());
    EXPECT_FALSE(slices.run()) << "nothing to do is no work";
}

TEST(FrameSlices, AFrameRunsOnlyItsShareAndAShortJobIsNotKeptWaiting) {
    FrameSlices slices;
    int ran = 0;
    // A long job: each slice takes its time up to the deadline and never finishes.
    slices.add([&ran](Clock::time_point deadline) {
        ++ran;
        while (Clock::now() < deadline)
            std::this_thread::yield();
        return false;
    });
    std::vector<std::string> log;
    slices.add(counted(log, "short", 1));
    const auto begin = Clock::now();
    EXPECT_TRUE(slices.run(std::chrono::milliseconds(2)));
    EXPECT_EQ(ran, 1) << "one slice reached the deadline: the frame's share is spent";
    EXPECT_EQ(log, (std::vector<std::string>{"short1"})) << "its turn came all the same";
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(2));
    EXPECT_TRUE(slices.run(std::chrono::milliseconds(1)));
    EXPECT_EQ(ran, 2) << "what is left goes on next frame";
}

TEST(FrameSlices, ACancelledJobRunsNoMoreEvenFromItsOwnSlice) {
    FrameSlices slices;
    std::vector<std::string> log;
    uint64_t first = slices.add(counted(log, "a", 5));
    slices.add(counted(log, "b", 1));
    slices.cancel(first);
    slices.cancel(12345); // unknown: nothing happens
    uint64_t self = 0;
    self = slices.add([&](Clock::time_point) {
        log.push_back("c");
        slices.cancel(self); // its owner goes while it runs
        return false;
    });
    slices.finishAll();
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "c"}));
    EXPECT_FALSE(slices.pending());
}

TEST(FrameSlices, ASliceMayAddAJobWhichRunsAfterTheOthers) {
    FrameSlices slices;
    std::vector<std::string> log;
    slices.add([&](Clock::time_point) {
        log.push_back("a");
        slices.add(counted(log, "later", 1));
        return true;
    });
    slices.add(counted(log, "b", 1));
    slices.finishAll();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b1", "later1"}));
}

} // namespace
} // namespace ck
