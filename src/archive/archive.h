// Name look-up, upper-casing, windowed reads of archive files and the
// write-back of generated pages, in both storage modes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

// Entry number 1..EntryCount, or 0 when no entry carries the name.
int findEntry(std::string_view name);
// The last three characters of the name.
std::string extensionOf(std::string_view name);
uint8_t upperCaseChar(uint8_t c);
void upperCaseName(std::string& name);

// Reads up to length bytes from position start (0-based) of the entry into
// buffer, from the data file (unscrambled) or from the XMS copy; returns the
// count placed. The next read continues right after them.
uint32_t readArchiveBytes(int entry, int32_t start, uint8_t* buffer, uint32_t length);
uint32_t readNextArchiveBytes(uint8_t* buffer, uint32_t length);
// The same with a 30000-byte window.
uint32_t readWindow(int entry, int32_t start, uint8_t* buffer);
uint32_t readNextWindow(uint8_t* buffer);

// A generated page is written line by line, each line followed by CR LF;
// other files may be read between two lines.
struct GeneratedPage {
    int entry = 0;
    uint32_t writePosition = 0;
    int32_t byteCount = 0;
};
void beginGeneratedPage(GeneratedPage& page, int entry);
void writeGeneratedPage(GeneratedPage& page, std::string_view line);
// Sets the entry's size to the bytes written and its page count.
void endGeneratedPage(GeneratedPage& page, uint16_t pages);

} // namespace kt
