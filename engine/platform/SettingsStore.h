#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace ck {

class SettingsWriter;

/// The persistent key-value store. Typed get/set; missing keys read false, 0, 0.0 and "".
/// `flush()` writes the whole store atomically (temp file, fsync, rename, fsync of the folder).
/// A corrupt or unreadable file is moved aside with a log line and the store starts empty; so
/// is anything at the file's name that is not a regular file (a link to a device, a FIFO) and
/// a file larger than `kMaxFileBytes`, or one whose written form would be: the read and the
/// write are held to the same cap on the same form, so what was read can be written back. A
/// store that grew past it during a run is not written (the file keeps its last state).
/// Every set writes a `setting` trace event.

class SettingsStore {
public:
    using Value = std::variant<bool, int, float, std::string>;

    /// A real store is a few kB; a megabyte leaves room for any ad configuration while a
    /// hostile file can cost no more than that to read, and a flush no more than a few ms.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    static SettingsStore& instance();
    SettingsStore();
    ~SettingsStore();

    /// Points the store at a file and loads it (the runner does this at start). Writes still
    /// pending for the previous file finish first.
    void open(const std::string& path);
    const std::string& path() const { return m_path; }

    bool getBool(const std::string& key) const;
    /// An int key read as float (and the other way round) converts (float to int truncates,
    /// clamped to the int range, NaN reads 0); any other type mismatch reads the default.
    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool has(const std::string& key) const { return m_values.count(key) != 0; }

    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);

    /// Returns false (and logs) when the file could not be written; the old file then stays.
    /// With writes in the background, the store's state is copied now, then serialised and
    /// written by the writer thread in flush order; the call returns true once it is handed over,
    /// and a failure is logged there and reported by `waitForWrites`.
    bool flush();

    /// The game runs write in the background (a frame must not wait for two fsyncs); a store
    /// used on its own writes synchronously.
    void setWritesInBackground(bool on);
    bool writesInBackground() const { return m_writer != nullptr; }
    /// Blocks until every flush so far is on disk (shutdown, going to the background, tests).
    /// False when a background write since the last call failed.
    bool waitForWrites();

    /// Writes `text` to `path` atomically, logging any failure (what `flush` does). Without
    /// `sync` the file and its folder are not forced to the disk: still atomic for the
    /// processes reading it, only not proof against a power cut.
    static bool writeFile(const std::string& path, const std::string& text, bool sync = true);

    /// Whether flushes force the file to the disk (on by default). A folder that is removed at
    /// the end of the run (a headless run's temporary one) has nothing to keep across a power
    /// cut, so its flushes skip the two fsyncs the clock would wait for.
    void setSyncToDisk(bool on) { m_sync = on; }
    bool syncsToDisk() const { return m_sync; }

    /// Forget everything in memory (tests).
    void clear() { m_values.clear(); }
    const std::map<std::string, Value>& values() const { return m_values; }

    /// Parses the store's file format; false on any malformed content (exposed for fuzzing).
    /// The format is one JSON object: {"key": {"type": "bool|int|float|string", "value": ...}};
    /// a float that JSON cannot hold is the string "nan", "inf" or "-inf". On success `out`
    /// holds exactly the parsed entries; on failure it is left as it was.
    static bool parse(const std::string& text, std::map<std::string, Value>& out);
    /// The same, telling why the content is malformed (`error` may be null).
    static bool parse(const std::string& text, std::map<std::string, Value>& out,
                      std::string* error);
    /// Indented JSON; compact when the indented form would pass `kMaxFileBytes`.
    static std::string serialize(const std::map<std::string, Value>& values);

private:
    std::string m_path;
    std::map<std::string, Value> m_values;
    std::unique_ptr<SettingsWriter> m_writer;
    std::atomic<bool> m_sync{true}; // read by the writer thread
};

} // namespace ck
