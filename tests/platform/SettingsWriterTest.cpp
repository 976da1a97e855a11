// Flushes written off the main thread: in order, every one counted as background work until it
// is on disk, failures reported, nothing pending lost when the writer ends.
#include "engine/platform/SettingsWriter.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SettingsStore.h"
#include "platform/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ck {
namespace {

using test::LogRecorder;
using test::readFile;
using test::TempDir;
namespace fs = std::filesystem;

/// A stand-in for the disk: records what is written, and holds every write until opened.
class Disk {
public:
    // The returned function keeps a pointer to this Disk, so the Disk must outlive the writer that
    // uses it; the tests declare it first for that reason. It ignores the path, and m_written
    // holds only texts.
    SettingsWriter::WriteFile writeFile() {
        return [this](const std::string&, const std::string& text) {
            std::unique_lock lock(m_mutex);
            // Set before the wait below, so that waitForFirstWrite() wakes while this write is
            // still held.
            m_started = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, which lets the test call open(), written() and
            // waitForFirstWrite() meanwhile.
            m_changed.wait(lock, [this] { return m_open; });
            m_written.push_back(text);
            // Only a text starting with "bad" fails: "bad 1" gives false, "2" gives true. The
            // failed text has been recorded above all the same.
            return text.rfind("bad", 0) != 0;
        };
    }
    // There is no way to shut it again: writes that come after this go straight through.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    /// Until the writer is inside its first write (held there while the disk is shut).
    void waitForFirstWrite() {
        // m_started is never reset, so this tells of the first write only; later calls return at
        // once.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    std::vector<std::string> written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    // Guards the three fields after the condition variable, which the test and the writer's thread
    // both use.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_started = false;
    std::vector<std::string> m_written;
};

TEST(SettingsWriter, WritesInOrderAndCountsAsBackgroundWorkUntilOnDisk) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    // The queue is shared by the whole process, so the tests compare with the count found at the
    // start instead of with zero.
    const int jobsBefore = queue.backgroundJobs();
    Disk disk;
    SettingsWriter writer(disk.writeFile());
    writer.write("first", "1");
    writer.write("second", "2");
    writer.write("third", "3");
    disk.waitForFirstWrite();
    // One write held inside the disk plus two waiting behind it: the one in progress still counts.
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore + 3) << "the headless clock must wait for them";
    EXPECT_FALSE(queue.waitForBackgroundJobs(0.05));

    // Has to come before the wait: with the disk shut the first write would never end.
    disk.open();
    EXPECT_TRUE(writer.waitUntilWritten());
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore);
}

TEST(SettingsWriter, AFarBehindDiskSkipsIntermediateStatesButNeverTheLatest) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    const int jobsBefore = queue.backgroundJobs();
    Disk disk;
    SettingsWriter writer(disk.writeFile());
    writer.write("store", "0");
    // Once "0" is in the disk's hands it takes none of the pending places, which makes the counts
    // below exact.
    disk.waitForFirstWrite();
    // Ten more than may be pending. Each gets a file name of its own, so writes can be dropped
    // only because of the limit, not because they share a file.
    const int handed = int(SettingsWriter::kMaxPending) + 10;
    for (int i = 1; i <= handed; ++i)
        writer.write("store " + std::to_string(i), std::to_string(i));
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore + 1 + int(SettingsWriter::kMaxPending));

    disk.open();
    EXPECT_TRUE(writer.waitUntilWritten());
    const std::vector<std::string> written = disk.written();
    // The held "0" and a full set of pending writes; the other ten were skipped.
    ASSERT_EQ(written.size(), 1 + SettingsWriter::kMaxPending);
    EXPECT_EQ(written.back(), std::to_string(handed));
    // Compared as numbers, since "10" sorts before "9" as text. Which states are skipped is left
    // open; strictly rising numbers rule out both a swap and a repeat.
    for (size_t i = 1; i < written.size(); ++i)
        EXPECT_LT(std::stoi(written[i - 1]), std::stoi(written[i])) << "written out of order";
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore);
}

TEST(SettingsWriter, ABurstOfChangesToOneFileIsOneWriteOfTheLatest) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    const int jobsBefore = queue.backgroundJobs();
    Disk disk;
    SettingsWriter writer(disk.writeFile());
    writer.write("store", "0");
    disk.waitForFirstWrite(); // "0" is being written: it stays as it was handed over
    writer.write("store", "1");
    writer.write("other", "x");
    writer.write("store", "2");
    writer.write("store", "3");
    // The held "0", one pending write for "store" (now "3") and one for "other".
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore + 3) << "one job a file still to write";

    disk.open();
    EXPECT_TRUE(writer.waitUntilWritten());
    // "3" comes before "x" although it was handed over later: the newer text takes the place in
    // the queue that "1" had.
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"0", "3", "x"}));
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore);
}

TEST(SettingsWriter, AFailedWriteIsReportedOnceAndTheNextWritesGoOn) {
    Disk disk;
    disk.open();
    SettingsWriter writer(disk.writeFile());
    writer.write("first", "bad 1");
    writer.write("second", "2");
    EXPECT_FALSE(writer.waitUntilWritten());
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"bad 1", "2"}));
    // The first wait returned the failure and cleared it, so this one has nothing to report.
    EXPECT_TRUE(writer.waitUntilWritten()) << "a failure is reported once";
}

TEST(SettingsWriter, EndingTheWriterWritesWhatIsPendingFirst) {
    Disk disk;
    {
        SettingsWriter writer(disk.writeFile());
        writer.write("first", "1");
        writer.write("second", "2");
        // Opened before the scope ends, because the writer's destructor writes what is pending and
        // would be held by a shut disk.
        disk.open();
    }
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"1", "2"}));
}

// Where there are no threads: the files wait for the frame's slices, a burst of flushes in one
// frame is one write, and the clock holds until they are written.
TEST(SettingsWriter, InFrameSlicesFilesAreWrittenAfterTheFrameOneWriteAFile) {
    MainThreadQueue& queue = MainThreadQueue::instance();
    const int jobsBefore = queue.backgroundJobs();
    FrameSlices& slices = FrameSlices::instance();
    // The slices are shared too: emptying them first makes pending() below speak of this writer
    // alone.
    slices.finishAll();
    std::vector<std::string> written;
    auto disk = [&written](const std::string& path, const std::string& text) {
        written.push_back(path + "=" + text);
        return text != "bad";
    };
    SettingsWriter writer(disk, SettingsWriter::Scheduling::FrameSlices);
    for (int i = 1; i <= 12; ++i) // one frame's flushes, as a list of settings stored one by one
        writer.write("store", std::to_string(i));
    writer.write("other", "x");
    EXPECT_TRUE(written.empty()) << "nothing is written during the frame";
    // Thirteen writes but two files, hence two jobs.
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore + 2);
    EXPECT_TRUE(slices.pending());
    // The budget is tiny, so the writes must get done over repeated calls without relying on one
    // long slice.
    while (slices.run(std::chrono::microseconds(1))) {
    }
    EXPECT_EQ(written, (std::vector<std::string>{"store=12", "other=x"}));
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore);
    EXPECT_TRUE(writer.waitUntilWritten());

    writer.write("store", "bad");
    writer.write("other", "y");
    // No slice has run since the two writes above, so the wait does them itself, and goes on to
    // "other" after "store" fails.
    EXPECT_FALSE(writer.waitUntilWritten()) << "waiting writes them now, and says it failed";
    EXPECT_FALSE(slices.pending());
    EXPECT_EQ(written.back(), "other=y");
    EXPECT_EQ(queue.backgroundJobs(), jobsBefore);
}

TEST(SettingsWriter, InFrameSlicesEndingTheWriterWritesWhatIsPending) {
    FrameSlices& slices = FrameSlices::instance();
    slices.finishAll();
    std::vector<std::string> written;
    {
        SettingsWriter writer(
            [&written](const std::string&, const std::string& text) {
                written.push_back(text);
                return true;
            },
            SettingsWriter::Scheduling::FrameSlices);
        writer.write("first", "1");
        writer.write("second", "2");
    }
    EXPECT_EQ(written, (std::vector<std::string>{"1", "2"}));
    // The slices outlive the writer, so its end must leave no work of its own behind in them.
    EXPECT_FALSE(slices.pending());
}

class BackgroundStore : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it has to be declared after it. Each test gets a new fixture and with it
    // an empty folder.
    std::string path = dir.file("settings.json");
};

TEST_F(BackgroundStore, EveryFlushReachesTheFileAndTheLastOneStays) {
    SettingsStore store;
    store.setWritesInBackground(true);
    store.open(path);
    for (int i = 1; i <= 200; ++i) {
        store.setInt("counter", i);
        store.setString("name", "n" + std::to_string(i));
        ASSERT_TRUE(store.flush());
    }
    // A true flush() only means the text was handed over; the file may be read by another store
    // once this returns.
    ASSERT_TRUE(store.waitForWrites());
    SettingsStore reopened;
    reopened.open(path);
    EXPECT_EQ(reopened.getInt("counter"), 200);
    EXPECT_EQ(reopened.getString("name"), "n200");
    EXPECT_TRUE(test::leftoverTempFiles(dir.path()).empty());
}

TEST_F(BackgroundStore, OpeningAnotherFileAndGoingBackToSynchronousWritesLoseNothing) {
    const std::string other = dir.file("other.json");
    SettingsStore store;
    store.setWritesInBackground(true);
    store.open(path);
    store.setInt("first", 1);
    store.flush();
    store.open(other); // what was flushed for the first file is there before it is left
    // Read with no waitForWrites() before it: open() itself must have finished the first file's
    // write.
    EXPECT_NE(readFile(path).find("\"first\""), std::string::npos);

    store.setInt("second", 2);
    store.flush();
    store.setWritesInBackground(false);
    // Again no explicit wait: leaving background mode has to write what is pending.
    EXPECT_NE(readFile(other).find("\"second\""), std::string::npos);
    EXPECT_FALSE(store.writesInBackground());
}

TEST_F(BackgroundStore, AFailedBackgroundWriteIsLoggedReportedAndKeepsTheOldFile) {
    SettingsStore store;
    store.setWritesInBackground(true);
    store.open(path);
    store.setInt("counter", 1);
    store.flush();
    // Lets the first write finish, so that the snapshot below holds counter 1 and the failure set
    // up later hits only the second write.
    ASSERT_TRUE(store.waitForWrites());
    const std::string before = readFile(path);

    LogRecorder log;
    store.setInt("counter", 2);
    {
        test::FailingWrites full("write", ENOSPC); // the disk is full
        EXPECT_TRUE(store.flush()) << "handed over; the writer finds out";
        // Waits inside the scope, while writes still fail; after it, a late write could succeed.
        EXPECT_FALSE(store.waitForWrites());
    }
    EXPECT_EQ(log.count(LogLevel::Error, "SETTINGS", path), 1);
    EXPECT_EQ(readFile(path), before);
}

} // namespace
} // namespace ck
