/*
 * Turns a replay script into a list of commands, or into one error naming the script and the line.
 * loadReplayFile reads the file and hands its bytes to parseReplay, which takes them line by line:
 * a line loses its comment and outer spaces, is split into words, and fills a ReplayCommand in the
 * branch for its first word. The checks in LineParser store a message and return false, so an &&
 * chain stops at the first problem with that message intact. One bad line ends the parse and drops
 * the commands gathered before it.
 */
#include "desktop/Replay.h"

#include "desktop/Numbers.h"
#include "engine/platform/InputFile.h"
#include "engine/platform/LogText.h"

#include <cctype>

namespace ck {
namespace {

// '\n' is missing because parseReplay has already cut the text there; '\r' counts, so scripts with
// CRLF line ends parse the same.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

/// The line without its comment: '#' at the start or after a space, so "shot#1.png" stays.
std::string_view stripComment(std::string_view line) {
    // The space before the '#' stays in the result, "wait 1 # pause" giving "wait 1 ", so the
    // caller trims afterwards.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || isSpace(line[i - 1]))) return line.substr(0, i);
    return line;
}

std::vector<std::string_view> split(std::string_view s) {
    // The words are views into `s`, so the script text must outlive them.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i]))
            ++i;
        size_t start = i;
        while (i < s.size() && !isSpace(s[i]))
            ++i;
        // Trailing spaces leave `i == start` at the end, and no empty word is added; runs of
        // spaces between words count as one gap.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

/// Text safe to quote in a message: control bytes shown as '?', long words cut.
std::string printable(std::string_view s) {
    std::string out;
    // substr stops at the end of a shorter word. The cast is needed because isprint is undefined
    // for a negative char, which bytes above 127 can be.
    for (char c : s.substr(0, 40))
        out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (s.size() > 40) out += "...";
    return out;
}

// Checks the words of one line and holds its error. `name` is a view, so the script's name must
// outlive the parser.
struct LineParser {
    std::string_view name;
    int line;
    std::string error;

    // The constant false lets a check store its message and report failure in one return
    // statement.
    bool fail(const std::string& what) {
        error = std::string(name) + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool coordinate(std::string_view word, const char* what, float& out) {
        double v = 0;
        // `out` is written only after the checks pass; both limits, -1e6 and 1e6, are themselves
        // accepted.
        if (!parseFiniteNumber(word, v) || v < -1e6 || v > 1e6)
            return fail(std::string(what) + " '" + printable(word) + "' is not a number");
        out = float(v);
        return true;
    }
    bool seconds(std::string_view word, const char* what, bool allowZero, double& out) {
        double v = 0;
        // Zero is fine for a wait or a drag's duration, but until-scene passes allowZero = false
        // for its timeout. On failure `out` keeps the default set by the caller.
        if (!parseFiniteNumber(word, v) || v < 0 || (!allowZero && v == 0) || v > 1e6)
            return fail(std::string(what) + " '" + printable(word) +
                        "' is not a number of seconds " + (allowZero ? ">= 0" : "> 0"));
        out = v;
        return true;
    }
    bool count(const std::vector<std::string_view>& w, size_t lo, size_t hi, const char* usage) {
        // `w` must hold at least the command word, which is not counted: "drag 1 2 3" has four
        // words, so n = 3, below drag's lower limit of 4, and the message ends "got 3 arguments".
        size_t n = w.size() - 1;
        if (n >= lo && n <= hi) return true;
        return fail(std::string("'") + std::string(w[0]) + "' takes " + usage + ", got " +
                    std::to_string(n) + (n == 1 ? " argument" : " arguments"));
    }
};

} // namespace

const char* replayCommandName(ReplayCommand::Kind kind) {
    switch (kind) {
    case ReplayCommand::Kind::Down:
        return "down";
    case ReplayCommand::Kind::Move:
        return "move";
    case ReplayCommand::Kind::Up:
        return "up";
    case ReplayCommand::Kind::KeyBack:
        return "key";
    case ReplayCommand::Kind::Snapshot:
        return "snapshot";
    case ReplayCommand::Kind::Screenshot:
        return "screenshot";
    case ReplayCommand::Kind::Wait:
        return "wait";
    case ReplayCommand::Kind::UntilScene:
        return "until-scene";
    case ReplayCommand::Kind::Drag:
        return "drag";
    case ReplayCommand::Kind::Quit:
        return "quit";
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers that
    // check enum switches can point out a Kind added without a name.
    return "?";
}

ReplayParseResult parseReplay(std::string_view text, std::string_view name) {
    using Kind = ReplayCommand::Kind;
    ReplayParseResult result;
    int lineNo = 0;
    size_t pos = 0;
    // `<=` together with the `size + 1` set after the last line makes the loop end once there is
    // no newline left. Empty text takes one pass over an empty line and gives no commands and no
    // error.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;

        std::string_view body = trim(stripComment(raw));
        // Skipped lines have been counted already, so later errors still give the right line. From
        // here on `body` has a word, which makes w[0] valid.
        if (body.empty()) continue;
        LineParser p{name, lineNo, {}};
        std::vector<std::string_view> w = split(body);
        std::string_view cmd = w[0];
        // The rest of the line after the command word, for labels and file names.
        std::string_view rest = trim(body.substr(cmd.size()));

        ReplayCommand c;
        c.line = lineNo;
        bool good = true;
        if (cmd == "down" || cmd == "move" || cmd == "up") {
            c.kind = cmd == "down" ? Kind::Down : cmd == "move" ? Kind::Move : Kind::Up;
            good = p.count(w, 2, 3, "2 or 3 arguments (X Y [FINGER])") &&
                   p.coordinate(w[1], "X", c.x) && p.coordinate(w[2], "Y", c.y);
            // Four words mean that FINGER was given; with three the finger stays 0.
            if (good && w.size() == 4) {
                int id = 0;
                if (!parseInteger(w[3], id) || id < 0 || id > kMaxReplayFinger)
                    good =
                        p.fail("FINGER '" + printable(w[3]) + "' is not a whole number from 0 to " +
                               std::to_string(kMaxReplayFinger));
                c.finger = id;
            }
        } else if (cmd == "key") {
            c.kind = Kind::KeyBack;
            good = p.count(w, 1, 1, "1 argument (back)");
            // w[1] may be read only once count has passed.
            if (good && w[1] != "back")
                good = p.fail("unknown key '" + printable(w[1]) + "' (only 'back')");
        } else if (cmd == "snapshot" || cmd == "screenshot") {
            c.kind = cmd == "snapshot" ? Kind::Snapshot : Kind::Screenshot;
            // `rest` is used instead of the words so that spaces inside a label or path survive. A
            // failure here still runs the branch below, harmlessly: `good` stays false and the
            // command is dropped.
            if (rest.empty())
                good = p.fail("'" + std::string(cmd) + "' needs " +
                              (c.kind == Kind::Snapshot ? "a LABEL" : "a FILE"));
            if (c.kind == Kind::Snapshot) {
                // A label is only a name in the trace: clipped like quoted text in a log line.
                c.text = clipForLog(rest, kMaxReplayLabel);
            } else if (rest.size() > kMaxReplayFileName) {
                // Refused rather than clipped like a label, since a shortened path would name a
                // different file.
                good = p.fail("FILE is " + std::to_string(rest.size()) +
                              " bytes long, more than the " + std::to_string(kMaxReplayFileName) +
                              " a path may have");
            } else {
                c.text = std::string(rest);
            }
        } else if (cmd == "wait") {
            c.kind = Kind::Wait;
            good = p.count(w, 1, 1, "1 argument (SECONDS)") &&
                   p.seconds(w[1], "SECONDS", true, c.seconds);
        } else if (cmd == "until-scene") {
            c.kind = Kind::UntilScene;
            // The default goes in first and is replaced only when a TIMEOUT is given and valid.
            c.seconds = kDefaultUntilSceneTimeout;
            good = p.count(w, 1, 2, "1 or 2 arguments (NAME [TIMEOUT])");
            if (good) c.text = clipForLog(w[1], kMaxReplayLabel);
            if (good && w.size() == 3) good = p.seconds(w[2], "TIMEOUT", false, c.seconds);
        } else if (cmd == "drag") {
            c.kind = Kind::Drag;
            c.steps = kDefaultDragSteps;
            c.seconds = kDefaultDragSeconds;
            good = p.count(w, 4, 6, "4 to 6 arguments (X1 Y1 X2 Y2 [STEPS] [SECONDS])") &&
                   p.coordinate(w[1], "X1", c.x) && p.coordinate(w[2], "Y1", c.y) &&
                   p.coordinate(w[3], "X2", c.x2) && p.coordinate(w[4], "Y2", c.y2);
            // The optional words are positional, so SECONDS can only follow STEPS: "drag 0 0 90 50
            // 20" has six words, giving 20 steps over the default duration.
            if (good && w.size() >= 6) {
                int n = 0;
                if (!parseInteger(w[5], n) || n < 1 || n > kMaxDragSteps)
                    good =
                        p.fail("STEPS '" + printable(w[5]) + "' is not a whole number from 1 to " +
                               std::to_string(kMaxDragSteps));
                c.steps = n;
            }
            if (good && w.size() == 7) good = p.seconds(w[6], "SECONDS", true, c.seconds);
        } else if (cmd == "quit") {
            c.kind = Kind::Quit;
            good = p.count(w, 0, 0, "no arguments");
        } else {
            good = p.fail("unknown command '" + printable(cmd) + "'");
        }
        if (!good) {
            // A script is taken whole or not at all, so a caller never gets the part before the
            // bad line.
            result.commands.clear();
            result.error = p.error;
            return result;
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

ReplayParseResult loadReplayFile(const std::string& path) {
    ReplayParseResult result;
    // A FIFO, a device or a folder is refused before anything is read, a huge file before it
    // takes the memory.
    RegularFileRead file = readInputFile(path, InputKind::Replay);
    if (!file.ok()) {
        result.error = inputFileRefusal(path, InputKind::Replay, file);
        return result;
    }
    // The commands hold their own copies of their text, so they stay valid when `file` goes away.
    // The path doubles as the name in errors.
    return parseReplay(file.bytes, path);
}

} // namespace ck
