#include "desktop/MemoryPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Sanitizers bring their own allocator, which glibc's settings and counts do not describe.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define CK_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CK_OWN_ALLOCATOR 1
#endif
#if defined(__GLIBC__) && !defined(CK_OWN_ALLOCATOR)
#if __GLIBC_PREREQ(2, 33)
#define CK_GLIBC_COUNTS 1 // mallinfo2
#endif
#endif

namespace {

// The compiler may not drop a block that nothing reads.
void* kept(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) std::memset(block, 1, bytes);
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// A block the size of a small decoded picture is mapped on its own once the policy is set, so
// freeing it gives its pages back at once; even after a larger picture was freed, which is what
// makes glibc on its own serve the later ones from a heap that does not shrink.
TEST(MemoryPolicy, APictureSizedBlockIsMappedOnItsOwn) {
#if !defined(CK_GLIBC_COUNTS)
    GTEST_SKIP() << "needs glibc's own allocator and its mallinfo2";
#else
    ck::returnFreedPicturesToTheSystem();
    constexpr size_t kBackground = 4 * 1024 * 1024;
    void* background = kept(kBackground);
    ASSERT_NE(background, nullptr);
    std::free(background);
    const size_t before = mallinfo2().hblkhd;
    constexpr size_t kPicture = 512 * 1024;
    void* block = kept(kPicture);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(mallinfo2().hblkhd, before + kPicture);
    std::free(block);
    EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}

} // namespace
