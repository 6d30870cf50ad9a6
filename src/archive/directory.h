// The table of contents, built into the program.
#pragma once
#include <cstdint>

namespace kt {

struct DirectoryEntry {
    char name[13];   // 8.3, upper case, NUL-terminated, at most 12 characters
    int32_t offset;  // of the file's first byte in the data file
    int32_t size;
    uint16_t pages;  // 18-line pages of a text file; 0 for a picture
};

constexpr int EntryCount = 370;

// Entries 1..EntryCount; element 0 is unused. Generated from the issue by
// ktbuild for kt11; tests fill it from fixture issues.
extern DirectoryEntry ArchiveDirectory[EntryCount + 1];

constexpr uint16_t ArchiveBase = 0;
constexpr uint8_t ScrambleKey = 0x6B;
constexpr int32_t FirstEntryOffset = 36;

} // namespace kt
