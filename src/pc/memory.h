// Conventional memory: a 640 KB arena addressed by real-mode far pointers.
#pragma once
#include <cstdint>

namespace pc {

struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

constexpr uint32_t ConventionalBytes = 640 * 1024;

// Linear address segment * 16 + offset.
uint32_t linearOf(FarPtr p);
FarPtr farFromLinear(uint32_t linear);

// Host pointer to the byte at p, or nullptr when [p, p + length) leaves the arena.
uint8_t* hostPointer(FarPtr p, uint32_t length = 1);

// DOS memory allocation (int 21h 48h/49h), in whole paragraphs.
// Returns false (and leaves *block untouched) when no free block is large enough.
bool dosAllocate(uint32_t bytes, FarPtr* block);
void dosFree(FarPtr block);
// Size in bytes of the largest free block.
uint32_t dosLargestFreeBlock();

// Puts the arena back to its start state with one free block of that many bytes
// (clamped to what the arena can hold). Called at start-up from KT11_DOS_FREE.
void resetMemory(uint32_t largestFreeBytes);

} // namespace pc
