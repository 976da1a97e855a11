#include "desktop/MemoryPolicy.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ck {
namespace {

// Blocks from this size up are mapped on their own: a 128 × 128 picture and anything larger.
constexpr int kMapFromBytes = 256 * 1024;
// The main thread's heap and one more for every other thread.
constexpr int kHeaps = 2;

} // namespace

void returnFreedPicturesToTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it on its own.
    mallopt(M_MMAP_THRESHOLD, kMapFromBytes);
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

} // namespace ck
