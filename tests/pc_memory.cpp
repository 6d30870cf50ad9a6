// Conventional memory: blocks in paragraphs, the largest free block, far pointers.
#include <gtest/gtest.h>

#include "pc/memory.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;
using MemoryTest = MachineTest;

TEST_F(MemoryTest, TheLargestFreeBlockIsWhatWasConfigured) {
    // 30001 and 60002 are not multiples of 16, so the size must come back to the byte and not
    // rounded to whole paragraphs.
    for (uint32_t bytes : {30000u, 30001u, 60002u, 600000u}) {
        pc::resetMemory(bytes);
        EXPECT_EQ(pc::dosLargestFreeBlock(), bytes);
    }
    pc::resetMemory(10u * 1024u * 1024u);
    EXPECT_LT(pc::dosLargestFreeBlock(), pc::ConventionalBytes) << "clamped to the arena";
}

TEST_F(MemoryTest, AllocationsTakeParagraphsAndFreeingMergesBack) {
    pc::resetMemory(100000);
    pc::FarPtr a, b, c;
    ASSERT_TRUE(pc::dosAllocate(30000, &a));
    ASSERT_TRUE(pc::dosAllocate(30000, &b));
    EXPECT_EQ(a.offset, 0);
    // 30000 bytes are exactly 1875 paragraphs, so nothing is added for rounding and the gap is the
    // control paragraph alone.
    EXPECT_EQ(pc::linearOf(b) - pc::linearOf(a), 30000u + 16u) << "one control paragraph between";
    EXPECT_FALSE(pc::dosAllocate(60000, &c));
    uint32_t left = pc::dosLargestFreeBlock();
    pc::dosFree(a);
    pc::dosFree(b);
    EXPECT_EQ(pc::dosLargestFreeBlock(), 100000u);
    ASSERT_TRUE(pc::dosAllocate(90000, &c));
    // Taken while both blocks were held, so it has to be below 40000: the control paragraphs cost
    // memory too.
    EXPECT_LT(left, 100000u - 60000u);
}

TEST_F(MemoryTest, AFailedAllocationLeavesThePointerAlone) {
    pc::resetMemory(30000);
    pc::FarPtr p{0x1234, 0x5678};
    EXPECT_FALSE(pc::dosAllocate(30001, &p));
    EXPECT_EQ(p.segment, 0x1234);
    EXPECT_EQ(p.offset, 0x5678);
    EXPECT_TRUE(pc::dosAllocate(30000, &p));
}

TEST_F(MemoryTest, HostPointersStayInsideTheArena) {
    // 9FFF:000F is linear 9FFFFh, the last byte below A0000h. One byte fits and a second would run
    // over the end.
    EXPECT_NE(pc::hostPointer(pc::FarPtr{0x9FFF, 0x000F}, 1), nullptr);
    EXPECT_EQ(pc::hostPointer(pc::FarPtr{0x9FFF, 0x000F}, 2), nullptr);
    EXPECT_EQ(pc::hostPointer(pc::FarPtr{0xA000, 0}, 1), nullptr);
    EXPECT_EQ(pc::hostPointer(pc::FarPtr{0xFFFF, 0xFFFF}, 1), nullptr);
    // A length this large would wrap a 32-bit sum of address and length, so the range check must
    // not rely on one.
    EXPECT_EQ(pc::hostPointer(pc::FarPtr{0, 0}, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(pc::linearOf(pc::FarPtr{0x1234, 0x0010}), 0x12350u);
    pc::FarPtr f = pc::farFromLinear(0x12355);
    EXPECT_EQ(pc::linearOf(f), 0x12355u);
    // The offset is kept below 16: 12355h becomes 1235:0005.
    EXPECT_LT(f.offset, 16);
}

} // namespace
