// The start-up allocates a few megabytes in small pieces before the window
// first paints, and each new page of the heap costs a page fault when it is
// first touched (on a virtual machine, many times what mapping it costs).
// PrefaultHeap maps the pages the heap hands out next in one call instead.
#pragma once

#include <cstddef>

// Makes the next nBytes of the heap ready to use: a block of that size is
// taken from the heap's top, its pages are mapped in one call and it is
// given back, to be handed out again by the allocations that follow. Before
// that, malloc is given back a mapped block a little larger, which raises
// its thresholds to that size as it does for any such block (mallopt(3):
// blocks of up to that size then come from the heap, and the heap keeps up
// to twice that free at its top): the block comes from the heap and stays
// there. Returns the bytes mapped in: 0 where the heap is not malloc's
// break (another allocator, the address sanitizer's) or the system cannot
// map pages ahead (Linux before 5.14).
std::size_t PrefaultHeap(std::size_t nBytes);
