// The XMS driver: allocation and the 16-byte move record.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/memory.h"
#include "pc/xms.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;

// Runs the XMS calls against a driver of 1024 KB in which one 64 KB block, handle_, is taken
// before each test. A test fills the 4096-byte buffer in DOS memory, lets move() write the 16-byte
// record and pass it to xmsMove, then looks at the bytes or the error code. Handle 0 in a record
// stands for conventional memory, so data goes out with 0 as the source and comes back with 0 as
// the destination.
class XmsTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(pc::dosAllocate(16, &record_));
        ASSERT_TRUE(pc::dosAllocate(4096, &buffer_));
        // The driver has to be set up before the allocation below, and the free sizes the tests
        // expect (1024 - 64 = 960) rest on these two figures.
        pc::setXmsDriver(true, 1024);
        pc::XmsAllocation a = pc::xmsAllocate(64);
        ASSERT_EQ(a.status, 1);
        handle_ = a.handle;
    }
    // Fills the 16-byte move record in the XMS standard layout.
    uint16_t move(uint32_t length, uint16_t sourceHandle, uint32_t sourceOffset, uint16_t destHandle,
                  uint32_t destOffset) {
        uint8_t* r = pc::hostPointer(record_, 16);
        // Low byte first: a length of 100 becomes 64 00 00 00 in hex. The fields lie at 0, 4, 6,
        // 10 and 12 and add up to 16 bytes.
        auto put32 = [](uint8_t* p, uint32_t v) {
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
        };
        put32(r, length);
        r[4] = uint8_t(sourceHandle), r[5] = uint8_t(sourceHandle >> 8);
        put32(r + 6, sourceOffset);
        r[10] = uint8_t(destHandle), r[11] = uint8_t(destHandle >> 8);
        put32(r + 12, destOffset);
        return pc::xmsMove(record_);
    }
    // The cast keeps the offset sum within 16 bits, so a carry cannot run into the segment in the
    // upper half.
    static uint32_t segOff(pc::FarPtr p, uint16_t plus = 0) {
        return uint32_t(p.segment) << 16 | uint16_t(p.offset + plus);
    }
    uint8_t* buffer() { return pc::hostPointer(buffer_, 4096); }

    pc::FarPtr record_{}, buffer_{};
    uint16_t handle_ = 0;
};

TEST_F(XmsTest, InstallationAndFreeMemory) {
    EXPECT_EQ(pc::xmsInstallationCheck(), 0x80);
    pc::XmsFreeInfo free = pc::xmsQueryFree();
    EXPECT_EQ(free.largestKb, 1024 - 64);
    EXPECT_EQ(pc::xmsAllocate(1024 - 64 + 1).status, 0) << "more than is free";
    EXPECT_EQ(pc::xmsLastError(), 0xA0);
    EXPECT_EQ(pc::xmsFreeBlock(handle_), 1);
    EXPECT_EQ(pc::xmsQueryFree().largestKb, 1024);
    EXPECT_EQ(pc::xmsFreeBlock(handle_), 0) << "a handle is freed once";
    pc::setXmsDriver(false, 0);
    EXPECT_EQ(pc::xmsInstallationCheck(), 0x00);
}

TEST_F(XmsTest, EvenMovesCopyExactlyTheirBytesBothWays) {
    for (int i = 0; i < 4096; ++i) buffer()[i] = uint8_t(i * 7);
    ASSERT_EQ(move(100, 0, segOff(buffer_), handle_, 1000), 1);
    // Wiping the buffer makes sure that the bytes found afterwards came out of the block.
    std::memset(buffer(), 0xEE, 4096);
    // Back to conventional memory at an offset inside the buffer.
    ASSERT_EQ(move(100, handle_, 1000, 0, segOff(buffer_, 10)), 1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(buffer()[10 + i], uint8_t(i * 7)) << i;
    EXPECT_EQ(buffer()[9], 0xEE);
    EXPECT_EQ(buffer()[110], 0xEE) << "not a byte more";
}

TEST_F(XmsTest, HandleZeroOffsetIsSegmentHighOffsetLow) {
    // The same linear byte named by two different segment:offset pairs.
    uint32_t linear = pc::linearOf(buffer_);
    // One paragraph less in the segment takes off 16 bytes and the offset adds them again: linear
    // 0x12340 is named as 1233:0010.
    pc::FarPtr other{uint16_t((linear >> 4) - 1), uint16_t((linear & 15) + 16)};
    buffer()[0] = 0x11, buffer()[1] = 0x22;
    ASSERT_EQ(move(2, 0, segOff(other), handle_, 0), 1);
    buffer()[0] = buffer()[1] = 0;
    ASSERT_EQ(move(2, handle_, 0, 0, segOff(buffer_)), 1);
    EXPECT_EQ(buffer()[0], 0x11);
    EXPECT_EQ(buffer()[1], 0x22);
}

TEST_F(XmsTest, BadMovesAreRefusedAndMoveNothing) {
    std::memset(buffer(), 0x33, 4096);
    uint32_t block = 64 * 1024;
    struct Case {
        const char* what;
        uint32_t length;
        uint16_t sh;
        uint32_t so;
        uint16_t dh;
        uint32_t dof;
        uint8_t error;
    };
    // 9FFF:FFF0 is linear 0xAFFE0, above the 640 KB limit at 0xA0000. A 4-byte move at block - 2
    // would end two bytes past the block.
    const Case cases[] = {
        {"odd length", 101, 0, segOff(buffer_), handle_, 0, 0xA7},
        {"past the block's end", 4, 0, segOff(buffer_), handle_, block - 2, 0xA6},
        {"source past the block", 4, handle_, block - 2, 0, segOff(buffer_), 0xA4},
        {"unknown handle", 2, 0, segOff(buffer_), 9, 0, 0xA5},
        {"unknown source handle", 2, 9, 0, 0, segOff(buffer_), 0xA3},
        {"past conventional memory", 32, handle_, 0, 0, 0x9FFF0000u | 0xFFF0u, 0xA6},
        {"huge length", 0xFFFFFFFEu, handle_, 0, 0, segOff(buffer_), 0xA4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(move(c.length, c.sh, c.so, c.dh, c.dof), 0);
        EXPECT_EQ(pc::xmsLastError(), c.error);
    }
    // Several refused moves name this buffer as their destination, so a partial copy would show
    // here.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(buffer()[i], 0x33);
    // The last two bytes of the block are reachable.
    EXPECT_EQ(move(2, 0, segOff(buffer_), handle_, block - 2), 1);
}

TEST_F(XmsTest, ARecordOutsideConventionalMemoryIsRefused) {
    // FFFF:FFF8 is linear 0x10FFE8, already above 1 MB.
    EXPECT_EQ(pc::xmsMove(pc::FarPtr{0xFFFF, 0xFFF8}), 0);
}

} // namespace
