/*
 * Tests a queue that takes callables through post() from several threads and runs them on the
 * thread that calls runPending(). The tests fix the order rules: items run once and in posting
 * order, work posted during a run waits for the next one, and an item that throws leaves those
 * behind it queued. A separate count of background jobs goes up and down with beginBackgroundJob()
 * and endBackgroundJob(), and waitForBackgroundJobs() blocks on it with a timeout in seconds.
 */
#include "engine/platform/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ck {
namespace {

using namespace std::chrono_literals;

TEST(MainThreadQueue, WorkPostedFromManyThreadsRunsOnceEachOnTheRunningThread) {
    MainThreadQueue queue;
    constexpr int kThreads = 8, kPerThread = 500;
    // Plain ints need no lock here because the items should all run on this one thread. Each id is
    // unique: thread 2, item 3 counts in slot 2 * 500 + 3 = 1003.
    std::vector<int> runs(kThreads * kPerThread, 0);
    std::atomic<int> wrongThread{0};
    const auto self = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.post([&, id = t * kPerThread + i] {
                    ++runs[id];
                    if (std::this_thread::get_id() != self) ++wrongThread;
                });
        });
    // Run while they post, then once more after they are done.
    while (!queue.empty() ||
           std::any_of(threads.begin(), threads.end(), [](auto& th) { return th.joinable(); })) {
        queue.runPending();
        // The first pass joins every thread, so only the runPending() call just before it can
        // overlap with posting.
        for (auto& th : threads)
            if (th.joinable()) th.join();
    }
    queue.runPending();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(wrongThread, 0);
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i], 1) << "work item " << i;
}

TEST(MainThreadQueue, WorkPostedWhileRunningWaitsForTheNextRun) {
    MainThreadQueue queue;
    std::vector<std::string> order;
    queue.post([&] {
        order.push_back("first");
        queue.post([&] { order.push_back("posted while running"); });
    });
    queue.post([&] { order.push_back("second"); });
    queue.runPending();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(queue.empty());
    queue.runPending();
    EXPECT_EQ(order.back(), "posted while running");
    EXPECT_TRUE(queue.empty());
}

TEST(MainThreadQueue, WorkAfterAThrowingItemStaysQueuedInOrder) {
    MainThreadQueue queue;
    std::vector<int> order;
    queue.post([&] { order.push_back(1); });
    queue.post([] { throw std::runtime_error("boom"); });
    queue.post([&] { order.push_back(3); });
    queue.post([&] { order.push_back(4); });
    // The exception reaches the caller after item 1 has run. The throwing item is gone, 3 and 4
    // stay queued, and 5 lines up behind them.
    EXPECT_THROW(queue.runPending(), std::runtime_error);
    EXPECT_EQ(order, std::vector<int>{1});
    queue.post([&] { order.push_back(5); });
    queue.runPending();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 5}));
}

TEST(MainThreadQueue, EmptyFunctionsAreIgnored) {
    MainThreadQueue queue;
    queue.post({});
    EXPECT_TRUE(queue.empty());
}

TEST(MainThreadQueue, WaitForBackgroundJobsReturnsWhenTheLastJobEnds) {
    MainThreadQueue queue;
    EXPECT_EQ(queue.backgroundJobs(), 0);
    EXPECT_TRUE(queue.waitForBackgroundJobs(0));
    queue.beginBackgroundJob();
    queue.beginBackgroundJob();
    EXPECT_EQ(queue.backgroundJobs(), 2);
    EXPECT_FALSE(queue.waitForBackgroundJobs(0.02)) << "times out while a job runs";

    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        // Posting before ending the job means that a waiter who sees the count reach 0 also finds
        // the completion queued. The first end only takes the count from 2 to 1, so the wait must
        // go on.
        queue.post([] {});
        queue.endBackgroundJob();
        std::this_thread::sleep_for(20ms);
        queue.endBackgroundJob();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.waitForBackgroundJobs(10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(queue.backgroundJobs(), 0);
    EXPECT_FALSE(queue.empty()) << "the completion posted before the end is there";
    worker.join();
}

TEST(MainThreadQueue, HugeTimeoutIsFine) {
    MainThreadQueue queue;
    // 1e300 seconds fits no integer clock duration, so a plain conversion would overflow. With no
    // job running the answer is true at once.
    EXPECT_TRUE(queue.waitForBackgroundJobs(1e300));
}

TEST(MainThreadQueue, InstanceIsOneQueue) {
    EXPECT_EQ(&MainThreadQueue::instance(), &MainThreadQueue::instance());
}

} // namespace
} // namespace ck
