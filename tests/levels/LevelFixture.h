#pragma once
// The fixture every level's tests share: the real game started at the level's scene through the
// in-process harness, and what the level tests ask of its trace.
#include "desktop/Harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace leveltest {

/// Counts the interstitials the game asked for so far.
inline int adRequests(const ck::GameHarness& game) {
    int n = 0;
    for (auto& e : game.events("ad"))
        if (e.value("call", "") == "showFullAd") ++n;
    return n;
}

/// `game` started at `scene` (one frame run first when `firstFrame`; with `--strict-recipe`
/// when `strictRecipe`) and `level` found in it.
template <class Level> class LevelFixture : public ::testing::Test {
protected:
    LevelFixture(const char* scene, bool firstFrame, bool strictRecipe = false)
        : m_scene(scene), m_firstFrame(firstFrame), m_strict(strictRecipe) {}

    void SetUp() override {
        ck::GameHarness::Options o;
        o.startScene = m_scene;
        if (m_strict) o.launch["strict-recipe"] = "1";
        game = std::make_unique<ck::GameHarness>(o);
        if (m_firstFrame) game->step();
        findLevel();
    }

    /// Finds the level again (after the game came back to its scene).
    void findLevel() {
        level = game->findAs<Level>(m_scene);
        ASSERT_NE(level, nullptr) << "no " << m_scene << " running";
    }

    int adRequests() const { return leveltest::adRequests(*game); }

    std::unique_ptr<ck::GameHarness> game;
    Level* level = nullptr;

private:
    std::string m_scene;
    bool m_firstFrame;
    bool m_strict;
};

} // namespace leveltest
