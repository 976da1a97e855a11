// SDL_mixer is loaded at run time: the audio engine finds every function it calls, and says
// in one line why it cannot when the library is missing or another one.
#include "engine/audio/MixerLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ck {
namespace {

TEST(MixerLibrary, LoadingSaysWhatIsMissing) {
    struct Case {
        std::string file;
        bool ok;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {kMixerLibraryFile, true, ""},
        {"libSDL2_mixer-not-installed.so.0", false, "libSDL2_mixer-not-installed.so.0"},
        // A library that is not SDL_mixer.
        {"libz.so.1", false, "has no Mix_Init"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<MixerLibrary> mix = loadMixerLibrary(c.file, error);
        EXPECT_EQ(mix.has_value(), c.ok) << c.file << ": " << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.file << ": " << error;
    }
}

TEST(MixerLibrary, TheSharedOneIsLoadedOnceWhetherAskedForOrStartedInTheBackground) {
    loadMixerInBackground();
    std::string error;
    const MixerLibrary* first = mixerLibrary(&error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;
    loadMixerInBackground();
    EXPECT_EQ(mixerLibrary(), first);
    // The very functions the linked library has.
    EXPECT_EQ(first->PlayChannel, &Mix_PlayChannel);
    EXPECT_EQ(first->OpenAudioDevice, &Mix_OpenAudioDevice);
}

} // namespace
} // namespace ck
