// Conventional memory with DOS-style blocks: each block starts on a paragraph
// and a split leaves a one-paragraph control block in front of the remainder.
#include "pc/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc {

namespace {

uint8_t arena[ConventionalBytes];

struct Block {
    uint32_t start;  // linear, paragraph aligned
    uint32_t bytes;  // usable bytes (a free block may end off a paragraph)
    bool used;
};
std::vector<Block> blocks;

// The interrupt table and BIOS data area are never handed out.
constexpr uint32_t LowestFree = 0x600;
constexpr uint32_t ControlBlock = 16;

uint32_t roundToParagraph(uint32_t bytes) { return (bytes + 15u) & ~15u; }

} // namespace

uint32_t linearOf(FarPtr p) { return uint32_t(p.segment) * 16u + p.offset; }

FarPtr farFromLinear(uint32_t linear) {
    return FarPtr{uint16_t(linear >> 4), uint16_t(linear & 15u)};
}

uint8_t* hostPointer(FarPtr p, uint32_t length) {
    uint32_t linear = linearOf(p);
    if (linear > ConventionalBytes || length > ConventionalBytes - linear) return nullptr;
    return arena + linear;
}

bool dosAllocate(uint32_t bytes, FarPtr* block) {
    if (bytes > ConventionalBytes) return false;
    uint32_t need = roundToParagraph(bytes);
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block& b = blocks[i];
        if (b.used || b.bytes < need) continue;
        uint32_t rest = b.bytes - need;
        b.used = true;
        if (rest > ControlBlock) {
            b.bytes = need;
            blocks.insert(blocks.begin() + long(i) + 1,
                          Block{b.start + need + ControlBlock, rest - ControlBlock, false});
        }
        *block = farFromLinear(blocks[i].start);
        return true;
    }
    return false;
}

void dosFree(FarPtr block) {
    uint32_t linear = linearOf(block);
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].start != linear || !blocks[i].used) continue;
        blocks[i].used = false;
        // Merge with the free neighbours, taking back their control blocks.
        if (i + 1 < blocks.size() && !blocks[i + 1].used) {
            blocks[i].bytes += ControlBlock + blocks[i + 1].bytes;
            blocks.erase(blocks.begin() + long(i) + 1);
        }
        if (i > 0 && !blocks[i - 1].used) {
            blocks[i - 1].bytes += ControlBlock + blocks[i].bytes;
            blocks.erase(blocks.begin() + long(i));
        }
        return;
    }
}

uint32_t dosLargestFreeBlock() {
    uint32_t largest = 0;
    for (const Block& b : blocks)
        if (!b.used) largest = std::max(largest, b.bytes);
    return largest;
}

void resetMemory(uint32_t largestFreeBytes) {
    std::memset(arena, 0, sizeof arena);
    uint32_t bytes = std::min(largestFreeBytes, ConventionalBytes - LowestFree);
    uint32_t start = (ConventionalBytes - bytes) & ~15u;
    blocks.clear();
    if (bytes > 0) blocks.push_back(Block{start, bytes, false});
}

} // namespace pc
