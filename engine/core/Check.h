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

/// Guards that return, for a pointer our own set-up should have made (a node a level's set-up
/// may not have built) or a condition our own code must not reach. When the guard fails: one
/// error line under "GUARD" with `message`, an assertion in a debug build, then the caller
/// returns (`ret` for the `_V` forms): `CK_FAIL_NULL_V(hintCircle, false, "no hint circle");`
#define CK_FAIL_NULL(ptr, message)                                                                 \
    do {                                                                                           \
        if (!CK_CHECK((ptr) != nullptr, "GUARD", message)) return;                                 \
    } while (false)
#define CK_FAIL_NULL_V(ptr, ret, message)                                                          \
    do {                                                                                           \
        if (!CK_CHECK((ptr) != nullptr, "GUARD", message)) return ret;                             \
    } while (false)
#define CK_FAIL_COND(cond, message)                                                                \
    do {                                                                                           \
        if (!CK_CHECK(!(cond), "GUARD", message)) return;                                          \
    } while (false)
#define CK_FAIL_COND_V(cond, ret, message)                                                         \
    do {                                                                                           \
        if (!CK_CHECK(!(cond), "GUARD", message)) return ret;                                      \
    } while (false)
