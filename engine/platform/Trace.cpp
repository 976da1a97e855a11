/*
 * Stamps events as JSON objects and passes them to a file, to memory or to both; one mutex guards
 * the outputs and the clock.
 */
#include "engine/platform/Trace.h"

namespace ck {

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (m_file) std::fclose(m_file);
    // Mode "w" empties an existing file; a failed open leaves null, so file output stops.
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void Trace::close() {
    std::lock_guard lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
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
    // Runs with the mutex held, so a clock that calls back into Trace would deadlock.
    line["t"] = m_clock ? m_clock() : 0.0;
    line["ev"] = ev;
    // Merged last: a field named `t` or `ev` replaces the stamp.
    if (fields.is_object())
        for (auto& [k, v] : fields.items())
            line[k] = v;
    if (m_file) {
        // Invalid UTF-8 is replaced, since the default handler would throw.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fputs(text.c_str(), m_file);
        std::fputc('\n', m_file);
        std::fflush(m_file);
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
