#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace pav {

// Memory for large buffers. A block of 2 MiB or more is mapped on its own, aligned to 2 MiB, and
// the kernel is asked to back it with huge pages: on first touch every 4 KiB page costs a fault,
// so filling a fresh 64 MiB bitmap would otherwise spend most of a frame in the kernel. Smaller
// blocks come from the ordinary heap. Both raise std::bad_alloc when memory runs out.
void* allocateLarge(size_t bytes);
void releaseLarge(void* block, size_t bytes);
// Whether a block of this many bytes is mapped on its own, and so comes holding zeros.
bool isMappedBlock(size_t bytes);

// For tests only: after `successes` more allocations through allocateLarge, the next raises
// std::bad_alloc, once. A negative count takes back a failure not yet made.
void failLargeAllocationForTests(int successes);

// The allocator of vectors that may grow large: pixel buffers, and the tile index's tables.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept { }

    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocateLarge(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { releaseLarge(block, count * sizeof(T)); }

    // resize() without a value leaves new elements uninitialised: a decoder that writes every
    // pixel need not pay for a pass of zeros over a picture-sized buffer first.
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Arguments> void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

using PixelVector = std::vector<uint32_t, LargeAllocator<uint32_t>>;

// `count` pixels of 0. A mapped block is zero already, so only a block from the heap is filled.
PixelVector zeroPixels(size_t count);

} // namespace pav
