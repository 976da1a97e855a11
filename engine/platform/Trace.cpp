#include "engine/platform/Trace.h"

#include "engine/platform/LogText.h"
#include "engine/platform/RunControl.h"

#include <cerrno>
#include <cstring>

namespace ck {

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "w");
    m_path = path;
    m_writeError.clear();
    return m_file != nullptr;
}

void Trace::close() {
    std::lock_guard lock(m_mutex);
    if (m_file && std::fclose(m_file) != 0 && m_writeError.empty())
        m_writeError = "cannot write '" + pathForLog(m_path) + "': " + std::strerror(errno);
    m_file = nullptr;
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
            std::fclose(m_file);
            m_file = nullptr;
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
