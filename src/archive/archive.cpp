// Name look-up, upper-casing, windowed reads and generated pages, over the
// data file (scrambled) or its plain copy in extended memory.
#include "archive/archive.h"

#include <algorithm>
#include <cstring>

#include "archive/scramble.h"
#include "archive/xms.h"
#include "common/endings.h"
#include "common/state.h"
#include "pc/dos.h"
#include "pc/dosname.h"

namespace kt {

const char* const DataFileName = "KT#11.DAT";
pc::FileHandle dataFile = 0;

// Compares exactly, so a lower-case name finds nothing; callers upper-case it first. Of two
// entries with the same name the lower number wins.
int findEntry(std::string_view name) {
    for (int i = 1; i <= EntryCount; ++i) {
        if (name == std::string_view(ArchiveDirectory[i].name)) return i;
    }
    return 0;
}

// Takes characters without looking for a dot: KEP.PCX gives PCX.
std::string extensionOf(std::string_view name) {
    // No name of the issue and no command word is shorter than three characters.
    if (name.size() < 3) return std::string(name);
    return std::string(name.substr(name.size() - 3));
}

// The same upper-casing as the DOS layer's names: one rule for both.
uint8_t upperCaseChar(uint8_t c) { return pc::dosUpperCase(c); }

void upperCaseName(std::string& name) {
    for (char& c : name) c = static_cast<char>(upperCaseChar(static_cast<uint8_t>(c)));
}

// Also turns away 0, findEntry's answer for an unknown name, so it never reaches the unused
// element 0.
static bool validEntry(int entry) { return entry >= 1 && entry <= EntryCount; }

static uint32_t readFromDataFile(uint8_t* buffer, uint32_t length) {
    uint32_t done = 0;
    checkDataFile(pc::dosRead(dataFile, buffer, length, &done));
    // A read at the end of the file can come back short; only the bytes that arrived are
    // unscrambled.
    unscramble(buffer, done);
    return done;
}

// The XMS copy answers with the whole length or nothing.
static uint32_t readFromXms(uint8_t* buffer, uint32_t length) {
    fetchFromXms(buffer, length, xmsPosition);
    xmsPosition += length;
    return xmsStatus == 1 ? length : 0;
}

uint32_t readArchiveBytes(int entry, int32_t start, uint8_t* buffer, uint32_t length) {
    if (!validEntry(entry)) return 0;
    // The length is not clipped to the entry: a 30000-byte window on a 100-byte file also brings
    // in what follows it, so callers must limit themselves by the entry's size. With offset 36 and
    // start 30000 the read begins at 30036.
    const uint32_t position =
        ArchiveBase + static_cast<uint32_t>(ArchiveDirectory[entry].offset) + static_cast<uint32_t>(start);
    if (LowMemoryMode) {
        uint32_t ignored = 0;
        checkDataFile(pc::dosSeek(dataFile, static_cast<int32_t>(position), pc::SeekFrom::Start, &ignored));
        return readFromDataFile(buffer, length);
    }
    xmsPosition = position;
    return readFromXms(buffer, length);
}

// Goes on from the file position or xmsPosition, whichever the mode uses. Both are shared, so a
// read of another entry or a generated line in between would make it continue from the wrong
// place.
uint32_t readNextArchiveBytes(uint8_t* buffer, uint32_t length) {
    return LowMemoryMode ? readFromDataFile(buffer, length) : readFromXms(buffer, length);
}

uint32_t readWindow(int entry, int32_t start, uint8_t* buffer) {
    return readArchiveBytes(entry, start, buffer, WindowSize);
}

uint32_t readNextWindow(uint8_t* buffer) { return readNextArchiveBytes(buffer, WindowSize); }

void beginGeneratedPage(GeneratedPage& page, int entry) {
    page.entry = entry;
    page.writePosition = validEntry(entry) ? static_cast<uint32_t>(ArchiveDirectory[entry].offset) : 0;
    page.byteCount = 0;
}

void writeGeneratedPage(GeneratedPage& page, std::string_view line) {
    if (!validEntry(page.entry)) return;
    // Room for the longest line kept, 255 characters, plus CR LF: 257 bytes.
    uint8_t bytes[260];
    const uint32_t lineLength = static_cast<uint32_t>(std::min<size_t>(line.size(), 255));
    std::memcpy(bytes, line.data(), lineLength);
    bytes[lineLength] = '\r';
    bytes[lineLength + 1] = '\n';
    const uint32_t length = lineLength + 2;
    // The page carries its own position and sets it again for each line, since reads in between
    // move the shared one.
    const uint32_t position = ArchiveBase + page.writePosition;
    if (LowMemoryMode) {
        uint32_t ignored = 0;
        checkDataFile(pc::dosSeek(dataFile, static_cast<int32_t>(position), pc::SeekFrom::Start, &ignored));
        unscramble(bytes, length);  // the same XOR scrambles
        checkDataFile(pc::dosWrite(dataFile, bytes, length, &ignored));
    } else {
        xmsPosition = position;
        // The XMS copy is held plain, so the line goes in without the XOR.
        storeToXms(bytes, length, xmsPosition);
        xmsPosition += length;
    }
    page.writePosition += length;
    page.byteCount += static_cast<int32_t>(length);
}

void endGeneratedPage(GeneratedPage& page, uint16_t pages) {
    if (!validEntry(page.entry)) return;
    // Until this runs the directory still shows the old size and page count, so readers going by
    // them do not see the new page's length.
    ArchiveDirectory[page.entry].size = page.byteCount;
    ArchiveDirectory[page.entry].pages = pages;
}

} // namespace kt
