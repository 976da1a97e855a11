// What lies at the settings file's name when the game starts is not the game's to choose: any
// bytes, a link, a FIFO, a device, a folder, a huge sparse file. The first input byte picks
// the kind, the rest is the content. Whatever it is, opening never blocks, crashes or takes
// more than the cap; a store that did not load leaves the name free (the thing moved aside)
// so that the next flush writes a whole regular file there.
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path dir = [] {
        std::string templ = (fs::temp_directory_path() / "fuzz-settingsopen-XXXXXX").string();
        if (!::mkdtemp(templ.data())) __builtin_trap();
        ck::setMinimumLogLevel(ck::LogLevel::Error);
        ck::setLogSink([](ck::LogLevel, const std::string&, const std::string& text) {
            if (text.size() > ck::kMaxLogLine + 64) __builtin_trap(); // one line stays short
        });
        return fs::path(templ);
    }();
    return dir;
}

void writeBytes(const fs::path& p, const uint8_t* data, size_t size) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) __builtin_trap();
    if (size && ::write(fd, data, size) != ssize_t(size)) __builtin_trap();
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = folder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    const fs::path path = dir / "settings.json";
    const uint8_t kind = size ? data[0] % 6 : 0;
    const uint8_t* content = size ? data + 1 : data;
    const size_t length = size ? size - 1 : 0;
    bool regular = true;
    switch (kind) {
    case 0: // the bytes as they are
        writeBytes(path, content, length);
        break;
    case 1: // through a link to a regular file elsewhere
        writeBytes(dir / "elsewhere", content, length);
        fs::create_symlink(dir / "elsewhere", path);
        break;
    case 2: // a FIFO nobody writes to
        if (::mkfifo(path.c_str(), 0644) != 0) __builtin_trap();
        regular = false;
        break;
    case 3: // a link to an endless device
        fs::create_symlink("/dev/zero", path);
        regular = false;
        break;
    case 4: // a folder
        fs::create_directory(path);
        regular = false;
        break;
    default: // the bytes, then a hole far past the cap
        writeBytes(path, content, length);
        fs::resize_file(path, ck::SettingsStore::kMaxFileBytes + 1 + length);
        regular = false;
        break;
    }

    ck::SettingsStore store;
    store.open(path.string());
    std::map<std::string, ck::SettingsStore::Value> parsed;
    const bool good = regular && ck::SettingsStore::parse(
                                     std::string(reinterpret_cast<const char*>(content), length),
                                     parsed, nullptr);
    if (good) {
        // What parses is loaded (compared by size: a NaN never equals itself).
        if (store.values().size() != parsed.size()) __builtin_trap();
    } else {
        if (!store.values().empty()) __builtin_trap();
        // Moved aside: the name is free (or, for a link, holds no longer the link).
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) __builtin_trap();
    }
    store.setInt("after", 1);
    if (!store.flush()) __builtin_trap();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) __builtin_trap();
    return 0;
}
