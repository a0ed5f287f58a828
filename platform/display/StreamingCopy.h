#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pav {

// Copies pixels into memory that is written once and not read again soon, such as a large
// bitmap being filled: the stores go past the caches, so the memory is not read in before it
// is written, which would cost as much again as the copy.
inline void streamPixels(uint32_t* to, const uint32_t* from, size_t count)
{
    size_t done = 0;
#if defined(__SSE2__)
    if ((reinterpret_cast<uintptr_t>(to) & 15) == 0) {
        for (; done + 4 <= count; done += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
    }
#endif
    if (done < count)
        std::memcpy(to + done, from + done, (count - done) * sizeof(uint32_t));
}

// Orders every streamed store before whatever the program stores next.
inline void finishStreaming()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace pav
