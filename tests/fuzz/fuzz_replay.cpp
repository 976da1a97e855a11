// Replay scripts are typed by hand by testers: any text gives either commands the runner can
// carry out or one message that points at a real line of the script.
#include "desktop/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kName = "fuzz.txt";

bool validCommand(const ck::ReplayCommand& c, long lines) {
    using Kind = ck::ReplayCommand::Kind;
    if (c.line < 1 || c.line > lines) return false;
    for (double v : {double(c.x), double(c.y), double(c.x2), double(c.y2), c.seconds})
        if (!std::isfinite(v)) return false;
    switch (c.kind) {
    case Kind::Snapshot:
    case Kind::Screenshot:
    case Kind::UntilScene:
        if (c.text.empty()) return false;
        return c.kind != Kind::UntilScene || c.seconds > 0;
    case Kind::Wait:
        return c.seconds >= 0;
    case Kind::Drag:
        return c.steps >= 1 && c.steps <= ck::kMaxDragSteps && c.seconds >= 0;
    default:
        return true;
    }
}

/// "fuzz.txt:N: what" with N a line of the input.
bool namesALine(const std::string& error, long lines) {
    if (error.compare(0, kName.size(), kName) != 0 || error.size() <= kName.size() + 1 ||
        error[kName.size()] != ':')
        return false;
    const char* digits = error.c_str() + kName.size() + 1;
    char* end = nullptr;
    long n = std::strtol(digits, &end, 10);
    return end != digits && end[0] == ':' && end[1] == ' ' && end[2] != '\0' && n >= 1 &&
           n <= lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    const ck::ReplayParseResult result = ck::parseReplay(text, kName);
    if (!result.ok()) {
        if (!result.commands.empty() || !namesALine(result.error, lines)) __builtin_trap();
        return 0;
    }
    int previous = 0;
    for (const ck::ReplayCommand& c : result.commands) {
        // One command a line, in the order of the script.
        if (c.line <= previous || !validCommand(c, lines)) __builtin_trap();
        previous = c.line;
    }
    return 0;
}
