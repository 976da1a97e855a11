// The photo too must survive a kill at any moment: the end scene shows whatever lies at the
// photo's name, and the next game's end scene may show it again if that game's photo fails.
// So at any kill the file is either absent or a whole picture (every byte up to the PNG's
// last chunk, decoding to 1136 × 640), never a cut one.
//
// The real executable plays game after game by itself, writing a photo at the end of each,
// in one data folder per round, and is SIGKILLed after a random 0.1 to 2.5 s. Set
// CK_PHOTO_KILLS for more kills than the default (200 for a thorough run).
#include "engine/render/Texture.h"
#include "reliability/GameProcess.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using testsupport::spawnGame;
using testsupport::waitAtMost;
namespace fs = std::filesystem;

constexpr int kDefaultKills = 30;
constexpr int kKillsPerRound = 10;
constexpr int kKillAfterMinMs = 100;
constexpr int kKillAfterMaxMs = 2500;

int killCount() {
    const char* v = std::getenv("CK_PHOTO_KILLS");
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kDefaultKills;
}

/// Whole: the PNG ends with its IEND chunk and decodes to the photo's size.
bool wholePhoto(const std::string& path, std::string& why) {
    const std::string bytes = testsupport::readFile(path);
    static const std::string kIend("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (bytes.size() < kIend.size() || bytes.compare(bytes.size() - 12, 12, kIend) != 0) {
        why = "cut at " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    auto photo = ck::Texture::loadFileQuietly(path);
    if (!photo || photo->width() != 1136 || photo->height() != 640) {
        why = "does not decode to 1136 x 640";
        return false;
    }
    return true;
}

TEST(PhotoKill, AKilledGameNeverLeavesACutPhoto) {
    const int kills = killCount();
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> after(kKillAfterMinMs, kKillAfterMaxMs);
    int photosFound = 0, killedMidWrite = 0, absent = 0, cut = 0;
    for (int done = 0; done < kills;) {
        testsupport::TempDir dir("ck-photo-kill");
        const std::string data = dir.file("data");
        const std::string photo = data + "/Cake_Decoration_Photo.png";
        for (int k = 0; k < kKillsPerRound && done < kills; ++k, ++done) {
            pid_t pid = spawnGame({"--headless", "--autoplay", "--games", "1000", "--data-dir",
                                   data, "--seed", std::to_string(done + 1)},
                                  dir.file("game.log"));
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(after(random)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before its kill";

            // A temporary file left beside it means the kill came in the middle of a write.
            bool midWrite = false;
            for (const auto& e : fs::directory_iterator(data))
                if (e.path().filename().string().find("Cake_Decoration_Photo.png.tmp-") !=
                    std::string::npos)
                    midWrite = true;
            killedMidWrite += midWrite;
            if (!fs::exists(photo)) {
                ++absent;
                continue;
            }
            ++photosFound;
            std::string why;
            if (!wholePhoto(photo, why)) {
                ++cut;
                ADD_FAILURE() << "kill " << done + 1 << ": the photo is " << why;
            }
        }
        // The next launch, alone on the folder, clears what the cut writes left.
        pid_t pid = spawnGame({"--headless", "--quit-after", "0.1", "--data-dir", data},
                              dir.file("game.log"));
        ASSERT_GT(pid, 0);
        EXPECT_EQ(waitAtMost(pid, 30), 0) << testsupport::readFile(dir.file("game.log"));
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
    std::printf("%d kills: %d whole photos, %d before any photo, %d cut; %d in the middle of a "
                "photo write\n",
                kills, photosFound - cut, absent, cut, killedMidWrite);
    EXPECT_EQ(cut, 0);
    EXPECT_GT(photosFound, 0) << "the runs lasted long enough to take photos";
}

} // namespace
