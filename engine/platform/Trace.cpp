#include "engine/platform/Trace.h"

#include "engine/platform/LogText.h"
#include "engine/platform/RunControl.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ck {

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

namespace {

// Opens `path` for writing without blocking: a FIFO without a reader fails at once (ENXIO)
// instead of waiting in open() for ever, so it is asked again for a short while.
int openForWriting(const std::string& path, std::string& why) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(int(Trace::kReaderWait * 1000));
    for (;;) {
        int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Written as any file from now on: a slow reader slows the trace, never drops it.
            int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) {
            why = std::strerror(errno);
            return -1;
        }
        if (Clock::now() >= giveUp) {
            char text[80];
            std::snprintf(text, sizeof text, "no reader on the FIFO within %g s",
                          Trace::kReaderWait);
            why = text;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A reader that goes away must end the trace with a failed write, not the game with SIGPIPE.
void ignoreBrokenPipeFor(int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

bool Trace::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (m_file && m_ownsFile) std::fclose(m_file);
    m_file = nullptr;
    m_ownsFile = false;
    m_openError.clear();
    m_path = path;
    m_writeError.clear();
    if (path == "-") {
        m_file = stdout;
        ignoreBrokenPipeFor(STDOUT_FILENO);
        return true;
    }
    int fd = openForWriting(path, m_openError);
    if (fd < 0) return false;
    ignoreBrokenPipeFor(fd);
    m_file = ::fdopen(fd, "w");
    if (!m_file) {
        m_openError = std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_ownsFile = true;
    return true;
}

void Trace::close() {
    std::lock_guard lock(m_mutex);
    if (m_file && m_ownsFile) {
        if (std::fclose(m_file) != 0 && m_writeError.empty())
            m_writeError = "cannot write '" + pathForLog(m_path) + "': " + std::strerror(errno);
    } else if (m_file && std::fflush(m_file) != 0 && m_writeError.empty()) {
        m_writeError = "cannot write '" + pathForLog(m_path) + "': " + std::strerror(errno);
    }
    m_file = nullptr;
    m_ownsFile = false;
}

std::string Trace::writeError() const {
    std::lock_guard lock(m_mutex);
    return m_writeError;
}

void Trace::setCollecting(bool on) {
    std::lock_guard lock(m_mutex);
    m_collecting = on;
}

void Trace::setClock(std::function<double()> clock) {
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

void Trace::event(const std::string& ev, nlohmann::json fields) {
    std::lock_guard lock(m_mutex);
    if (!m_file && !m_collecting) return;
    nlohmann::json line = nlohmann::json::object();
    line["t"] = m_clock ? m_clock() : 0.0;
    line["ev"] = ev;
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            line[k] = v;
    if (m_file) {
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        // A full disk or a device that takes nothing (/dev/full) fails here, not at the open.
        if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() ||
            std::fflush(m_file) != 0) {
            m_writeError = "cannot write '" + pathForLog(m_path) + "': " + std::strerror(errno);
            if (m_ownsFile) std::fclose(m_file);
            m_file = nullptr;
            m_ownsFile = false;
            requestQuit();
        }
    }
    if (m_collecting) m_events.push_back(std::move(line));
}

std::vector<nlohmann::json> Trace::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void Trace::clearEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace ck
