#include "platform/HugePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

std::size_t RoundUp(std::size_t n, std::size_t nUnit)
{
    if (n > SIZE_MAX - (nUnit - 1)) return 0;
    return (n + nUnit - 1) & ~(nUnit - 1);
}

std::size_t PageSize()
{
    const long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? static_cast<std::size_t>(n) : 4096;
}

}  // namespace

std::size_t HugeBlocksSize(std::size_t nBytes)
{
    return RoundUp(nBytes, HUGE_BLOCK_SIZE);
}

void* MapHugeBlocks(std::size_t nBytes)
{
    const std::size_t nSize = RoundUp(nBytes, PageSize());
    if (nSize == 0 || nSize > SIZE_MAX - HUGE_BLOCK_SIZE) return nullptr;
    // Mapped with one block to spare and the unaligned ends cut away, so the
    // memory starts on a 2 MiB boundary (a huge page only covers an aligned
    // range that the mapping holds whole).
    const std::size_t nMapped = nSize + HUGE_BLOCK_SIZE;
    void* pMapped = ::mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED) return nullptr;
    const auto nStart = reinterpret_cast<std::uintptr_t>(pMapped);
    const std::uintptr_t nAligned = (nStart + HUGE_BLOCK_SIZE - 1) & ~(std::uintptr_t(HUGE_BLOCK_SIZE) - 1);
    const std::size_t nHead = nAligned - nStart;
    const std::size_t nTail = nMapped - nHead - nSize;
    if (nHead) ::munmap(pMapped, nHead);
    if (nTail) ::munmap(reinterpret_cast<void*>(nAligned + nSize), nTail);
    void* p = reinterpret_cast<void*>(nAligned);
#ifdef MADV_HUGEPAGE
    // Advice only: without transparent huge pages this is ordinary memory.
    if (nSize >= HUGE_BLOCK_SIZE) ::madvise(p, nSize, MADV_HUGEPAGE);
#endif
    return p;
}

void UnmapHugeBlocks(void* p, std::size_t nBytes)
{
    if (!p || nBytes == 0) return;
    ::munmap(p, RoundUp(nBytes, PageSize()));
}
