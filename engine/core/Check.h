#pragma once
#include "engine/platform/Log.h"

#include <cassert>
#include <cstring>

namespace ck::detail {

/// Reports a broken invariant of our own code: one error line under `tag`, then, in a debug
/// build, an assertion so the mistake stops where it was made.
inline bool failedCheck(const char* tag, const char* message, const char* condition,
                        const char* file, int line) {
    const char* slash = std::strrchr(file, '/');
    logf(LogLevel::Error, tag, "%s (failed check: %s, %s:%d)", message, condition,
         slash ? slash + 1 : file, line);
    assert(!"CK_CHECK failed; the line above says which");
    return false;
}

} // namespace ck::detail

/// Guards an invariant of our own code, never outside input (that gets a guard clause and its
/// own log line). Evaluates to `cond`; when it is false, logs one error line and asserts in a
/// debug build. Release builds carry on, so write it where the caller can then step aside:
/// `if (!CK_CHECK(bar, "ACTIONS", "progress on a node that is not a bar")) return;`
#define CK_CHECK(cond, tag, message)                                                               \
    (static_cast<bool>(cond) ? true                                                                \
                             : ::ck::detail::failedCheck(tag, message, #cond, __FILE__, __LINE__))
