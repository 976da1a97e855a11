// A replay script is named on the command line, and whatever lies at that name is read: a FIFO
// nobody writes, a device that never ends, a huge or sparse file, a folder, a link to any of
// them, or text. The first byte of an input says which; the rest is the text (or the size).
// Each gives commands or one line naming the file, at once and within the replay cap: never a
// wait, never the memory of a huge file.
#include "desktop/Replay.h"
#include "engine/platform/InputFile.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Lies { Text, Fifo, Device, Huge, Folder, LinkToDevice, Kinds };

char g_folder[] = "/tmp/ck-fuzz-replayfile-XXXXXX";

void clear(const std::string& path) {
    ::unlink(path.c_str());
    ::rmdir(path.c_str());
}

/// A fresh folder for this process's inputs, removed at exit.
std::string folder() {
    static const bool made = [] {
        if (!::mkdtemp(g_folder)) __builtin_trap();
        std::atexit([] {
            clear(std::string(g_folder) + "/replay.txt");
            ::rmdir(g_folder);
        });
        return true;
    }();
    (void)made;
    return g_folder;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Lies lies = Lies(data[0] % uint8_t(Lies::Kinds));
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = folder() + "/replay.txt";
    clear(path);
    const char* devices[] = {"/dev/zero", "/dev/null", "/dev/urandom"};
    const char* device = devices[(rest.empty() ? 0 : uint8_t(rest[0])) % 3];
    switch (lies) {
    case Lies::Text: {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) __builtin_trap();
        std::fwrite(rest.data(), 1, rest.size(), f);
        std::fclose(f);
        break;
    }
    case Lies::Fifo:
        if (::mkfifo(path.c_str(), 0600) != 0) __builtin_trap();
        break;
    case Lies::Device:
    case Lies::LinkToDevice:
        if (::symlink(device, path.c_str()) != 0) __builtin_trap();
        break;
    case Lies::Huge: {
        // Sparse: a size from the input, up to a gibibyte, costs no disk.
        uint64_t bytes = 0;
        for (char c : rest.substr(0, 4))
            bytes = bytes << 8 | uint8_t(c);
        bytes %= uint64_t(1) << 30;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0) __builtin_trap();
        ::close(fd);
        break;
    }
    case Lies::Folder:
        if (::mkdir(path.c_str(), 0700) != 0) __builtin_trap();
        break;
    case Lies::Kinds:
        break;
    }

    const auto start = std::chrono::steady_clock::now();
    const ck::ReplayParseResult result = ck::loadReplayFile(path);
    // Nothing here may wait: a blocked open or an endless read would show as seconds.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) __builtin_trap();
    struct stat st {};
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool fits = regular && size_t(st.st_size) <= ck::inputFileCap(ck::InputKind::Replay);
    if (!result.ok()) {
        // One line, naming the file and why.
        if (!result.commands.empty() || contains(result.error, "\n")) __builtin_trap();
        if (!contains(result.error, path.c_str())) __builtin_trap();
        if (!regular && !contains(result.error, "not a regular file")) __builtin_trap();
        if (regular && !fits && !contains(result.error, "allowed")) __builtin_trap();
    } else if (!fits) {
        __builtin_trap(); // only a regular file within the cap is ever parsed
    }
    clear(path);
    return 0;
}
