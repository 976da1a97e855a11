// The engine's layers as its sources include them: a lower layer never reaches up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace ck {
namespace {

namespace fs = std::filesystem;

struct LayerRule {
    const char* folder;                    // under engine/
    std::vector<const char*> notIncluding; // include path prefixes it must not use
};

// The game's folders, which no engine source may include.
const std::vector<const char*> kGame = {"app/",    "bridge/",  "ads/",  "scenes/",
                                        "levels/", "desktop/", "tests/"};
// What sits above render, audio, platform and net.
const std::vector<const char*> kCoreAndUp = {"engine/core/", "engine/ui/", "engine/particles/"};

std::vector<LayerRule> rules() {
    std::vector<LayerRule> r;
    r.push_back({"", kGame});
    r.push_back({"base", {"engine/"}});
    for (const char* lower : {"render", "audio", "platform", "net"})
        r.push_back({lower, kCoreAndUp});
    return r;
}

TEST(Layering, NoEngineSourceIncludesALayerAboveIt) {
    const fs::path engine = fs::path(CK_TEST_DIR).parent_path() / "engine";
    ASSERT_TRUE(fs::is_directory(engine)) << engine;
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    int sources = 0;
    for (const LayerRule& rule : rules()) {
        for (const auto& entry : fs::recursive_directory_iterator(engine / rule.folder)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in"))
                continue;
            ++sources;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                for (const char* banned : rule.notIncluding)
                    EXPECT_NE(m[1].str().rfind(banned, 0), 0u)
                        << fs::relative(entry.path(), engine.parent_path()).string() << ":" << n
                        << " includes " << m[1] << " (engine/" << rule.folder << " may not)";
            }
        }
    }
    EXPECT_GT(sources, 0);
}

} // namespace
} // namespace ck
