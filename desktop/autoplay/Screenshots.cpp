/*
 * Saves labelled pictures of freshly drawn frames into one folder. The constructor settles whether
 * the folder can be used; an empty m_dir afterwards turns every later shoot into a no-op, just as
 * stop does with its flag.
 */
#include "desktop/autoplay/Screenshots.h"

#include "desktop/RunOutcome.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/RunControl.h"
#include "engine/platform/WritableFolder.h"
#include "engine/render/Texture.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ck::autoplay {
namespace {
constexpr const char* kTag = "AUTOPLAY";
} // namespace

Screenshots::Screenshots(std::string dir) : m_dir(std::move(dir)) {
    if (m_dir.empty()) return;
    // Asked for and impossible: the run ends before it plays a game whose pictures are lost.
    std::error_code ec;
    std::filesystem::create_directories(m_dir, ec);
    std::string why = ec ? ec.message() : folderWriteProblem(m_dir);
    if (!why.empty()) {
        failRun(kExitFailure,
                "--shots-dir: cannot write screenshots into '" + pathForLog(m_dir) + "': " + why);
        m_dir.clear();
    }
}

void Screenshots::shoot(const std::string& label) {
    if (m_dir.empty() || m_stopped) return;
    // The label is spent before the save, so a picture that fails is not tried again.
    if (!m_labels.insert(label).second) return;
    Director& d = Director::instance();
    d.drawFrame();
    char file[96];
    // The number goes up even when the save fails: if 02 is lost, the next file is 03, and only
    // saved files reach m_shots.
    std::snprintf(file, sizeof file, "%02d-%s.png", ++m_number, label.c_str());
    std::string path = (std::filesystem::path(m_dir) / file).string();
    const Texture& frame = d.framebuffer().texture();
    if (!frame.savePng(path)) {
        logf(LogLevel::Error, kTag, "[%s] screenshot not saved", pathForLog(path).c_str());
        return;
    }
    m_shots.push_back(file);
    logf(LogLevel::Info, kTag, "[%s] screenshot saved", pathForLog(path).c_str());
}

} // namespace ck::autoplay
