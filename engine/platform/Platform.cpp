#include "engine/platform/Platform.h"

#include "engine/platform/Log.h"
#include "engine/platform/Trace.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace ck {
namespace {

constexpr const char* kDefaultDataDir = "/tmp/ck-data/";

std::mutex g_platformMutex;

std::unique_ptr<Platform>& platformSlot() {
    // Never destroyed: other statics may still ask for the platform while exiting.
    static auto* slot = new std::unique_ptr<Platform>;
    return *slot;
}

std::string withTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

} // namespace

Platform& Platform::instance() {
    std::lock_guard lock(g_platformMutex);
    auto& slot = platformSlot();
    if (!slot) slot = std::make_unique<RecordingPlatform>(kDefaultDataDir);
    return *slot;
}

void Platform::setInstance(std::unique_ptr<Platform> platform) {
    std::lock_guard lock(g_platformMutex);
    // nullptr goes back to the default recording platform (made again on the next instance()).
    platformSlot() = std::move(platform);
}

RecordingPlatform::RecordingPlatform(std::string writableDir)
    : m_dir(withTrailingSlash(std::move(writableDir))) {
    makeDirectories(m_dir);
}

bool RecordingPlatform::openURL(const std::string& url) {
    logf(LogLevel::Info, "PLATFORM", "[%s] open URL (recording platform: %s)", url.c_str(),
         m_linksOpen ? "reported as opened" : "not opened");
    Trace::instance().event("url", {{"url", url}, {"opened", m_linksOpen}});
    return m_linksOpen;
}

void RecordingPlatform::messageBox(const std::string& title, const std::string& text) {
    Trace::instance().event("messagebox", {{"title", title}, {"text", text}});
    logf(LogLevel::Info, "PLATFORM", "message box [%s] %s", title.c_str(), text.c_str());
}

bool makeDirectories(const std::string& dir) {
    std::string why;
    if (makeDirectories(dir, why)) return true;
    if (dir.empty())
        logMessage(LogLevel::Error, "PLATFORM", "cannot make a directory with an empty name");
    else
        logf(LogLevel::Error, "PLATFORM", "[%s] cannot make directory: %s", dir.c_str(),
             why.c_str());
    return false;
}

bool makeDirectories(const std::string& dir, std::string& why) {
    if (dir.empty()) {
        why = "the name is empty";
        return false;
    }
    // Every check reports through an error code: a folder that cannot even be looked at
    // (under another user's private folder) is a failure, not an exception.
    std::error_code ec, statError;
    std::filesystem::create_directories(dir, ec);
    if (std::filesystem::is_directory(dir, statError)) return true;
    if (!ec) ec = statError;
    why = ec ? ec.message() : "a file of that name exists";
    return false;
}

} // namespace ck
