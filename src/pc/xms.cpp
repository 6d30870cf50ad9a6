// Extended memory as host blocks, one a handle, allocated on demand.
#include "pc/xms.h"

#include <cstring>
#include <vector>

namespace pc {

namespace {

enum : uint8_t {
    ErrNotImplemented = 0x80,
    ErrAllMemoryAllocated = 0xA0,
    ErrNoHandles = 0xA1,
    ErrInvalidHandle = 0xA2,
    ErrInvalidSourceHandle = 0xA3,
    ErrInvalidSourceOffset = 0xA4,
    ErrInvalidDestHandle = 0xA5,
    ErrInvalidDestOffset = 0xA6,
    ErrInvalidLength = 0xA7,
};

constexpr int MaxHandles = 32;

bool installed = true;
uint32_t freeKb = 65535;
struct XmsBlock {
    bool used = false;
    uint16_t kb = 0;
    std::vector<uint8_t> bytes;
};

// Freed blocks keep their host memory: the next allocation (a fresh machine,
// the next run of a fuzz target) clears it in place instead of mapping and
// faulting in a megabyte anew.
void release(XmsBlock& b) {
    b.used = false;
    b.kb = 0;
    b.bytes.clear();
}
XmsBlock handles[MaxHandles + 1];  // handle 0 stands for conventional memory
uint8_t lastError = 0;

uint16_t fail(uint8_t error) {
    lastError = error;
    return 0;
}

uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The bytes that [offset, offset + length) names, or nullptr when they lie
// outside the handle's block (handle 0: offset is segment:offset).
uint8_t* resolve(uint16_t handle, uint32_t offset, uint32_t length, bool* badHandle) {
    *badHandle = false;
    if (handle == 0)
        return hostPointer(FarPtr{uint16_t(offset >> 16), uint16_t(offset)}, length);
    if (handle > MaxHandles || !handles[handle].used) {
        *badHandle = true;
        return nullptr;
    }
    std::vector<uint8_t>& b = handles[handle].bytes;
    if (offset > b.size() || length > b.size() - offset) return nullptr;
    return b.data() + offset;
}

} // namespace

uint8_t xmsInstallationCheck() { return installed ? 0x80 : 0x00; }

FarPtr xmsEntryPoint() { return installed ? FarPtr{0xFE00, 0x0010} : FarPtr{}; }

XmsFreeInfo xmsQueryFree() {
    if (!installed) return XmsFreeInfo{};
    // One contiguous pool: the largest block is all that is free.
    uint16_t kb = uint16_t(freeKb > 0xFFFF ? 0xFFFF : freeKb);
    if (kb == 0) lastError = ErrAllMemoryAllocated;
    return XmsFreeInfo{kb, kb};
}

XmsAllocation xmsAllocate(uint16_t kilobytes) {
    if (!installed) return XmsAllocation{0, 0, ErrNotImplemented};
    if (kilobytes > freeKb) return XmsAllocation{0, 0, lastError = ErrAllMemoryAllocated};
    for (uint16_t h = 1; h <= MaxHandles; ++h) {
        if (handles[h].used) continue;
        handles[h].used = true;
        handles[h].kb = kilobytes;
        handles[h].bytes.assign(size_t(kilobytes) * 1024u, 0);
        freeKb -= kilobytes;
        return XmsAllocation{1, h, 0};
    }
    return XmsAllocation{0, 0, lastError = ErrNoHandles};
}

uint16_t xmsFreeBlock(uint16_t handle) {
    if (!installed) return fail(ErrNotImplemented);
    if (handle == 0 || handle > MaxHandles || !handles[handle].used) return fail(ErrInvalidHandle);
    freeKb += handles[handle].kb;
    release(handles[handle]);
    return 1;
}

uint16_t xmsMove(FarPtr moveRecord) {
    if (!installed) return fail(ErrNotImplemented);
    const uint8_t* record = hostPointer(moveRecord, 16);
    if (!record) return fail(ErrInvalidSourceOffset);
    uint32_t length = read32(record);
    uint16_t sourceHandle = read16(record + 4);
    uint32_t sourceOffset = read32(record + 6);
    uint16_t destHandle = read16(record + 10);
    uint32_t destOffset = read32(record + 12);
    if (length & 1u) return fail(ErrInvalidLength);
    bool badHandle = false;
    uint8_t* source = resolve(sourceHandle, sourceOffset, length, &badHandle);
    if (badHandle) return fail(ErrInvalidSourceHandle);
    if (!source) return fail(ErrInvalidSourceOffset);
    uint8_t* dest = resolve(destHandle, destOffset, length, &badHandle);
    if (badHandle) return fail(ErrInvalidDestHandle);
    if (!dest) return fail(ErrInvalidDestOffset);
    std::memmove(dest, source, length);
    return 1;
}

uint8_t xmsLastError() { return lastError; }

void setXmsDriver(bool isInstalled, uint16_t kb) {
    installed = isInstalled;
    freeKb = isInstalled ? kb : 0;
    for (XmsBlock& b : handles) release(b);
    lastError = 0;
}

} // namespace pc
