/*
 * Holds one process-wide atomic flag; a quit request stays set until it is cleared.
 */
#include "engine/platform/RunControl.h"

#include <atomic>

namespace ck {
namespace {
std::atomic<bool> g_quit{false};
} // namespace

void requestQuit() {
    g_quit.store(true);
}

bool quitRequested() {
    return g_quit.load();
}

void clearQuitRequest() {
    g_quit.store(false);
}

} // namespace ck
