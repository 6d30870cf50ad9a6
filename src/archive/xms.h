// The copy of the data file in extended memory.
#pragma once
#include <cstdint>

namespace kt {

extern uint16_t xmsHandle;
extern uint16_t xmsStatus;
extern uint32_t xmsPosition;

bool detectXms();
void getXmsEntry();
uint16_t largestFreeXmsKb();
void allocateXms(uint16_t kilobytes);
void freeXms();
void storeToXms(const uint8_t* source, uint32_t length, uint32_t position);
void fetchFromXms(uint8_t* destination, uint32_t length, uint32_t position);
uint16_t archiveSizeKb();
void copyArchiveToXms();

// The move record (and a staging area for buffers outside conventional
// memory) lives in a small block of conventional memory, taken on the first
// move and given back by freeXms. release(false) forgets it without freeing,
// for a machine whose memory was reset under it.
bool reserveXmsMoveRecord();
void releaseXmsMoveRecord(bool giveBack);

} // namespace kt
