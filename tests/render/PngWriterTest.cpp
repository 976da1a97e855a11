/*
 * Hands textures to a writer whose worker saves them, then checks the files and the completions.
 * Destroying the writer finishes the pending writes, but their callbacks wait in the shared
 * main-thread queue until runPending is called. Both tests therefore close the writer's scope
 * first, run the queue next and only then look at the results.
 */
#include "RenderTestSupport.h"

#include "engine/platform/MainThreadQueue.h"
#include "engine/render/PngWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ck {
namespace {

using test::LogCapture;
using test::TempDir;

struct Completion {
    bool ok;
    std::string path;
};

TEST(PngWriter, PendingWritesFinishInOrderBeforeTheWriterIsGone) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    // The queue is one instance shared by the whole process, so anything left in it is run before
    // this test counts jobs.
    queue.runPending();
    TempDir dir;
    std::vector<Completion> done;
    {
        PngWriter writer;
        for (int i = 0; i < 3; ++i) {
            std::string path = dir.file("shot" + std::to_string(i) + ".png");
            writer.write(
                test::solidTexture(4 + i, 3, {255, 0, 0, 255}), path,
                [&done](bool ok, const std::string& p) {
                    // No lock is needed, since this runs inside runPending on the test's own
                    // thread.
                    done.push_back({ok, p});
                },
                "TEST", "cannot write " + path);
            // Counted from the hand-over until the completion is posted.
            EXPECT_TRUE(queue.backgroundJobs() > 0 || !queue.empty());
        }
    } // joins the worker
    EXPECT_EQ(queue.backgroundJobs(), 0);
    EXPECT_TRUE(done.empty()) << "completions run on the main thread only";
    queue.runPending();
    ASSERT_EQ(done.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(done[i].ok);
        EXPECT_EQ(done[i].path, dir.file("shot" + std::to_string(i) + ".png"));
        auto back = Texture::loadFileQuietly(done[i].path);
        ASSERT_TRUE(back);
        // Widths 4, 5 and 6 tie each file to its own write.
        EXPECT_EQ(back->width(), 4 + i);
        EXPECT_EQ(back->colorAt(1, 1), (Color4B{255, 0, 0, 255}));
    }
}

TEST(PngWriter, AFailedWriteIsLoggedUnderTheCallersTagAndReportedAsFailure) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    TempDir dir;
    LogCapture log;
    std::string path = dir.file("no-such-folder/shot.png");
    // Starts true so that only the callback can make it false.
    bool called = false, ok = true;
    {
        PngWriter writer;
        writer.write(
            test::solidTexture(2, 2, {0, 0, 255, 255}), path,
            [&](bool success, const std::string&) {
                called = true;
                ok = success;
            },
            "CAPTURE", "cannot write " + path);
    }
    queue.runPending();
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // The logged text must hold both the caller's message and the path, exactly once.
    EXPECT_EQ(log.count("CAPTURE", {"cannot write", path}), 1u);
    EXPECT_EQ(queue.backgroundJobs(), 0);
}

} // namespace
} // namespace ck
