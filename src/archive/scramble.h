// The data file's bytes are stored XORed with one key; both the reads from
// the file and the copy into XMS take them back here.
#pragma once
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/state.h"

namespace kt {

// Thirty-two bytes a step where SSE2 is there, then eight, then one: every
// byte read from the data file passes here.
inline void unscramble(uint8_t* bytes, uint32_t count) {
    constexpr uint64_t KeyWord = uint64_t{ScrambleKey} * 0x0101010101010101ull;
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi8(static_cast<char>(ScrambleKey));
    for (; i + 32 <= count; i += 32) {
        __m128i* at = reinterpret_cast<__m128i*>(bytes + i);
        const __m128i low = _mm_loadu_si128(at), high = _mm_loadu_si128(at + 1);
        _mm_storeu_si128(at, _mm_xor_si128(low, key));
        _mm_storeu_si128(at + 1, _mm_xor_si128(high, key));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word ^= KeyWord;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < count; ++i) bytes[i] ^= ScrambleKey;
}

} // namespace kt
