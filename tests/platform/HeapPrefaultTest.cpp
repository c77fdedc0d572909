// The heap mapped ahead at start: what the next allocations get is already
// mapped when they first touch it. A process of its own, since the call
// changes malloc's thresholds for the rest of the process.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/HeapPrefault.h"

namespace {

// The pages of [p, p + n) that are mapped, and how many there are.
std::pair<std::size_t, std::size_t> MappedPages(const void* p, std::size_t n)
{
    const auto nPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t nFrom = reinterpret_cast<std::uintptr_t>(p) & ~(nPage - 1);
    const std::uintptr_t nTo = (reinterpret_cast<std::uintptr_t>(p) + n + nPage - 1) & ~(nPage - 1);
    std::vector<unsigned char> pages((nTo - nFrom) / nPage);
    if (::mincore(reinterpret_cast<void*>(nFrom), nTo - nFrom, pages.data()) != 0) return {0, pages.size()};
    std::size_t nMapped = 0;
    for (unsigned char c : pages) nMapped += c & 1;
    return {nMapped, pages.size()};
}

TEST(HeapPrefault, TheNextAllocationsFindTheirPagesMapped)
{
    constexpr std::size_t kAhead = std::size_t(1) << 20;
    const std::size_t nMapped = PrefaultHeap(kAhead);
    if (nMapped == 0) GTEST_SKIP() << "the heap is not malloc's break here, or pages cannot be mapped ahead";
    EXPECT_GE(nMapped, kAhead);
    // Blocks of 48 KiB, three quarters of what was mapped, none of them
    // written: malloc itself touches only each block's header.
    std::vector<void*> blocks;
    std::size_t nUnmapped = 0, nPages = 0;
    for (int i = 0; i < 16; ++i) {
        void* p = std::malloc(48 << 10);
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
        const auto [nIn, nAll] = MappedPages(p, 48 << 10);
        nUnmapped += nAll - nIn;
        nPages += nAll;
    }
    EXPECT_EQ(nUnmapped, 0u) << "of " << nPages << " pages";
    for (void* p : blocks) std::free(p);
}

TEST(HeapPrefault, NothingIsAskedOrMappedForNoBytes)
{
    EXPECT_EQ(PrefaultHeap(0), 0u);
}

}  // namespace
