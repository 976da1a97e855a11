#include "engine/platform/SettingsStore.h"

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DecimalNumber.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogText.h"
#include "engine/platform/RegularFile.h"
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
// How much of a bad file's content or key names a log line quotes.
constexpr size_t kMaxQuotedReason = 300;
constexpr size_t kMaxQuotedKey = 100;

// Call this straight after the failure, before another library call can change errno.
std::string errnoText() {
    return std::strerror(errno);
}

/// The float as a JSON value: the shortest decimal that reads back as the same float (so the
/// file says 0.3, not 0.30000001192092896); non-finite values as strings.
json floatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
#ifdef __EMSCRIPTEN__
    // Emscripten's C++ library has no floating-point to_chars: the fewest significant digits
    // that read back as the same float are the same decimal (its C library has one locale).
    char* end = buf;
    for (int digits = 1; digits <= 9; ++digits) {
        int n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        end = buf + n;
        if (std::strtof(buf, nullptr) == v) break;
    }
    std::errc ec{};
#else
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
#endif
    if (ec == std::errc()) {
        // Read back in the C notation whatever the locale (strtod would stop at the point).
        double d = 0;
        if (parseDecimalNumber(std::string_view(buf, size_t(end - buf)), d) &&
            static_cast<float>(d) == v)
            return d;
    }
    return static_cast<double>(v);
}

json valueToJson(const SettingsStore::Value& value) {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return floatToJson(*f);
    return std::get<std::string>(value);
}

// The case numbers are the positions of the alternatives in `Value`. Reordering those would store
// wrong type names, and `parseEntry` picks its conversion by these names.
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

// The trace shows a value in the same JSON form as the file, so a NaN appears as "nan".
void traceSetting(const std::string& key, const SettingsStore::Value& value) {
    Trace::instance().event("setting", {{"key", key}, {"value", valueToJson(value)}});
}

// Converts one stored entry according to its declared type. `out` is assigned only on success;
// each failing return uses a comma expression to set `why` and yield false.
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
        // The library parses non-negative integers as unsigned, and `is_number_integer` is true
        // for those too, so this test must come first. 2147483648 is refused here, -2147483649 in
        // the signed branch.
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
            // A number such as 3.0 parses as floating point and ends up here; it is refused, not
            // truncated.
            return why = "int value is not an integer", false;
        }
    } else if (t == "float") {
        // Integers pass this test as well, so a stored 2 reads as 2.0f.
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
        // A type name this code does not know rejects the whole file, not just its entry.
        return why = "unknown type \"" + clipForLog(t, kMaxQuotedKey) + "\"", false;
    }
    return true;
}

} // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

// The writer's callback captures `this` to reach `m_sync`, so the writer must not outlive the
// store.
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
    // Without a writer, each flush has already run in its caller, so nothing is pending; true then
    // says nothing about whether those writes succeeded.
    return m_writer ? m_writer->waitUntilWritten() : true;
}

void SettingsStore::open(const std::string& path) {
    // A file about to be read again must hold every flush made for it (failures were logged).
    waitForWrites();
    m_path = path;
    m_values.clear();

    std::string why;
    RegularFileRead file = readRegularFile(path, kMaxFileBytes);
    if (file.status == RegularFileRead::Status::Missing) {
        logf(LogLevel::Debug, kTag, "[%s] no settings file yet: starting empty",
             pathForLog(path).c_str());
        return;
    } else if (!file.ok()) {
        why = file.why(kMaxFileBytes);
    } else if (parse(file.bytes, m_values, &why)) {
        // Read only what can be written back: a store the game could never save again would
        // lose every later change, run after run.
        const size_t written = serialize(m_values).size();
        if (written <= kMaxFileBytes) {
            logf(LogLevel::Debug, kTag, "[%s] loaded %zu settings", pathForLog(path).c_str(),
                 m_values.size());
            return;
        }
        m_values.clear();
        why = "it would be " + std::to_string(written) + " bytes once written back, more than " +
              "the " + std::to_string(kMaxFileBytes) + " a settings file may hold";
    }
    why = clipForLog(why, kMaxQuotedReason);

    // Keep the bad file for a person to look at; never read it again.
    std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
    struct stat st;
    for (int n = 1; ::lstat(aside.c_str(), &st) == 0; ++n)
        aside = path + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) == 0)
        logf(LogLevel::Error, kTag,
             "[%s] unreadable settings file (%s): kept as %s, starting empty",
             pathForLog(path).c_str(), why.c_str(), pathForLog(aside).c_str());
    else
        logf(LogLevel::Error, kTag,
             "[%s] unreadable settings file (%s), cannot move it aside (%s): starting empty",
             pathForLog(path).c_str(), why.c_str(), errnoText().c_str());
}

// A missing key and a value of another type both read as false; an int 1 is not taken as true.
bool SettingsStore::getBool(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return false;
    auto* b = std::get_if<bool>(&it->second);
    return b ? *b : false;
}

// A float is cut toward zero, so 2.9 reads as 2 and -2.9 as -2. Bools, strings and missing keys
// give 0.
int SettingsStore::getInt(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return 0;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) {
        // Casting NaN or an out-of-range float to int is undefined behaviour, so those cases are
        // settled before the cast.
        if (std::isnan(*f)) return 0;
        // 2147483648 is one above the largest int, which has no exact float of its own, hence `>=`
        // against the next power of two.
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
    // Floats hold integers exactly only up to 2^24, so 16777217 reads as 16777216.
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return 0.0f;
}

// Numbers are not turned into text: a key holding the int 5 reads as an empty string.
std::string SettingsStore::getString(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return "";
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

// Like the other setters, replaces the old value whatever its type, and traces the call even if
// nothing changed. The file stays as it is until `flush`.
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

// With a background writer, true means the write was handed over, not that it reached the disk;
// `waitForWrites` waits for that. The writer gets its own copy of the map, so later setters cannot
// alter a pending write.
bool SettingsStore::flush() {
    if (m_path.empty()) {
        logMessage(LogLevel::Error, kTag, "flush before open(): no settings file to write");
        return false;
    }
    if (!m_writer) return writeFile(m_path, serialize(m_values), m_sync);
    // Serialised on the writer thread: a frame pays only for the copy.
    m_writer->write(m_path, [values = m_values] { return serialize(values); });
    return true;
}

bool SettingsStore::writeFile(const std::string& path, const std::string& text, bool sync) {
    // The next launch reads no more than this; a bigger file would lose every setting then.
    if (text.size() > kMaxFileBytes) {
        AtomicFile::countFailure();
        logf(LogLevel::Error, kTag,
             "[%s] not written: the store is %zu bytes, more than the %zu a settings file may "
             "hold; the file keeps its last state",
             pathForLog(path).c_str(), text.size(), kMaxFileBytes);
        return false;
    }
    return AtomicFile::write(path, text, kTag, sync);
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, Value>& out) {
    return parse(text, out, nullptr);
}

// Entries collect in a local map that is moved to `out` once all have passed, so a failure leaves
// `out` untouched. `open` relies on this to start empty after a bad file.
bool SettingsStore::parse(const std::string& text, std::map<std::string, Value>& out,
                          std::string* error) {
    std::string why;
    auto fail = [&](std::string reason) {
        // `error` may be null, as in the two-argument form; the reason is then dropped.
        if (error) *error = std::move(reason);
        return false;
    };
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return fail(e.what());
    }
    // Valid JSON such as `[]` or `3` parses without an exception, so the shape needs its own
    // check.
    if (!doc.is_object()) return fail("not a JSON object");
    std::map<std::string, Value> values;
    for (auto& [key, entry] : doc.items()) {
        Value value;
        if (!parseEntry(entry, value, why))
            return fail("key \"" + clipForLog(key, kMaxQuotedKey) + "\": " + why);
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
    std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (text.size() <= kMaxFileBytes) return text;
    // Indented for a person to read while it is small; a big store (a long ad configuration,
    // read from a compact file) is written compact, the way it may have come, so what could be
    // read can be written back.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace ck
