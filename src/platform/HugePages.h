// Anonymous memory that starts on a 2 MiB boundary and is marked so that the
// kernel may back each whole 2 MiB block of it with one huge page. For a few
// large, long-lived tables that are written soon after they are made (the
// stock records, a window's pixels): a block then costs one page fault
// rather than 512. The part after the last whole block is ordinary pages.
// Where the system has no transparent huge pages all of it is ordinary
// memory, faulted in as it is first touched.
#pragma once

#include <cstddef>

constexpr std::size_t HUGE_BLOCK_SIZE = std::size_t(2) << 20;

// nBytes of zeroed memory (the mapping is nBytes rounded up to whole
// pages); nullptr when nBytes is 0 or the memory cannot be had.
void* MapHugeBlocks(std::size_t nBytes);
// Gives back what MapHugeBlocks(nBytes) returned (the same nBytes).
void UnmapHugeBlocks(void* p, std::size_t nBytes);
// nBytes rounded up to whole blocks, 0 when that overflows.
std::size_t HugeBlocksSize(std::size_t nBytes);
