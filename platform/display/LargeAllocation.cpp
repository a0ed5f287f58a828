#include "platform/display/LargeAllocation.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace pav {

namespace {

constexpr size_t hugePage = size_t(2) << 20;

// Allocations left before the one a test makes fail; negative when none is to fail.
std::atomic<int> allocationsBeforeFailure{-1};

size_t mappedSize(size_t bytes)
{
    return (bytes + hugePage - 1) / hugePage * hugePage;
}

} // namespace

bool isMappedBlock(size_t bytes)
{
    return bytes >= hugePage;
}

void* allocateLarge(size_t bytes)
{
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 && allocationsBeforeFailure.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (!isMappedBlock(bytes))
        return ::operator new(bytes);
    const size_t size = mappedSize(bytes);
    if (size < bytes || size + hugePage < size)
        throw std::bad_alloc();
    // One huge page more than needed, so that an aligned start lies inside; the ends outside it
    // are given back at once.
    void* mapping = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start)
        ::munmap(mapping, aligned - start);
    if (const size_t tail = start + size + hugePage - (aligned + size); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* block = reinterpret_cast<void*>(aligned);
    // Only advice: where huge pages are off, the block works with ordinary pages.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void failLargeAllocationForTests(int successes)
{
    allocationsBeforeFailure.store(successes < 0 ? -1 : successes);
}

void releaseLarge(void* block, size_t bytes)
{
    if (!block)
        return;
    if (!isMappedBlock(bytes)) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, mappedSize(bytes));
}

PixelVector zeroPixels(size_t count)
{
    PixelVector pixels;
    pixels.reserve(count);
    // Without a value, resize leaves the memory as the allocator gave it.
    pixels.resize(count);
    if (!isMappedBlock(pixels.capacity() * sizeof(uint32_t)))
        std::fill(pixels.begin(), pixels.end(), 0u);
    return pixels;
}

} // namespace pav
