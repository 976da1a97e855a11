// Names (and the caps of the same readers): a name read from a file (a particle file's texture, a
// manifest key) or asked for by the game never opens anything outside the assets folder: whole
// paths, ".." parts and links that lead out are refused with one line, and nothing outside is
// opened.
#include "app/Preload.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/InputFile.h"
#include "engine/render/TextureCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace ck {
namespace {

/// The files the game asks the asset source for, in order.
class RecordingAssets : public SdlFileAssetSource {
public:
    // Keeps a reference to the caller's list, so the list must outlive this source; the fixture
    // swaps the source out in TearDown, before its own members go.
    explicit RecordingAssets(std::vector<std::string>& asked) : m_asked(asked) {}
    // The path is noted before the base class tries it, so an attempt that fails to open still
    // counts as asked for.
    SDL_RWops* open(const std::string& path) override {
        note(path);
        return SdlFileAssetSource::open(path);
    }
    RegularFileRead read(const std::string& path, size_t maxBytes) override {
        note(path);
        return SdlFileAssetSource::read(path, maxBytes);
    }

private:
    void note(const std::string& path) {
        // The lock covers appends only. The tests read the list without it, so a test that starts
        // a preload has to wait for it to finish first.
        std::lock_guard lock(m_mutex);
        m_asked.push_back(path);
    }
    std::mutex m_mutex;
    std::vector<std::string>& m_asked;
};

/// Lines the log wrote while it lived, as "TAG: text".
class Lines {
public:
    Lines() {
        // The sink captures this object's address, so the destructor must clear it before the
        // members go.
        setLogSink([this](LogLevel, const std::string& tag, const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(tag + ": " + text);
        });
    }
    ~Lines() { setLogSink({}); }
    size_t count(const std::string& part) const {
        std::lock_guard lock(m_mutex);
        size_t n = 0;
        // Adds one for each line that holds the part, however often the part occurs within that
        // line.
        for (const auto& l : m_lines)
            n += l.find(part) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class AssetNames : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_assets);
        // The cache is a singleton that outlives a test, so it is emptied here and again in
        // TearDown to keep one test's textures out of the next.
        TextureCache::instance().removeAll();
        TextureCache::instance().setAssetRoot(m_assets + "/");
        AssetSource::setInstance(std::make_unique<RecordingAssets>(m_asked));
    }
    void TearDown() override {
        // Waiting comes first: a load still running could otherwise use the recording source, and
        // through it m_asked, while they are being taken away.
        TextureCache::instance().waitForPreload();
        AssetSource::setInstance(nullptr);
        TextureCache::instance().removeAll();
        TextureCache::instance().setAssetRoot("");
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // when this returns.
        std::ofstream(m_assets + "/" + name, std::ios::binary) << text;
    }
    /// Every path asked for lies in the assets folder.
    void expectNothingOutside() {
        TextureCache::instance().waitForPreload();
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // slash in the prefix keeps a sibling such as "assets2" from passing.
        for (const std::string& p : m_asked)
            EXPECT_EQ(p.rfind(m_assets + "/", 0), 0u) << "opened " << p;
    }

    // Must stay declared before m_assets, whose initializer calls it.
    testsupport::TempDir m_dir{"ck-asset-names"};
    std::string m_assets = m_dir.file("assets");
    std::vector<std::string> m_asked;
};

std::string particleFileNaming(const std::string& texture) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>textureFileName</key><string>" +
           texture + "</string>\n</dict></plist>\n";
}

TEST_F(AssetNames, AParticleFileNamingAPathOutsideIsRefusedWithOneLine) {
    // Two absolute paths, one that climbs at once, and one that first steps down:
    // "ui/../../secret.png" goes down one folder and up two, ending one above the assets folder.
    for (const std::string texture :
         {"/etc/passwd", "/proc/self/mem", "../../../../etc/passwd", "ui/../../secret.png"}) {
        write("bad.plist", particleFileNaming(texture));
        // A new capture in each round starts the count at zero.
        Lines log;
        auto ps = ParticleSystem::create("bad.plist");
        EXPECT_FALSE(ps->isValid()) << texture;
        EXPECT_EQ(log.count("PARTICLES: [bad.plist] line 3: textureFileName '" + texture + "'"), 1u)
            << texture;
    }
    expectNothingOutside();
}

TEST_F(AssetNames, ManifestKeysOutsideAreRefusedWithOneLineAndTheRestPreloaded) {
    write("manifest.json", R"({"/etc/passwd": 1, "/proc/self/mem": 1, "../../x.png": 1,
                               "good.png": 1})");
    Lines log;
    preloadGameImages();
    TextureCache::instance().waitForPreload();
    // The three bad keys share a single summary line, and the fourth key must not be counted in
    // it.
    EXPECT_EQ(log.count("[manifest.json] 3 names refused"), 1u);
    EXPECT_NE(std::find(m_asked.begin(), m_asked.end(), m_assets + "/good.png"), m_asked.end())
        << "the good name is still preloaded";
    expectNothingOutside();
}

TEST_F(AssetNames, ALinkOutOfTheAssetsFolderIsNotFollowed) {
    ASSERT_EQ(::symlink("/etc/passwd", (m_assets + "/passwd.png").c_str()), 0);
    // Here the link is a folder in the middle of the name, so checking only the last part of
    // "etc/passwd" would miss it.
    ASSERT_EQ(::symlink("/etc", (m_assets + "/etc").c_str()), 0);
    Lines log;
    for (const char* name : {"passwd.png", "etc/passwd"}) {
        auto texture = TextureCache::instance().get(name);
        EXPECT_TRUE(texture->isEmpty());
        // Asking again must not log again: the count below stays at 1 after two requests.
        TextureCache::instance().get(name);
        EXPECT_EQ(log.count(std::string("ASSETS: [") + name + "] refused: a link leads out"), 1u)
            << name;
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(m_asked.empty()) << m_asked.front();
}

TEST_F(AssetNames, ADotDotNameIsRefusedWithOneLine) {
    Lines log;
    EXPECT_TRUE(TextureCache::instance().get("../outside.png")->isEmpty());
    EXPECT_EQ(TextureCache::instance().fullPath("../outside.png"), "");
    // One line covers both calls above, the get and the fullPath.
    EXPECT_EQ(log.count("ASSETS: [../outside.png] refused: a name with a '..' part"), 1u);
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(AssetNames, SoundsOutsideTheAssetsFolderAreRefusedWithOneLine) {
    // Reading /dev/zero never reaches an end, so this link has to be refused before any read.
    ASSERT_EQ(::symlink("/dev/zero", (m_assets + "/zero.mp3").c_str()), 0);
    RecordingAudio audio;
    audio.setAssetRoot(m_assets);
    Lines log;
    for (const char* name : {"../../etc/passwd", "/etc/passwd", "zero.mp3"}) {
        audio.playEffect(name);
        audio.playEffect(name);
        EXPECT_EQ(log.count(std::string("AUDIO: [") + name + "] refused"), 1u) << name;
    }
    expectNothingOutside();
}

// Caps: a particle file or manifest over the cap of its kind is refused from its size, with
// one line, before a byte of it is read (sparse here, so the test costs no disk).
TEST_F(AssetNames, AnOversizedParticleFileOrManifestIsRefusedFromItsSize) {
    // The comma operator first creates the empty file, then yields its path for resize_file, which
    // extends it to one byte over the cap.
    std::filesystem::resize_file((write("huge.plist", ""), m_assets + "/huge.plist"),
                                 inputFileCap(InputKind::Particles) + 1);
    std::filesystem::resize_file((write("manifest.json", ""), m_assets + "/manifest.json"),
                                 inputFileCap(InputKind::Manifest) + 1);
    Lines log;
    EXPECT_FALSE(ParticleSystem::create("huge.plist")->isValid());
    preloadGameImages();
    // The size in the message is the cap plus one: 32768 + 1 = 32769, and for the manifest below
    // 262144 + 1 = 262145.
    EXPECT_EQ(log.count("PARTICLES: [huge.plist] cannot read particle file '" + m_assets +
                        "/huge.plist': 32769 bytes, more than the 32768 allowed"),
              1u);
    EXPECT_EQ(log.count("cannot read manifest '" + m_assets +
                        "/manifest.json': 262145 bytes, more than the 262144 allowed"),
              1u);
}

} // namespace
} // namespace ck
