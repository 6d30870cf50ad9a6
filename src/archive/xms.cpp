// The plain copy of the data file in one block of extended memory, and the
// moves in and out of it through a 16-byte move record in conventional memory.
#include "archive/xms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/scramble.h"
#include "common/endings.h"
#include "common/state.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/xms.h"

namespace kt {

bool LowMemoryMode = true;
uint16_t xmsHandle = 0;
uint16_t xmsStatus = 0;
uint32_t xmsPosition = 0;

static pc::FarPtr xmsEntry;

// The move record and a staging area for buffers that do not lie in
// conventional memory (a line of a generated page, a caller's own array):
// the driver only moves between the block and conventional memory.
constexpr uint32_t MoveRecordBytes = 16;
constexpr uint32_t StagingBytes = 512;  // even, so only a last chunk can be odd
static pc::FarPtr scratchAddress;
static uint8_t* scratch = nullptr;

bool reserveXmsMoveRecord() {
    if (scratch) return true;
    pc::FarPtr block;
    if (!pc::dosAllocate(MoveRecordBytes + StagingBytes + 2, &block)) return false;
    scratchAddress = block;
    scratch = pc::hostPointer(block, MoveRecordBytes + StagingBytes + 2);
    return scratch != nullptr;
}

void releaseXmsMoveRecord(bool giveBack) {
    if (scratch && giveBack) pc::dosFree(scratchAddress);
    scratch = nullptr;
}

static pc::FarPtr stagingAddress() {
    return pc::farFromLinear(pc::linearOf(scratchAddress) + MoveRecordBytes);
}

static uint8_t* staging() { return scratch + MoveRecordBytes; }

static void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

static void put32(uint8_t* at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
}

static uint32_t realModeAddress(pc::FarPtr p) { return uint32_t(p.segment) << 16 | p.offset; }

// The real-mode address of a host buffer inside the arena, when it is one.
static bool conventionalAddress(const uint8_t* p, uint32_t length, pc::FarPtr* far) {
    const uint8_t* base = pc::hostPointer(pc::FarPtr{0, 0}, 1);
    if (!base || p == nullptr) return false;
    const auto start = reinterpret_cast<uintptr_t>(base);
    const auto at = reinterpret_cast<uintptr_t>(p);
    if (at < start || at - start + length > pc::ConventionalBytes) return false;
    *far = pc::farFromLinear(static_cast<uint32_t>(at - start));
    return pc::hostPointer(*far, length == 0 ? 1 : length) == p;
}

// One move of an even length, between conventional memory and the block.
static void move(uint32_t length, bool toBlock, pc::FarPtr conventional, uint32_t position) {
    if (!reserveXmsMoveRecord()) {
        xmsStatus = 0;
        return;
    }
    uint8_t* record = scratch;
    put32(record + 0, length);
    if (toBlock) {
        put16(record + 4, 0);
        put32(record + 6, realModeAddress(conventional));
        put16(record + 10, xmsHandle);
        put32(record + 12, position);
    } else {
        put16(record + 4, xmsHandle);
        put32(record + 6, position);
        put16(record + 10, 0);
        put32(record + 12, realModeAddress(conventional));
    }
    xmsStatus = pc::xmsMove(scratchAddress);
}

bool detectXms() { return pc::xmsInstallationCheck() == 0x80; }

void getXmsEntry() { xmsEntry = pc::xmsEntryPoint(); }

uint16_t largestFreeXmsKb() { return pc::xmsQueryFree().largestKb; }

void allocateXms(uint16_t kilobytes) {
    const pc::XmsAllocation a = pc::xmsAllocate(kilobytes);
    xmsStatus = a.status;
    xmsHandle = a.handle;
}

void freeXms() {
    xmsStatus = pc::xmsFreeBlock(xmsHandle);
    releaseXmsMoveRecord(true);
}

// An odd length is raised by one: the byte after the source goes into the
// block too, where the next store overwrites it.
void storeToXms(const uint8_t* source, uint32_t length, uint32_t position) {
    const uint32_t even = length + (length & 1);
    pc::FarPtr far;
    if (conventionalAddress(source, even, &far)) {
        move(even, true, far, position);
        return;
    }
    if (!reserveXmsMoveRecord()) {
        xmsStatus = 0;
        return;
    }
    xmsStatus = 1;
    for (uint32_t done = 0; done < length && xmsStatus == 1; done += StagingBytes) {
        const uint32_t n = std::min(StagingBytes, length - done);
        std::memcpy(staging(), source + done, n);
        staging()[n] = 0;
        move(n + (n & 1), true, stagingAddress(), position + done);
    }
}

// An odd length is raised by one, and the destination byte after the
// requested ones is kept, so only the requested bytes change.
void fetchFromXms(uint8_t* destination, uint32_t length, uint32_t position) {
    const uint32_t even = length + (length & 1);
    pc::FarPtr far;
    if (conventionalAddress(destination, even, &far)) {
        const uint8_t kept = (length & 1) ? destination[length] : 0;
        move(even, false, far, position);
        if (length & 1) destination[length] = kept;
        return;
    }
    if (!reserveXmsMoveRecord()) {
        xmsStatus = 0;
        return;
    }
    xmsStatus = 1;
    for (uint32_t done = 0; done < length && xmsStatus == 1; done += StagingBytes) {
        const uint32_t n = std::min(StagingBytes, length - done);
        move(n + (n & 1), false, stagingAddress(), position + done);
        if (xmsStatus == 1) std::memcpy(destination + done, staging(), n);
    }
}

uint16_t archiveSizeKb() {
    uint16_t total = 0;
    for (int i = 1; i <= EntryCount; ++i) total = static_cast<uint16_t>(total + ArchiveDirectory[i].size / 1024);
    return total;
}

// Program code page: é = 82h, ó = A2h, ü = 81h, ö = 94h, á = A0h.
static const char* const SmallMemoryLine = "Nincs (el\x82g) XMS! \"Kis-mem\xa2ria\" \x81zemm\xa2" "d... ";
static const char* const CopyPrefix = "Az adatok felt\x94lt\x82se az XMS mem\xa2ri\xa0" "ba: [";
static const char* const DoneText = "K\x82sz! ";

void copyArchiveToXms() {
    if (!detectXms() || !xmsAllowed) return;
    getXmsEntry();
    const uint16_t total = archiveSizeKb();
    const uint16_t need = static_cast<uint16_t>(total + 768);
    xmsPosition = 0;
    const uint16_t freeKb = largestFreeXmsKb();
    // The move record needs a few bytes of conventional memory; without them
    // the copy could not be read back, so the run stays on the data file.
    if (need >= freeKb || !reserveXmsMoveRecord()) {
        pc::consoleWriteLine(SmallMemoryLine);
        return;
    }
    pc::consoleWrite(CopyPrefix);
    const int column = pc::whereX();
    const int row = pc::whereY();
    pc::consoleWrite(std::string(27, ' ') + "]");
    pc::gotoXY(column, row);

    LowMemoryMode = false;
    allocateXms(need);  // its status is not looked at; failed moves show it

    long shown = 0;
    uint32_t count = 0;
    do {
        checkDataFile(pc::dosRead(dataFile, TransferBuffer, 30000, &count));
        unscramble(TransferBuffer, count);
        storeToXms(TransferBuffer, count, xmsPosition);
        xmsPosition += count;
        // A table whose sizes are all under 1 KB has no bar to fill (and no
        // division to make).
        if (total != 0) {
            const long progress = std::lround(double(xmsPosition / 1024) / total * 25);
            if (progress != shown) {
                pc::consoleWrite(".");
                shown = progress;
            }
        }
    } while (count == 30000);

    pc::gotoXY(pc::whereX() + 2, pc::whereY());
    pc::consoleWriteLine(DoneText);
}

} // namespace kt
