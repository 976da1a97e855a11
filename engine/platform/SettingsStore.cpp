#include "engine/platform/SettingsStore.h"

#include "engine/platform/Log.h"
#include "engine/platform/SettingsWriter.h"
#include "engine/platform/Trace.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ck {
namespace {

using json = nlohmann::json;
constexpr const char* kTag = "SETTINGS";

std::string errnoText() {
    return std::strerror(errno);
}

/// The float as a JSON value: the shortest decimal that reads back as the same float (so the
/// file says 0.3, not 0.30000001192092896); non-finite values as strings.
json floatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
    if (ec == std::errc()) {
        *end = '\0';
        double d = std::strtod(buf, nullptr);
        if (static_cast<float>(d) == v) return d;
    }
    return static_cast<double>(v);
}

json valueToJson(const SettingsStore::Value& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return floatToJson(*f);
    return std::get<std::string>(value);
}

const char* typeName(const SettingsStore::Value& value) {
    switch (value.index()) {
    case 0:
        return "bool";
    case 1:
        return "int";
    case 2:
        return "float";
    default:
        return "string";
    }
}

void traceSetting(const std::string& key, const SettingsStore::Value& value) {
    Trace::instance().event("setting", {{"key", key}, {"value", valueToJson(value)}});
}

bool parseEntry(const json& entry, SettingsStore::Value& out, std::string& why) {
    if (!entry.is_object()) return why = "entry is not an object", false;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) return why = "entry has no type", false;
    if (value == entry.end()) return why = "entry has no value", false;
    const std::string& t = type->get_ref<const std::string&>();
    if (t == "bool") {
        if (!value->is_boolean()) return why = "bool value is not a boolean", false;
        out = value->get<bool>();
    } else if (t == "int") {
        if (value->is_number_unsigned()) {
            auto u = value->get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<int>::max()))
                return why = "int value out of range", false;
            out = int(u);
        } else if (value->is_number_integer()) {
            auto i = value->get<std::int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                return why = "int value out of range", false;
            out = int(i);
        } else {
            return why = "int value is not an integer", false;
        }
    } else if (t == "float") {
        if (value->is_number()) {
            // Written values are the shortest decimal of a float, which may lie a little
            // beyond FLT_MAX and still round to it; only what rounds to infinity is bad.
            float f = static_cast<float>(value->get<double>());
            if (!std::isfinite(f)) return why = "float value out of range", false;
            out = f;
        } else if (value->is_string()) {
            const std::string& s = value->get_ref<const std::string&>();
            if (s == "nan")
                out = std::numeric_limits<float>::quiet_NaN();
            else if (s == "inf")
                out = std::numeric_limits<float>::infinity();
            else if (s == "-inf")
                out = -std::numeric_limits<float>::infinity();
            else
                return why = "float value is not a number", false;
        } else {
            return why = "float value is not a number", false;
        }
    } else if (t == "string") {
        if (!value->is_string()) return why = "string value is not a string", false;
        out = value->get<std::string>();
    } else {
        return why = "unknown type \"" + t + "\"", false;
    }
    return true;
}

/// Reads a whole file. Returns 0 on success, else the errno of the failure.
int readFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return 0;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

int fsyncRetrying(int fd) {
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r;
}

std::string parentDirectory(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

void SettingsStore::setWritesInBackground(bool on) {
    if (on == writesInBackground()) return;
    if (on)
        m_writer = std::make_unique<SettingsWriter>(
            [this](const std::string& path, const std::string& text) {
                return writeFile(path, text, m_sync);
            });
    else
        m_writer.reset(); // writes what is pending first
}

bool SettingsStore::waitForWrites() {
    return m_writer ? m_writer->waitUntilWritten() : true;
}

void SettingsStore::open(const std::string& path) {
    // A file about to be read again must hold every flush made for it (failures were logged).
    waitForWrites();
    m_path = path;
    m_values.clear();

    std::string text;
    std::string why;
    if (int err = readFile(path, text); err == ENOENT) {
        logf(LogLevel::Debug, kTag, "[%s] no settings file yet: starting empty", path.c_str());
        return;
    } else if (err != 0) {
        why = std::strerror(err);
    } else if (parse(text, m_values, &why)) {
        logf(LogLevel::Debug, kTag, "[%s] loaded %zu settings", path.c_str(), m_values.size());
        return;
    }

    // Keep the bad file for a person to look at; never read it again.
    std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
    struct stat st;
    for (int n = 1; ::lstat(aside.c_str(), &st) == 0; ++n)
        aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) == 0)
        logf(LogLevel::Error, kTag,
             "[%s] unreadable settings file (%s): kept as %s, starting empty", path.c_str(),
             why.c_str(), aside.c_str());
    else
        logf(LogLevel::Error, kTag,
             "[%s] unreadable settings file (%s), cannot move it aside (%s): starting empty",
             path.c_str(), why.c_str(), errnoText().c_str());
}

bool SettingsStore::getBool(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return false;
    auto* b = std::get_if<bool>(&it->second);
    return b ? *b : false;
}

int SettingsStore::getInt(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) {
        if (std::isnan(*f)) return 0;
        if (*f >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (*f <= -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(*f);
    }
    return 0;
}

float SettingsStore::getFloat(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0.0f;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return 0.0f;
}

std::string SettingsStore::getString(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return "";
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

void SettingsStore::setBool(const std::string& key, bool v) {
    m_values[key] = v;
    traceSetting(key, m_values[key]);
}

void SettingsStore::setInt(const std::string& key, int v) {
    m_values[key] = v;
    traceSetting(key, m_values[key]);
}

void SettingsStore::setFloat(const std::string& key, float v) {
    m_values[key] = v;
    traceSetting(key, m_values[key]);
}

void SettingsStore::setString(const std::string& key, const std::string& v) {
    m_values[key] = v;
    traceSetting(key, m_values[key]);
}

bool SettingsStore::flush() {
    if (m_path.empty()) {
        logMessage(LogLevel::Error, kTag, "flush before open(): no settings file to write");
        return false;
    }
    std::string text = serialize(m_values);
    if (!m_writer) return writeFile(m_path, text, m_sync);
    m_writer->write(m_path, std::move(text));
    return true;
}

bool SettingsStore::writeFile(const std::string& path, const std::string& text, bool sync) {
    const std::string tmp = path + ".tmp";

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logf(LogLevel::Error, kTag, "[%s] cannot write settings: %s: %s", path.c_str(), tmp.c_str(),
             errnoText().c_str());
        return false;
    }
    const char* step = nullptr;
    if (!writeAll(fd, text))
        step = "write";
    else if (sync && fsyncRetrying(fd) != 0)
        step = "fsync";
    if (step) {
        std::string err = errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        logf(LogLevel::Error, kTag, "[%s] cannot write settings: %s %s: %s", path.c_str(), step,
             tmp.c_str(), err.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        std::string err = errnoText();
        ::unlink(tmp.c_str());
        logf(LogLevel::Error, kTag, "[%s] cannot write settings: close %s: %s", path.c_str(),
             tmp.c_str(), err.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string err = errnoText();
        ::unlink(tmp.c_str());
        logf(LogLevel::Error, kTag, "[%s] cannot replace settings file: %s", path.c_str(),
             err.c_str());
        return false;
    }
    if (!sync) return true;
    // The rename is only durable once the directory entry is on disk too.
    const std::string dir = parentDirectory(path);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || fsyncRetrying(dfd) != 0)
        logf(LogLevel::Warning, kTag, "[%s] settings written, but cannot sync directory %s: %s",
             path.c_str(), dir.c_str(), errnoText().c_str());
    if (dfd >= 0) ::close(dfd);
    return true;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, Value>& out) {
    return parse(text, out, nullptr);
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, Value>& out,
                          std::string* error) {
    std::string why;
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return fail(e.what());
    }
    if (!doc.is_object()) return fail("not a JSON object");
    std::map<std::string, Value> values;
    for (auto& [key, entry] : doc.items()) {
        Value value;
        if (!parseEntry(entry, value, why)) return fail("key \"" + key + "\": " + why);
        values.emplace(key, std::move(value));
    }
    out = std::move(values);
    return true;
}

std::string SettingsStore::serialize(const std::map<std::string, Value>& values) {
    json doc = json::object();
    for (const auto& [key, value] : values)
        doc[key] = {{"type", typeName(value)}, {"value", valueToJson(value)}};
    // Text that is not UTF-8 cannot be JSON: it is stored with replacement characters.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace ck
