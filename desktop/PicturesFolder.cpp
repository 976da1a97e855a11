/*
 * Finds the folder for pictures by trying sources in order of precedence: the environment
 * variable, the user-dirs.dirs file, then Pictures in the home folder. picturesFolder gathers the
 * environment and the file's text, and userDirsPictures parses that text without touching the
 * system. Nothing is created, and the folder is not checked for existence.
 */
#include "desktop/PicturesFolder.h"

#include "engine/platform/Log.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace ck {
namespace {

constexpr const char* kTag = "HOST";

std::string homeFolder() {
    // A relative HOME is ignored and the password database asked instead.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    // The entry's strings point into this buffer, so pw_dir is copied into the returned string
    // before the buffer goes away.
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

std::string userDirsPictures(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        constexpr std::string_view key = "XDG_PICTURES_DIR=";
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string raw = line.substr(start + key.size());
        // The file is written shell-style: a double-quoted value, backslash escapes.
        if (raw.size() < 2 || raw.front() != '"') continue;
        std::string value;
        bool closed = false;
        for (size_t i = 1; i < raw.size(); ++i) {
            char c = raw[i];
            // A backslash takes the next character literally, so an escaped quote does not close
            // the value.
            if (c == '\\' && i + 1 < raw.size()) {
                value += raw[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) continue;
        constexpr std::string_view homeVar = "$HOME";
        // The name must end right after $HOME: with home "/home/u", "$HOME/Pics" becomes
        // "/home/u/Pics", while "$HOMEWORK" falls through and is refused.
        if (value.compare(0, homeVar.size(), homeVar) == 0 &&
            (value.size() == homeVar.size() || value[homeVar.size()] == '/')) {
            // Without a home the line cannot be expanded and is skipped, keeping an earlier
            // result.
            if (home.empty()) continue;
            value = home + value.substr(homeVar.size());
        } else if (value.empty() || value.front() != '/') {
            continue; // neither absolute nor under $HOME: not a folder the format allows
        }
        result = value; // the last assignment wins, as when the shell reads the file
    }
    return result;
}

std::string picturesFolder() {
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) {
        if (*env == '/') return env;
        logf(LogLevel::Warning, kTag, "XDG_PICTURES_DIR [%s] is not an absolute folder: ignored",
             env);
    }
    std::string home = homeFolder();
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        // A file that cannot be opened, or one with no usable entry, falls through to the default.
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            std::string dir = userDirsPictures(text.str(), home);
            if (!dir.empty()) return dir;
        }
    }
    return home.empty() ? std::string() : home + "/Pictures";
}

} // namespace ck
