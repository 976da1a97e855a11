// Caps: an effect's length is counted from the frames that are there, not from what a tag
// claims, and only the counted frames are handed to the decoder. The smallest file that shows
// it: 40 s of silent 32 kbps MP3 frames whose Xing tag claims 38 frames (1.4 s).
#include "AudioTestSupport.h"

#include "engine/audio/EffectFrames.h"
#include "engine/audio/EffectLength.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/platform/InputFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sys/stat.h>

namespace ck {
namespace {

// MPEG-1 Layer III, 32 kbps, 32 kHz, mono: 144 bytes and 36 ms a frame.
constexpr size_t kFrameBytes = 144;
constexpr double kFrameSeconds = 1152.0 / 32000;

/// `seconds` of silent frames; the first holds a Xing tag claiming `claimedFrames`.
std::string silentMp3(double seconds, uint32_t claimedFrames) {
    std::string out;
    const size_t frames = size_t(seconds / kFrameSeconds + 0.5);
    for (size_t i = 0; i < frames; ++i) {
        std::string frame(kFrameBytes, '\0');
        frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x18), frame[3] = char(0xC0);
        if (i == 0) {
            // After the header and the 17 bytes of mono side information.
            const char tag[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1};
            frame.replace(21, 8, tag, 8);
            for (int b = 0; b < 4; ++b)
                frame[size_t(29 + b)] = char(claimedFrames >> (24 - 8 * b));
        }
        out += frame;
    }
    return out;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(EffectFrames, AreCountedWhateverTheXingTagClaims) {
    const EffectFrames frames = countEffectFrames(silentMp3(40, 38), kMaxEffectSeconds);
    EXPECT_EQ(frames.format, EffectFrames::Format::Mp3);
    EXPECT_GT(frames.seconds, kMaxEffectSeconds);
    EXPECT_LT(frames.seconds, kMaxEffectSeconds + 0.1) << "no walking on once past the bound";
}

TEST(EffectFrames, OnlyWholeFramesAreHandedOnNotWhatFollowsThem) {
    const std::string frames = silentMp3(2, 56);
    const EffectFrames counted = countEffectFrames(frames + std::string(1000, 'j'), 30);
    EXPECT_NEAR(counted.seconds, 2, kFrameSeconds);
    EXPECT_EQ(counted.decodableBytes, frames.size());
    // A frame cut short at the end is not whole either.
    const EffectFrames cut = countEffectFrames(frames.substr(0, frames.size() - 10), 30);
    EXPECT_EQ(cut.decodableBytes, frames.size() - kFrameBytes);
}

TEST(EffectFrames, AnID3TagIsSkippedAndTextIsNoSound) {
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x0a", 10) + std::string(10, 'x');
    EXPECT_NEAR(countEffectFrames(id3 + silentMp3(1, 28), 30).seconds, 1, kFrameSeconds);
    EXPECT_EQ(countEffectFrames("just words, no frames", 30).format, EffectFrames::Format::Unknown);
}

class EffectFile : public ::testing::Test {
protected:
    void SetUp() override {
        test::useDummyAudioDriver();
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
    test::TempFolder m_dir{"effect-frames"};
};

TEST_F(EffectFile, ALongMp3ThatClaimsToBeShortIsRefusedBeforeDecoding) {
    writeFile(m_dir.path() / "liar.mp3", silentMp3(40, 38));
    EXPECT_EQ(effectLengthRefusal((m_dir.path() / "liar.mp3").string()),
              "lasts more than 30 s, longer than the 30 s an effect may last: not played");
    SdlMixerAudio audio(m_dir.path().string());
    ASSERT_TRUE(audio.hasDevice());
    test::LogCapture log;
    EXPECT_EQ(audio.playEffect("liar.mp3"), 0u);
    EXPECT_EQ(audio.playEffect("liar.mp3"), 0u);
    EXPECT_EQ(log.count("[liar.mp3] lasts more than 30 s"), 1) << "said once";
}

TEST_F(EffectFile, AFileOverTheEffectCapIsNotReadAtAll) {
    const std::string path = (m_dir.path() / "big.mp3").string();
    writeFile(path, silentMp3(1, 28) + std::string(inputFileCap(InputKind::Effect), '\0'));
    EXPECT_NE(effectLengthRefusal(path).find("more than the 524288 allowed"), std::string::npos)
        << effectLengthRefusal(path);
}

TEST_F(EffectFile, AFifoOrADeviceAtAnEffectsNameIsRefusedWithoutWaiting) {
    const std::string fifo = (m_dir.path() / "fifo.mp3").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", m_dir.path() / "zero.mp3");
    EXPECT_NE(effectLengthRefusal(fifo).find("it is a FIFO, not a regular file"),
              std::string::npos);
    EXPECT_NE(effectLengthRefusal((m_dir.path() / "zero.mp3").string())
                  .find("it is a device, not a regular file"),
              std::string::npos);
    SdlMixerAudio audio(m_dir.path().string());
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.playEffect("fifo.mp3"), 0u);
    audio.playBackgroundMusic("fifo.mp3", true); // returns: nothing waits for a writer
}

TEST_F(EffectFile, ASoundNamedOutsideTheAssetsFolderIsRefused) {
    SdlMixerAudio audio(m_dir.path().string());
    ASSERT_TRUE(audio.hasDevice());
    test::LogCapture log;
    EXPECT_EQ(audio.playEffect("../../etc/passwd"), 0u);
    EXPECT_EQ(log.count("[../../etc/passwd] refused: a name with a '..' part"), 1);
}

} // namespace
} // namespace ck
