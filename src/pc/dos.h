// DOS file services (int 21h) over host files.
//
// Names are plain 8.3 names in the current directory, matched without regard
// to case, or "C:\" followed by 8.3 components, which lie below the folder of
// KT11_DRIVE_C. Every other form (separators, "..", other drives) is refused
// with PathNotFound. Names are bytes of the program's code page, taken as
// pc/dosname.h says: on the host they are their UTF-8 text.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

// DOS error numbers, as int 21h reports them in AX.
enum DosError : uint16_t {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosInvalidAccess = 12,
    DosSeekError = 25,
    DosWriteFault = 29,   // the disk is full or the host refused the write
    DosReadFault = 30,
};

// File attribute bits.
enum : uint16_t {
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
};

enum class OpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

using FileHandle = uint16_t;

DosError dosOpen(std::string_view name, OpenMode mode, FileHandle* handle);
// Creates or truncates. The data is written beside the target and replaces it
// only when the handle is closed, after it reached the disk. Creating over a
// read-only file fails with DosAccessDenied.
DosError dosCreate(std::string_view name, FileHandle* handle);
// *done is the count actually moved (fewer than length at the end of a file).
DosError dosRead(FileHandle handle, void* buffer, uint32_t length, uint32_t* done);
DosError dosWrite(FileHandle handle, const void* buffer, uint32_t length, uint32_t* done);
DosError dosSeek(FileHandle handle, int32_t distance, SeekFrom from, uint32_t* position);
// Cuts the file at its current position (a write of zero bytes).
DosError dosTruncate(FileHandle handle);
DosError dosClose(FileHandle handle);

DosError dosGetAttributes(std::string_view name, uint16_t* attributes);
DosError dosSetAttributes(std::string_view name, uint16_t attributes);
bool dosExists(std::string_view name);
DosError dosMakeDirectory(std::string_view name);
DosError dosDelete(std::string_view name);

// Closes every open handle, committing none of the pending creations.
// Used when the machine is reset between tests.
void dosResetHandles();
// Program end: every open handle is closed as DOS closes them, so pending
// creations are committed.
void dosCloseAll();
// Host folder that stands for C:\ (KT11_DRIVE_C).
void setDriveCFolder(std::string_view folder);
// Program start: removes what creations of an earlier run left behind (files
// whose name starts with ".kt11-") in the current directory, C:\ and its folders.
void dosRemoveTemporaries();
// Host side, for tests: the disk of this folder is full, so writes into files
// created there fail as a full disk fails them (empty: no folder is full).
void setFullDiskFolder(std::string_view folder);

} // namespace pc
