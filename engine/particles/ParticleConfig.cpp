/*
 * Turns the text of a particle file into a ParticleConfig and stops at the first problem. The
 * parser checks the XML skeleton, pairs each key with the element after it, and looks the key up
 * in a table that gives its type, range and destination. Values collect in a local config that is
 * copied out only when the whole file has passed, so a failure leaves the caller with the
 * defaults. Error lines are counted from byte offsets into the original text.
 */
#include "engine/particles/ParticleConfig.h"
#include "engine/platform/AssetName.h"
#include "engine/platform/DecimalNumber.h"
#include "engine/platform/LogText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace ck {
namespace {

// Decides which element tags are accepted and how the value is stored. Integer and Number share
// one path, with an extra whole-number test for Integer.
enum class Kind { Number, Integer, Bool, Text };

// One row of the key table. A numeric row must set exactly one of number, element or integer,
// because apply falls through to calling element without a null test. Bool rows use flag, and Text
// rows have no destination here since apply handles them by name. The range matters to numeric
// rows only.
struct KeySpec {
    const char* name;
    Kind kind;
    float min, max;
    float ParticleConfig::*number = nullptr;
    float* (*element)(ParticleConfig&) = nullptr; // colour channels live in arrays
    int ParticleConfig::*integer = nullptr;
    bool ParticleConfig::*flag = nullptr;
};

// Limit for keys without a tighter range. It lies far inside what a float can hold, so the
// narrowing in apply cannot overflow.
constexpr float kBig = 1e6f;

KeySpec num(const char* name, float ParticleConfig::*m, float lo = -kBig, float hi = kBig) {
    return {name, Kind::Number, lo, hi, m};
}

// A pointer to member cannot name one element of an array, so every colour channel gets a small
// function of its own. Array follows the order of the list below and Channel runs red, green,
// blue, alpha: channel<2, 3> points at finishColor[3].
template <int Array, int Channel> float* channel(ParticleConfig& c) {
    float* arrays[4] = {c.startColor, c.startColorVariance, c.finishColor, c.finishColorVariance};
    return &arrays[Array][Channel];
}

// Base values and variances share the range 0 to 1.
template <int Array, int Channel> KeySpec colour(const char* name) {
    KeySpec k{name, Kind::Number, 0, 1};
    k.element = &channel<Array, Channel>;
    return k;
}

constexpr size_t kMostPaletteColours = 16;

// Takes both letter cases and returns -1 for anything else, which parsePalette uses to reject the
// entry.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#RRGGBB #RRGGBB ...", separated by spaces.
bool parsePalette(const std::string& text, std::vector<std::array<float, 3>>& out,
                  std::string& problem) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        // Finds the end of the entry. The cast to unsigned char is needed because isspace is
        // undefined for negative char values.
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        std::string entry = text.substr(i, end - i);
        // The length test comes first in effect: the loop below reads positions 1 to 6 only while
        // ok holds.
        bool ok = entry.size() == 7 && entry[0] == '#';
        std::array<float, 3> rgb{};
        for (int k = 0; ok && k < 3; ++k) {
            int hi = hexDigit(entry[size_t(1 + 2 * k)]), lo = hexDigit(entry[size_t(2 + 2 * k)]);
            ok = hi >= 0 && lo >= 0;
            // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0. With a bad digit the
            // result is meaningless, but ok is already false and the entry is dropped.
            rgb[size_t(k)] = float(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            problem = "colorPalette entry '" + entry + "' is not #RRGGBB";
            return false;
        }
        out.push_back(rgb);
        i = end;
    }
    // The count is checked after the whole text is read, so the message gives the full number. A
    // palette key with blank text is an error; a file without a palette leaves the key out.
    if (out.empty() || out.size() > kMostPaletteColours) {
        problem = "colorPalette needs 1 to " + std::to_string(kMostPaletteColours) +
                  " colours, not " + std::to_string(out.size());
        out.clear();
        return false;
    }
    return true;
}

// Built once on first use and not changed afterwards, which matters because findKey hands out
// pointers into it. The names are those of the file and may differ from the members, as
// particleLifespan does from lifespan. finishParticleSize goes down to -1 because that value means
// "same as the start size".
const std::vector<KeySpec>& keyTable() {
    using C = ParticleConfig;
    static const std::vector<KeySpec> table = [] {
        std::vector<KeySpec> t = {
            {"maxParticles", Kind::Integer, 0, 10000, nullptr, nullptr, &C::maxParticles},
            num("duration", &C::duration),
            num("emissionRate", &C::emissionRate, 0, 100000),
            num("particleLifespan", &C::lifespan, 0, 3600),
            num("particleLifespanVariance", &C::lifespanVariance, 0, 3600),
            num("angle", &C::angle),
            num("angleVariance", &C::angleVariance, 0, kBig),
            num("speed", &C::speed),
            num("speedVariance", &C::speedVariance, 0, kBig),
            num("gravityx", &C::gravityX),
            num("gravityy", &C::gravityY),
            num("radialAcceleration", &C::radialAccel),
            num("radialAccelerationVariance", &C::radialAccelVariance, 0, kBig),
            num("tangentialAcceleration", &C::tangentialAccel),
            num("tangentialAccelerationVariance", &C::tangentialAccelVariance, 0, kBig),
            num("sourcePositionVariancex", &C::sourceVarianceX, 0, kBig),
            num("sourcePositionVariancey", &C::sourceVarianceY, 0, kBig),
            num("startParticleSize", &C::startSize, 0, 10000),
            num("startParticleSizeVariance", &C::startSizeVariance, 0, 10000),
            num("finishParticleSize", &C::finishSize, -1, 10000),
            num("finishParticleSizeVariance", &C::finishSizeVariance, 0, 10000),
            num("rotationStart", &C::rotationStart),
            num("rotationStartVariance", &C::rotationStartVariance, 0, kBig),
            num("rotationEnd", &C::rotationEnd),
            num("rotationEndVariance", &C::rotationEndVariance, 0, kBig),
            num("swayAmplitude", &C::swayAmplitude, 0, kBig),
            num("swayFrequency", &C::swayFrequency, 0, 1000),
            {"blendAdditive", Kind::Bool, 0, 0, nullptr, nullptr, nullptr, &C::blendAdditive},
            {"textureShape", Kind::Text, 0, 0},
            {"textureFileName", Kind::Text, 0, 0},
            {"colorPalette", Kind::Text, 0, 0},
        };
        t.push_back(colour<0, 0>("startColorRed"));
        t.push_back(colour<0, 1>("startColorGreen"));
        t.push_back(colour<0, 2>("startColorBlue"));
        t.push_back(colour<0, 3>("startColorAlpha"));
        t.push_back(colour<1, 0>("startColorRedVariance"));
        t.push_back(colour<1, 1>("startColorGreenVariance"));
        t.push_back(colour<1, 2>("startColorBlueVariance"));
        t.push_back(colour<1, 3>("startColorAlphaVariance"));
        t.push_back(colour<2, 0>("finishColorRed"));
        t.push_back(colour<2, 1>("finishColorGreen"));
        t.push_back(colour<2, 2>("finishColorBlue"));
        t.push_back(colour<2, 3>("finishColorAlpha"));
        t.push_back(colour<3, 0>("finishColorRedVariance"));
        t.push_back(colour<3, 1>("finishColorGreenVariance"));
        t.push_back(colour<3, 2>("finishColorBlueVariance"));
        t.push_back(colour<3, 3>("finishColorAlphaVariance"));
        return t;
    }();
    return table;
}

// child_value() returns just the first piece of text, so <real>1<b/></real> would read as 1 if
// nested elements were not refused through this.
bool hasElementChild(pugi::xml_node n) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element) return true;
    return false;
}

// The match is exact and case-sensitive; null means the key is unknown.
const KeySpec* findKey(const char* name) {
    for (const KeySpec& k : keyTable())
        if (std::strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    bool run(ParticleConfig& out, std::string& error) {
        pugi::xml_document doc;
        // pugixml parses a copy of the buffer, so m_text stays unchanged for counting lines. Its
        // default options drop whitespace-only text, so indentation does not trip the text checks
        // below.
        pugi::xml_parse_result res = doc.load_buffer(m_text.data(), m_text.size());
        if (!res)
            return fail(lineAt(res.offset), std::string("XML error: ") + res.description(), error);

        pugi::xml_node plist;
        for (pugi::xml_node n : doc.children()) {
            if (n.type() != pugi::node_element) continue;
            // Fails on a wrong name and also on a second root element, since plist is already set
            // by then.
            if (plist || std::strcmp(n.name(), "plist") != 0)
                return fail(lineOf(n), "expected a single <plist> element", error);
            plist = n;
        }
        if (!plist) return fail(1, "expected <plist>", error);

        pugi::xml_node dict;
        for (pugi::xml_node n : plist.children()) {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                return fail(lineOf(n), "unexpected text in <plist>", error);
            if (n.type() != pugi::node_element) continue;
            if (dict || std::strcmp(n.name(), "dict") != 0)
                return fail(lineOf(n),
                            std::string("expected one <dict> in <plist>, found <") + n.name() + ">",
                            error);
            dict = n;
        }
        if (!dict) return fail(lineOf(plist), "expected <dict> in <plist>", error);

        ParticleConfig cfg;
        std::set<std::string> seen;
        // Holds the key that waits for its value. While it is empty the next element must be a
        // <key>; otherwise the next element is taken as the value.
        pugi::xml_node pendingKey;
        for (pugi::xml_node n : dict.children()) {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
                return fail(lineOf(n), "unexpected text in <dict>", error);
            if (n.type() != pugi::node_element) continue;
            if (!pendingKey) {
                if (std::strcmp(n.name(), "key") != 0)
                    return fail(lineOf(n), std::string("expected <key>, found <") + n.name() + ">",
                                error);
                if (hasElementChild(n))
                    return fail(lineOf(n), "expected plain text in <key>", error);
                // The name is compared untrimmed, so a key with stray spaces is not a duplicate
                // but later fails as unknown.
                if (!seen.insert(n.child_value()).second)
                    return fail(lineOf(n), std::string("duplicate key '") + n.child_value() + "'",
                                error);
                pendingKey = n;
                continue;
            }
            // Two keys in a row end up here with the second as value. No kind accepts the tag
            // <key>, so apply reports it as a wrong type for the first.
            if (!apply(pendingKey, n, cfg, error)) return false;
            pendingKey = {};
        }
        if (pendingKey)
            return fail(lineOf(pendingKey),
                        std::string("key '") + pendingKey.child_value() + "' has no value", error);
        // The only write to out, reached when every pair has passed.
        out = cfg;
        return true;
    }

private:
    // Checks run from the outside in: known key, plain content, tag, then the value itself. The
    // field in cfg is written last, except that a palette is filled while it is being read.
    bool apply(pugi::xml_node key, pugi::xml_node value, ParticleConfig& cfg, std::string& error) {
        const std::string name = key.child_value();
        const KeySpec* spec = findKey(name.c_str());
        if (!spec) return fail(lineOf(key), "unknown key '" + name + "'", error);
        const std::string type = value.name();
        const int line = lineOf(value);
        if (hasElementChild(value))
            return fail(line, "expected a plain value for '" + name + "'", error);
        const std::string text = trimmed(value.child_value());

        switch (spec->kind) {
        case Kind::Bool:
            if (type != "true" && type != "false")
                return fail(line,
                            "expected <true/> or <false/> for '" + name + "', found <" + type + ">",
                            error);
            // The tag name alone carries the value, so text inside it would be ambiguous.
            if (!text.empty()) return fail(line, "expected an empty <" + type + "/>", error);
            cfg.*(spec->flag) = type == "true";
            return true;
        case Kind::Text:
            if (type != "string")
                return fail(line, "expected <string> for '" + name + "', found <" + type + ">",
                            error);
            if (name == "textureFileName") {
                // A file names only pictures inside the assets folder.
                if (std::string problem = text.empty() ? "" : assetNameProblem(text);
                    !problem.empty())
                    return fail(line, "textureFileName '" + clipForLog(text) + "' is " + problem,
                                error);
                cfg.textureFileName = text;
            } else if (name == "colorPalette") {
                std::string problem;
                // A bad palette entry is reported at the line of the <string> element, even if the
                // list spans several lines.
                if (!parsePalette(text, cfg.palette, problem)) return fail(line, problem, error);
            } else if (text == "circle") {
                cfg.shape = ParticleShape::Circle;
            } else if (text == "square") {
                cfg.shape = ParticleShape::Square;
            } else if (text == "star") {
                cfg.shape = ParticleShape::Star;
            } else {
                // Every Text key other than the two named above reaches the shape tests, so a new
                // Text row needs its own branch before them.
                return fail(line, "unknown textureShape '" + text + "' (circle, square or star)",
                            error);
            }
            return true;
        case Kind::Integer:
        case Kind::Number:
            break;
        }

        // Either tag will do for either kind, as the whole-number rule is tested on the value:
        // <real>3.0</real> is fine for maxParticles.
        if (type != "real" && type != "integer")
            return fail(line,
                        std::string(spec->kind == Kind::Integer ? "expected <integer>"
                                                                : "expected <real> or <integer>") +
                            " for '" + name + "', found <" + type + ">",
                        error);
        double v = 0;
        bool valid = false;
        if (type == "integer") {
            const char* last = text.data() + text.size();
            long long i = 0;
            auto r = std::from_chars(text.data(), last, i);
            // The whole text must be used up: "12abc" stops at the a and "1.5" at the point, so
            // both are refused. A number too large for long long sets ec and is refused too.
            valid = r.ec == std::errc() && r.ptr == last;
            v = double(i);
        } else {
            valid = parseDecimalNumber(text, v);
        }
        // Must come before the range test, because a NaN compares false with both limits and would
        // pass it.
        if (text.empty() || !valid || !std::isfinite(v))
            return fail(line, "'" + text + "' is not a valid <" + type + "> for '" + name + "'",
                        error);
        if (spec->kind == Kind::Integer && v != std::floor(v))
            return fail(line, "expected a whole number for '" + name + "'", error);
        // Both limits are allowed values. The test runs on the double, before any narrowing.
        if (v < spec->min || v > spec->max) {
            char range[96];
            // %g shortens large limits, so the default range prints as -1e+06 … 1e+06.
            std::snprintf(range, sizeof range, "%g … %g", double(spec->min), double(spec->max));
            return fail(line, "'" + name + "' = " + text + " is outside " + range, error);
        }
        if (spec->integer)
            cfg.*(spec->integer) = int(v);
        else if (spec->number)
            cfg.*(spec->number) = float(v);
        else
            *spec->element(cfg) = float(v);
        return true;
    }

    static std::string trimmed(const char* s) {
        std::string t = s;
        auto notSpace = [](unsigned char c) { return !std::isspace(c); };
        t.erase(t.begin(), std::find_if(t.begin(), t.end(), notSpace));
        // base() turns the reverse iterator into the position just after the last non-space
        // character. If the text was all spaces, the line above has emptied it and this erases
        // nothing.
        t.erase(std::find_if(t.rbegin(), t.rend(), notSpace).base(), t.end());
        return t;
    }

    int lineAt(ptrdiff_t offset) const {
        if (offset < 0) return 1;
        size_t end = std::min(size_t(offset), m_text.size());
        return 1 + int(std::count(m_text.begin(), m_text.begin() + ptrdiff_t(end), '\n'));
    }
    int lineOf(pugi::xml_node n) const { return lineAt(n.offset_debug()); }

    // Returns false every time so that callers can report and leave in a single return statement.
    static bool fail(int line, const std::string& what, std::string& error) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // A reference, not a copy: the text must outlive the parser, which parse ensures by using it
    // within one call.
    const std::string& m_text;
};

} // namespace

float ParticleConfig::effectiveEmissionRate() const {
    if (emissionRate > 0) return emissionRate;
    // At this rate births balance deaths at about maxParticles alive: 300 particles living 1.5 s
    // need 200 a second. A lifespan of 0 gives rate 0 instead of a division by zero.
    return lifespan > 0 ? float(maxParticles) / lifespan : 0.0f;
}

bool ParticleConfig::parse(const std::string& xmlText, ParticleConfig& out, std::string& error) {
    // Clears whatever a reused config held, so keys absent from the new file get their defaults.
    out = ParticleConfig{};
    error.clear();
    return Parser(xmlText).run(out, error);
}

} // namespace ck
