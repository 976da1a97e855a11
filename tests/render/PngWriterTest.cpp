/*
 * Checks pictures saved to disk through a writer that reports each result by a completion on the
 * main-thread queue. Two tests use the default scheduling, where leaving the writer's scope joins
 * its worker; two use frame slices, which advance by calls to run. The queue and the slices are
 * process-wide singletons, so each test first drains what an earlier one may have left. The writer
 * sits in an inner scope because its destruction finishes pending writes; a later runPending then
 * delivers the remaining completions.
 */
#include "RenderTestSupport.h"

#include "engine/platform/FrameSlices.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/PngWriter.h"

#include <fstream>
#include <iterator>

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
    queue.runPending();
    TempDir dir;
    // Declared outside the writer's scope: the callbacks hold a reference to it and run after the
    // writer is gone.
    std::vector<Completion> done;
    {
        PngWriter writer;
        // Widths 4, 5 and 6 tell the files apart, so a picture saved under another's path fails
        // the width check below.
        for (int i = 0; i < 3; ++i) {
            std::string path = dir.file("shot" + std::to_string(i) + ".png");
            writer.write(
                test::solidTexture(4 + i, 3, {255, 0, 0, 255}), path,
                [&done](bool ok, const std::string& p) {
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
    // Stops the test here if a completion is missing, since the loop indexes done[0] to done[2].
    ASSERT_EQ(done.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(done[i].ok);
        EXPECT_EQ(done[i].path, dir.file("shot" + std::to_string(i) + ".png"));
        auto back = Texture::loadFileQuietly(done[i].path);
        ASSERT_TRUE(back);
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
    // Starts as true so that only the callback can make it false.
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
    EXPECT_EQ(log.count("CAPTURE", {"cannot write", path}), 1u);
    EXPECT_EQ(queue.backgroundJobs(), 0);
}

// Binary mode keeps line ends untranslated. A file that cannot be opened gives an empty string, so
// success is checked separately.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where there are no threads: the main thread writes a band of rows a frame, and the files are
// those a worker writes, byte for byte.
TEST(PngWriter, InFrameSlicesAPictureIsSpreadOverFramesAndWrittenAsAWorkerWould) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    FrameSlices& slices = FrameSlices::instance();
    slices.finishAll();
    TempDir dir;
    auto photo = test::patternTexture(1136, 640, 7);
    auto shot = test::patternTexture(300, 200, 3);
    // The references use the same speed arguments as the writes below, since another speed may
    // give other bytes.
    ASSERT_TRUE(photo->savePng(dir.file("photo-whole.png"), PngSpeed::Fast));
    ASSERT_TRUE(shot->savePng(dir.file("shot-whole.png")));

    std::vector<Completion> done;
    auto note = [&done](bool ok, const std::string& p) { done.push_back({ok, p}); };
    {
        PngWriter writer(PngWriter::Scheduling::FrameSlices);
        writer.write(photo, dir.file("photo.png"), note, "RENDER", "cannot save the photo",
                     PngSpeed::Fast);
        writer.write(shot, dir.file("shot.png"), note, "CAPTURE", "cannot write the shot");
        EXPECT_EQ(queue.backgroundJobs(), 2) << "the headless clock holds for both";
        int frames = 0;
        // A frame's share that is far too short for a picture: it takes many frames.
        while (slices.run(std::chrono::microseconds(1))) {
            // The call that returns false is not counted; completions it posts wait for the
            // runPending after the scope.
            ++frames;
            queue.runPending();
            // Posted completions have just run, so an empty list means neither picture has
            // finished.
            if (done.empty()) {
                EXPECT_EQ(queue.backgroundJobs(), 2);
            }
        }
        // The photo alone has 640 / kRowsPerLook bands. Requiring only half leaves room for slices
        // that get through two.
        EXPECT_GT(frames, 640 / PngWriter::kRowsPerLook / 2);
        // Checked while the writer still lives, so the slices must have finished both jobs, not
        // its destructor.
        EXPECT_EQ(queue.backgroundJobs(), 0);
    }
    queue.runPending();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(done[0].ok);
    EXPECT_EQ(done[0].path, dir.file("photo.png"));
    EXPECT_TRUE(done[1].ok);
    EXPECT_EQ(bytesOf(dir.file("photo.png")), bytesOf(dir.file("photo-whole.png")));
    EXPECT_EQ(bytesOf(dir.file("shot.png")), bytesOf(dir.file("shot-whole.png")));
}

TEST(PngWriter, InFrameSlicesTheWriterFinishesPendingWritesWhenItGoes) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    FrameSlices& slices = FrameSlices::instance();
    slices.finishAll();
    TempDir dir;
    LogCapture log;
    std::vector<Completion> done;
    auto note = [&done](bool ok, const std::string& p) { done.push_back({ok, p}); };
    {
        PngWriter writer(PngWriter::Scheduling::FrameSlices);
        writer.write(test::patternTexture(64, 64), dir.file("a.png"), note, "TEST", "a");
        writer.write(std::make_shared<Texture>(), dir.file("empty.png"), note, "TEST",
                     "cannot write the empty one");
        writer.write(test::patternTexture(8, 8), dir.file("missing/b.png"), note, "TEST",
                     "cannot write b");
        // One short slice lets work begin, so the writer may go with a picture partly done.
        slices.run(std::chrono::microseconds(1));
    }
    EXPECT_FALSE(slices.pending()) << "no job of a writer that is gone is left to run";
    EXPECT_EQ(queue.backgroundJobs(), 0);
    queue.runPending();
    // Results are matched by position: failures keep their place in the hand-over order, so index
    // 1 is the empty texture and index 2 the absent folder.
    ASSERT_EQ(done.size(), 3u);
    EXPECT_TRUE(done[0].ok);
    EXPECT_TRUE(Texture::loadFileQuietly(dir.file("a.png")));
    EXPECT_FALSE(done[1].ok);
    EXPECT_EQ(log.count("TEST", {"cannot write the empty one"}), 1u);
    EXPECT_FALSE(done[2].ok);
    EXPECT_EQ(log.count("TEST", {"cannot write b"}), 1u);
}

} // namespace
} // namespace ck
