#pragma once
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace ck {

/// The JSON Lines event trace (`--trace FILE`): one object a line with `t` (virtual seconds
/// since launch) and `ev`. Disabled unless opened; tests may also collect events in memory.
class Trace {
public:
    static Trace& instance();

    /// Starts writing to `path`: "-" is standard output; a FIFO must get a reader within
    /// `kReaderWait` seconds (the open never blocks). False, with `openError()` saying why,
    /// when it cannot be written.
    bool open(const std::string& path);
    /// Why the last `open` failed ("no reader on the FIFO within 2 s", the system's words).
    const std::string& openError() const { return m_openError; }
    static constexpr double kReaderWait = 2;
    void close();
    /// Empty while every line reached the file; else why one did not ("cannot write
    /// '/dev/full': No space left on device"). The first failed line ends the run (nothing
    /// more is written: a trace with a hole would mislead) and the runner ends with exit 1.
    /// Kept after `close`, until the next `open`.
    std::string writeError() const;
    /// Keep every event in memory as well (tests read them back with `events()`).
    void setCollecting(bool on);
    bool enabled() const { return m_file != nullptr || m_collecting; }

    /// The clock that stamps `t`; the runner installs its virtual clock.
    void setClock(std::function<double()> clock);

    /// Writes {"t":..., "ev": ev, ...fields}. Safe from any thread.
    void event(const std::string& ev, nlohmann::json fields = nlohmann::json::object());

    std::vector<nlohmann::json> events() const;
    void clearEvents();

private:
    Trace() = default;
    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_writeError;
    bool m_ownsFile = false; // standard output is borrowed, never closed
    std::string m_openError;
    bool m_collecting = false;
    std::function<double()> m_clock;
    std::vector<nlohmann::json> m_events;
};

} // namespace ck
