/*
 * Turns a reply body into an AdConfigReply in two passes. The parser first feeds its events to a
 * builder, which makes a JSON tree with one member per name; parseAdConfigReply then walks that
 * tree through small readers that look names up without letter case and check types. The first
 * failure puts its reason in `why` and ends the work, so a caller gets a complete reply or
 * nothing. The timer stays text here; parseAdTimer turns it into a number separately.
 */
#include "ads/AdConfigReply.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <climits>
#include <unordered_set>

using nlohmann::json;

namespace {

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// intact.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

/// Builds the document like the usual reader, except that within one object only the first
/// member of each name (compared without letter case) is kept: later ones are skipped with
/// everything inside them. The usual reader would keep the last of two equal names.
class FirstMemberWins : public nlohmann::json_sax<json> {
public:
    json root;
    std::string error;

    bool null() override { return put(json(nullptr), false); }
    bool boolean(bool v) override { return put(json(v), false); }
    bool number_integer(number_integer_t v) override { return put(json(v), false); }
    bool number_unsigned(number_unsigned_t v) override { return put(json(v), false); }
    bool number_float(number_float_t v, const string_t&) override { return put(json(v), false); }
    bool string(string_t& v) override { return put(json(v), false); }
    bool binary(binary_t&) override { return put(json(nullptr), false); }

    // put() must run first: it decides whether this object is dropped. Only a kept object gets a
    // name set, which matches end_object, where a skipped object returns before anything is
    // popped.
    bool start_object(std::size_t) override {
        put(json::object(), true);
        if (m_skip == 0) m_seen.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        if (m_skip > 0) return true;
        // insert() reports false for a name already seen in this object, and put() then drops the
        // value that follows. With {"ID":"1","id":"2"} the second key sets the flag and "1" stays.
        m_discardNext = !m_seen.back().insert(lowerAscii(name)).second;
        m_key = name;
        return true;
    }
    bool end_object() override {
        // Closes a container inside the dropped part, or the dropped one itself when the count
        // reaches 0; neither was pushed on the stacks.
        if (m_skip > 0) return --m_skip, true;
        m_stack.pop_back();
        m_seen.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return put(json::array(), true); }
    bool end_array() override {
        if (m_skip > 0) return --m_skip, true;
        m_stack.pop_back();
        return true;
    }
    // Keeps the reason for parseAdConfigReply; returning false makes sax_parse report failure.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error = "not valid JSON at byte " + std::to_string(position) + " (" + e.what() + ")";
        return false;
    }

private:
    // Every value enters the tree here, placed by the innermost open container: as the root, as
    // the next array element, or under m_key. It returns true even for a dropped value, since a
    // duplicate is no error and parsing must go on.
    bool put(json&& value, bool container) {
        if (m_skip > 0) {
            // Counts nesting so the matching end is found. For a dropped {"a":[1]} the count is 1
            // at the brace, 2 at the bracket, 1 after the array and 0 after the object.
            if (container) ++m_skip;
            return true;
        }
        json* slot = nullptr;
        if (m_stack.empty()) {
            root = std::move(value);
            slot = &root;
        } else if (json& top = *m_stack.back(); top.is_array()) {
            top.push_back(std::move(value));
            slot = &top.back();
        } else if (m_discardNext) {
            m_discardNext = false;
            if (container) m_skip = 1;
            return true;
        } else {
            slot = &(top[m_key] = std::move(value));
        }
        // Only the open path is kept: a parent is never changed while a child is open.
        if (container) m_stack.push_back(slot);
        return true;
    }

    // The kept containers still open, outermost first, as pointers into root.
    std::vector<json*> m_stack;
    // One set of lowered names per open kept object. Arrays add none, so this can be shorter than
    // m_stack.
    std::vector<std::unordered_set<std::string>> m_seen;
    std::string m_key;
    bool m_discardNext = false;
    // Depth inside a dropped container; 0 means values are being kept.
    int m_skip = 0;
};

// `object` must be a JSON object, since it.key() is not valid for other types. The builder left at
// most one match per name, so the order of the walk does not matter. The pointer leads into
// `object` and lives no longer than it.
const json* member(const json& object, const char* name) {
    std::string want = lowerAscii(name);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lowerAscii(it.key()) == want) return &it.value();
    return nullptr;
}

const char* typeName(const json& v) {
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_boolean()) return "a boolean";
    if (v.is_null()) return "null";
    if (v.is_array()) return "an array";
    return "an object";
}

/// Reads a string member into `out` (left as it is when the member is missing).
bool readString(const json& object, const char* name, const std::string& where, std::string& out,
                std::string& why) {
    const json* v = member(object, name);
    if (!v) return true;
    // A member present as null is refused here; only a missing one keeps the default.
    if (!v->is_string()) {
        why = where + "\"" + name + "\" is " + typeName(*v) + ", not a string";
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// `out` is set only after every entry has passed. An empty array gives a present but empty list,
// which replaces the one in memory, while a missing member leaves `out` absent.
bool readSequence(const json& ads, const char* name, std::optional<std::vector<std::string>>& out,
                  std::string& why) {
    const json* v = member(ads, name);
    if (!v) return true;
    std::string where = std::string("\"ads\".\"") + name + "\"";
    if (!v->is_array()) {
        why = where + " is " + typeName(*v) + ", not an array";
        return false;
    }
    if (v->size() > kMaxAdSequenceEntries) {
        // The whole reply is then ignored, not cut to the first entries.
        why = where + " has " + std::to_string(v->size()) + " entries, more than the " +
              std::to_string(kMaxAdSequenceEntries) + " a list may have";
        return false;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const json& entry = (*v)[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            why = at + " is " + typeName(entry) + ", not an object";
            return false;
        }
        // An entry without "ad_name" puts this placeholder text in the list. "ad_id" is checked
        // for its type, but only the name is passed on.
        std::string adName = "ad_name Not Set", adId = "ad_id Not Set";
        if (!readString(entry, "ad_name", at + ".", adName, why)) return false;
        if (!readString(entry, "ad_id", at + ".", adId, why)) return false;
        names.push_back(std::move(adName));
    }
    out = std::move(names);
    return true;
}

} // namespace

std::optional<AdConfigReply> parseAdConfigReply(const std::string& body, std::string& why) {
    FirstMemberWins builder;
    // The last argument makes the parse strict: anything but white space after the JSON value is
    // an error.
    if (!json::sax_parse(body, &builder, json::input_format_t::json, true)) {
        why = builder.error.empty() ? "not valid JSON" : builder.error;
        return std::nullopt;
    }
    const json& root = builder.root;
    if (!root.is_object()) {
        why = std::string("the reply is ") + typeName(root) + ", not an object";
        return std::nullopt;
    }
    AdConfigReply reply;
    if (const json* status = member(root, "status")) {
        // The parser stores whole numbers without a minus sign as unsigned and negative ones as
        // signed, and is_number_integer() is true for both, so each kind has its own range check.
        // This must come before get<int>(), which would not report a value that does not fit: 200
        // and -1 pass, 3000000000 and 200.0 are refused.
        bool fits =
            (status->is_number_integer() && !status->is_number_unsigned())
                ? status->get<long long>() >= INT_MIN && status->get<long long>() <= INT_MAX
                : status->is_number_unsigned() && status->get<unsigned long long>() <= INT_MAX;
        if (!fits) {
            why = std::string("\"status\" is ") + typeName(*status) + ", not a whole number";
            return std::nullopt;
        }
        reply.status = status->get<int>();
    }
    if (!readString(root, "message", "", reply.message, why)) return std::nullopt;
    const json* ads = member(root, "ads");
    if (!ads) {
        why = "the reply has no \"ads\" member";
        return std::nullopt;
    }
    if (!ads->is_object()) {
        why = std::string("\"ads\" is ") + typeName(*ads) + ", not an object";
        return std::nullopt;
    }
    // The chain stops at the first reader that fails, so `why` names that member.
    if (!readString(*ads, "id", "\"ads\".", reply.id, why) ||
        !readString(*ads, "game_name", "\"ads\".", reply.gameName, why) ||
        !readString(*ads, "package_name", "\"ads\".", reply.packageName, why) ||
        !readString(*ads, "adTimer", "\"ads\".", reply.adTimer, why) ||
        !readSequence(*ads, "intertialAdSequence", reply.interstitialAdSequence, why) ||
        !readSequence(*ads, "bannerAdSequence", reply.bannerAdSequence, why) ||
        !readSequence(*ads, "rewardedAdSequence", reply.rewardedAdSequence, why))
        return std::nullopt;
    return reply;
}

// " -12s" gives -12, and "abc" gives 0.
int parseAdTimer(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at 2147483648 means the next digit makes at most 21474836489, so long
        // long never overflows. That cap is one above INT_MAX because its negative is exactly
        // INT_MIN.
        if (value > 1LL + INT_MAX) value = 1LL + INT_MAX; // keeps the clamp below exact
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}
