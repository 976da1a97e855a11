#include "desktop/MemoryPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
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
#if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 33)
    GTEST_SKIP() << "needs glibc's mallinfo2";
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
