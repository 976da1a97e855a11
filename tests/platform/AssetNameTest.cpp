// Names: an asset name read from a file cannot reach outside the assets folder, by its
// spelling or through a link.
#include "engine/platform/AssetName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ck {
namespace {

// Exercises two separate checks: assetNameProblem looks at the spelling of a name alone, while
// linksLeaveFolder looks at where the links on disk lead. Both answer with text, and an empty
// string means no objection. Table rows feed the parameterised test, and the other tests build
// what a table of C strings cannot hold: a name with a NUL inside it and real symbolic links.
struct Name {
    const char* name;
    bool allowed;
};

class AssetNames : public ::testing::TestWithParam<Name> {};

TEST_P(AssetNames, AreRelativeAndStayInside) {
    EXPECT_EQ(assetNameProblem(GetParam().name).empty(), GetParam().allowed) << GetParam().name;
}

// Two dots count only as a whole path component, so "..png" passes, while "ui/.." is refused
// although it would resolve to the assets folder itself.
INSTANTIATE_TEST_SUITE_P(Cases, AssetNames,
                         ::testing::Values(Name{"next.png", true}, Name{"ui/next.png", true},
                                           Name{"..png", true}, Name{"a..b/c.png", true},
                                           Name{"/etc/passwd", false},
                                           Name{"/proc/self/mem", false},
                                           Name{"../secret.png", false}, Name{"ui/../../x", false},
                                           Name{"ui/..", false}, Name{"..", false},
                                           Name{"", false}));

TEST(AssetNames, ANulByteIsRefused) {
    // The explicit length 14 keeps the bytes after the NUL; built from the bare literal, the
    // string would end at "next.png", an allowed name.
    EXPECT_FALSE(assetNameProblem(std::string("next.png\0/../x", 14)).empty());
}

TEST(AssetLinks, ALinkOutOfTheFolderIsRefusedAndOneInsideIsNot) {
    testsupport::TempDir dir("ck-asset-links");
    const std::string assets = dir.file("assets");
    std::filesystem::create_directory(assets);
    std::ofstream(assets + "/real.png") << "x";
    ASSERT_EQ(::symlink("/etc/passwd", (assets + "/out.png").c_str()), 0);
    ASSERT_EQ(::symlink("real.png", (assets + "/in.png").c_str()), 0);
    // This link stands for a folder in the middle of a path, a case that a look at the last
    // component alone would miss.
    ASSERT_EQ(::symlink("/etc", (assets + "/ui").c_str()), 0);
    EXPECT_NE(linksLeaveFolder(assets, assets + "/out.png").find("leads out"), std::string::npos);
    EXPECT_NE(linksLeaveFolder(assets, assets + "/ui/passwd").find("leads out"), std::string::npos);
    EXPECT_EQ(linksLeaveFolder(assets, assets + "/in.png"), "");
    EXPECT_EQ(linksLeaveFolder(assets, assets + "/real.png"), "");
    EXPECT_EQ(linksLeaveFolder(assets, assets + "/missing.png"), "") << "left to its reader";
    // The folder itself may be a link (an install that points elsewhere).
    ASSERT_EQ(::symlink(assets.c_str(), dir.file("linked").c_str()), 0);
    EXPECT_EQ(linksLeaveFolder(dir.file("linked"), dir.file("linked") + "/in.png"), "");
}

} // namespace
} // namespace ck
