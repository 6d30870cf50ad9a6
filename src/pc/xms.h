// An XMS 2.0+ driver (extended memory above 1 MB), typed.
#pragma once
#include <cstdint>
#include "pc/memory.h"

namespace pc {

// int 2Fh AX=4300h: returns AL (80h when a driver is installed).
uint8_t xmsInstallationCheck();
// int 2Fh AX=4310h: the driver's entry point (ES:BX).
FarPtr xmsEntryPoint();

struct XmsFreeInfo {
    uint16_t largestKb = 0;  // AX
    uint16_t totalKb = 0;    // DX
};
// Function 08h.
XmsFreeInfo xmsQueryFree();

struct XmsAllocation {
    uint16_t status = 0;  // AX: 1 success, 0 failure
    uint16_t handle = 0;  // DX
    uint8_t error = 0;    // BL
};
// Function 09h.
XmsAllocation xmsAllocate(uint16_t kilobytes);
// Function 0Ah: returns AX.
uint16_t xmsFreeBlock(uint16_t handle);
// Function 0Bh: moves what the 16-byte record at DS:SI (in conventional
// memory) describes. Returns AX; an odd length, a bad handle or a range
// outside its block or the arena fails with 0.
uint16_t xmsMove(FarPtr moveRecord);
// BL of the last failing call.
uint8_t xmsLastError();

// --- host side ---
// Free extended memory in KB (KT11_XMS_KB), or no driver at all.
void setXmsDriver(bool installed, uint16_t freeKb);

} // namespace pc
