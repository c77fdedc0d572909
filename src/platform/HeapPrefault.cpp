#include "platform/HeapPrefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

std::size_t PrefaultHeap(std::size_t nBytes)
{
    constexpr std::size_t kSpare = std::size_t(64) << 10;
    if (nBytes == 0 || nBytes > (std::size_t(256) << 20)) return 0;
    // Through a volatile pointer: a block freed unused is otherwise never
    // allocated at all.
    void* volatile pLarger = std::malloc(nBytes + kSpare);
    std::free(pLarger);
    void* p = std::malloc(nBytes);
    if (!p) return 0;
    const auto nFrom = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(::sysconf(_SC_PAGESIZE) - 1);
    const auto nEnd = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::size_t nMapped = 0;
    // Only a block that lies at the top of the break heap: anything else is
    // not the heap the next allocations come from.
    if (nFrom < nEnd && nEnd - nFrom <= nBytes + kSpare + (std::size_t(1) << 20) &&
        ::madvise(reinterpret_cast<void*>(nFrom), nEnd - nFrom, MADV_POPULATE_WRITE) == 0)
        nMapped = nEnd - nFrom;
    std::free(p);
    return nMapped;
}
