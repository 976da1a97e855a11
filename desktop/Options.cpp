/*
 * Turns the argument list into an Options value through one table that also produces the help text
 * and the synopses, so a new table entry is parsed and documented at once. parseOptions finds each
 * argument's entry, works out its value and lets the entry's apply function check and store it;
 * the first problem ends parsing with a one-line error. Rules that span several options are tested
 * after the loop. optionsWithoutEffect is separate: it looks at finished options and returns notes
 * about useless ones without rejecting them.
 */
#include "desktop/Options.h"

#include "desktop/Numbers.h"

#include <functional>
#include <string_view>

namespace ck {
namespace {

constexpr double kMinStepSeconds = 0.001;

/// One option: its name without the dashes, whether it takes a value, and what it does with
/// it (returns an error text, empty when the value is good).
struct OptionInfo {
    const char* name;
    const char* valueName; // null: a flag
    const char* help;
    // Flags are called with an empty value. The entries store nothing when they return an error.
    std::function<std::string(Options&, const std::string&)> apply;
};

// Writes out only on success. allowZero sets the lower bound: "0" is good for --quit-after, which
// passes true, but refused for --step, which passes false.
std::string positiveSeconds(const std::string& v, double& out, bool allowZero) {
    double d = 0;
    if (!parseFiniteNumber(v, d) || d < 0 || (!allowZero && d == 0))
        return "'" + v + "' is not " +
               (allowZero ? "a number of seconds >= 0" : "a number of seconds > 0");
    out = d;
    return {};
}

// Built on the first call and kept for the whole run, so pointers to its entries stay valid. The
// order here is the order of the help text. Many entries use the comma operator to store the value
// and return an empty string, meaning success, in one expression.
const std::vector<OptionInfo>& optionTable() {
    static const std::vector<OptionInfo> all = {
        {"headless", nullptr, "no window and no sound device; a virtual clock that never sleeps",
         [](Options& o, const std::string&) { return o.headless = true, std::string(); }},
        {"trace", "FILE", "write every event as JSON Lines to FILE",
         [](Options& o, const std::string& v) { return o.tracePath = v, std::string(); }},
        {"replay", "FILE", "drive input from the script FILE",
         [](Options& o, const std::string& v) { return o.replayPath = v, std::string(); }},
        {"start-scene", "NAME", "enter the scene NAME directly after launch",
         [](Options& o, const std::string& v) { return o.startScene = v, std::string(); }},
        {"data-dir", "DIR",
         "the writable folder (default: the per-user one;\n"
         "                          headless: a fresh temporary folder, removed at the end)",
         [](Options& o, const std::string& v) { return o.dataDir = v, std::string(); }},
        {"seed", "N", "seed the shared random generator (default: the time; headless: 1)",
         [](Options& o, const std::string& v) {
             uint64_t n = 0;
             if (!parseUnsigned(v, n)) return "'" + v + "' is not a whole number >= 0";
             // The seed is optional, so a 0 given on the command line stays distinct from no seed
             // at all.
             o.seed = n;
             return std::string();
         }},
        {"quit-after", "SECONDS", "end the run after that much (virtual) time",
         [](Options& o, const std::string& v) {
             double d = 0;
             std::string e = positiveSeconds(v, d, true);
             if (e.empty()) o.quitAfter = d;
             return e;
         }},
        {"assets", "DIR", "read images, sounds and particles from DIR",
         [](Options& o, const std::string& v) { return o.assetsDir = v, std::string(); }},
        {"fullscreen", nullptr, "start in fullscreen (F11 toggles)",
         [](Options& o, const std::string&) { return o.fullscreen = true, std::string(); }},
        {"present", "PATH",
         "window: auto, software or accelerated (default: auto, or CK_PRESENT;\n"
         "                          auto picks software when OpenGL rasterises on the CPU)",
         [](Options& o, const std::string& v) {
             PresentMode mode;
             if (!parsePresentMode(v, mode))
                 return "'" + v + "' is not auto, software or accelerated";
             o.present = mode;
             return std::string();
         }},
        {"step", "SECONDS",
         "virtual seconds a headless frame advances (default 1/60,\n"
         "                          from 0.001 to 1)",
         [](Options& o, const std::string& v) {
             double d = 0;
             std::string e = positiveSeconds(v, d, false);
             // Each test runs only while no error is set, so the first one found is reported: "2"
             // passes positiveSeconds and fails here, "0.0005" fails the next test, and 0.001 and
             // 1 themselves are accepted.
             if (e.empty() && d > 1) e = "'" + v + "' is more than one second a frame";
             // Far smaller steps never add up to a run's end (1e-300 is lost in rounding).
             if (e.empty() && d < kMinStepSeconds)
                 e = "'" + v + "' is less than a millisecond a frame";
             if (e.empty()) o.step = d;
             return e;
         }},
        {"draw", nullptr, "headless: draw every frame",
         [](Options& o, const std::string&) { return o.draw = true, std::string(); }},
        {"ad-config-url", "URL", "game: where the ad configuration is fetched from",
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("the URL is empty");
             o.launch["ad-config-url"] = v;
             return std::string();
         }},
        {"ad-config-ca-file", "FILE",
         "game: also trust this certificate for the ad configuration (development)",
         [](Options& o, const std::string& v) {
             return o.launch["ad-config-ca-file"] = v, std::string();
         }},
        {"demo-ads", nullptr, "game: show the built-in demo ads",
         [](Options& o, const std::string&) { return o.launch["demo-ads"] = "1", std::string(); }},
        {"autoplay", nullptr, "game: play by itself (the game ends the run)",
         [](Options& o, const std::string&) { return o.launch["autoplay"] = "1", std::string(); }},
        {"games", "N", "game: how many games the autoplayer plays",
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!parseInteger(v, n) || n < 1) return "'" + v + "' is not a whole number >= 1";
             // Stores the parsed number, not the typed text, so the map holds a plain decimal of
             // at least 1.
             o.launch["games"] = std::to_string(n);
             return std::string();
         }},
        {"shots-dir", "DIR", "game: the autoplayer saves screenshots of its first game into DIR",
         [](Options& o, const std::string& v) { return o.launch["shots-dir"] = v, std::string(); }},
        {"no-parental-gate", nullptr,
         "game: no parent's question before store links, mails and sharing (scripted QA)",
         [](Options& o, const std::string&) {
             return o.launch["no-parental-gate"] = "1", std::string();
         }},
        {"strict-recipe", nullptr,
         "game: the recipe's own hints and move-only mixing (scripted comparisons)",
         [](Options& o, const std::string&) {
             return o.launch["strict-recipe"] = "1", std::string();
         }},
        {"host-online", nullptr,
         "headless: the host reports a connection and links open (traced, nothing leaves)",
         [](Options& o, const std::string&) {
             return o.launch["host-online"] = "1", std::string();
         }},
        {"version", nullptr, "print the name and version and exit",
         [](Options& o, const std::string&) { return o.version = true, std::string(); }},
        {"help", nullptr, "print this text and exit",
         [](Options& o, const std::string&) { return o.help = true, std::string(); }},
    };
    return all;
}

// The result carries default options, not those parsed so far, and exit code 2, which the usage
// text lists for bad input.
OptionsResult failure(std::string text) {
    OptionsResult r;
    r.ok = false;
    r.error = "cupcake-kitchen: " + std::move(text);
    r.exitCode = 2;
    return r;
}

} // namespace

OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Shorter than three characters means no name can follow the dashes, so a bare "--" is
        // refused like a stray word; "-h" is the single short form.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (arg == "-h") {
                result.options.help = true;
                continue;
            }
            return failure("unexpected argument '" + arg + "' (try --help)");
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so a value may contain more of them: "--ad-config-url=a?b=c"
        // gives the name "ad-config-url" and the value "a?b=c". The value is copied out before the
        // name is cut short.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionInfo* info = nullptr;
        for (const OptionInfo& s : optionTable())
            if (name == s.name) info = &s;
        if (!info) return failure("unknown option '--" + name + "' (try --help)");

        std::string value;
        if (info->valueName) {
            // The inline form takes the text as it is, so "--trace=--x" names a file that starts
            // with dashes, which the separate form refuses. A single dash passes in both:
            // "--quit-after -1" reaches the seconds check and fails there.
            if (inlineValue) {
                value = *inlineValue;
            } else {
                // A following option is not taken as the value: "--trace --headless" is a
                // forgotten file name, not a trace called "--headless".
                if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
                    return failure("option '--" + name + "' needs a value (" + info->valueName +
                                   ")");
                value = args[++i];
            }
            // Catches both "--trace=" and an empty argument after "--trace".
            if (value.empty()) return failure("option '--" + name + "': the value is empty");
        } else if (inlineValue) {
            // An inline value counts even when empty, so "--draw=" is refused like "--draw=1".
            return failure("option '--" + name + "' takes no value");
        }
        // A repeated option is applied again and the later one wins: "--seed 1 --seed 2" leaves 2.
        if (std::string why = info->apply(result.options, value); !why.empty())
            return failure("option '--" + name + "': " + why);
    }
    const Options& o = result.options;
    // Headless time runs as fast as the CPU allows, so something must end the run.
    if (o.headless && !o.help && !o.version && o.replayPath.empty() && !o.quitAfter &&
        !o.autoplay())
        return failure("headless run needs --autoplay, --replay or --quit-after "
                       "(--headless --autoplay plays one game)");
    result.ok = true;
    result.exitCode = 0;
    return result;
}

namespace {

// Shared by usageText and optionSynopses, so both spell an option the same way, such as "--seed N"
// or "--draw".
std::string synopsis(const OptionInfo& option) {
    std::string text = std::string("--") + option.name;
    if (option.valueName) text += std::string(" ") + option.valueName;
    return text;
}

} // namespace

std::vector<std::string> optionSynopses() {
    std::vector<std::string> out;
    for (const OptionInfo& s : optionTable())
        out.push_back(synopsis(s));
    return out;
}

std::string usageText() {
    std::string text = "usage: cupcake-kitchen [OPTIONS]\n\n";
    for (const OptionInfo& s : optionTable()) {
        std::string left = "  " + synopsis(s);
        // Help starts at column 26, which the continuation lines inside the help strings are
        // indented to match. "  --ad-config-ca-file FILE" is exactly 26 characters, so it takes
        // the other branch and gets two spaces; padding would leave it touching its help.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        text += left + s.help + "\n";
    }
    text += "\nExit codes: 0 a clean end; 1 a failure while running (no display, a file that "
            "cannot be written,\na data folder that cannot be made, written or is in use by "
            "another game); 2 bad input\n(option, replay script, scene name); 3 a replay's "
            "until-scene timed out, or the autoplayer\ngave up.\n";
    return text;
}

std::vector<std::string> optionsWithoutEffect(const Options& o) {
    std::vector<std::string> lines;
    const char* mode = o.headless ? "headless" : "in a window";
    // A given when replaces the mode in the sentence: a lone --games gives "--games does nothing
    // without --autoplay: it counts autoplayed games", while --draw in a window uses the mode text
    // "in a window".
    auto note = [&](const char* option, const char* why, const char* when = nullptr) {
        lines.push_back(std::string(option) + " does nothing " + (when ? when : mode) + ": " + why);
    };
    if (!o.autoplay()) {
        if (o.launch.count("games"))
            note("--games", "it counts autoplayed games", "without --autoplay");
        if (o.launch.count("shots-dir"))
            note("--shots-dir", "the autoplayer takes the screenshots", "without --autoplay");
    }
    if (o.headless) {
        // The mode is optional, so even an explicit "auto" is noted.
        if (o.present) note("--present", "there is no window to show frames in");
        if (o.fullscreen) note("--fullscreen", "there is no window");
    } else {
        if (o.launch.count("host-online"))
            note("--host-online", "the window's host reports the real network and opens links");
        if (o.draw) note("--draw", "the window draws every frame anyway");
    }
    return lines;
}

std::string versionText() {
    return std::string("cupcake-kitchen ") + CK_VERSION + "\n";
}

} // namespace ck
