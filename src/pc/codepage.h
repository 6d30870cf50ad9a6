// The code pages of the PC's text and names, in Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

enum class CodePage : uint8_t {
    Program,  // code page 437 with the nine Hungarian letters of the program's font
    Cp852,    // code page 852 (Latin-2)
};

// Unicode of a byte in a code page; and back (returns false when the code
// page has no such character).
char32_t unicodeOf(uint8_t byte, CodePage codePage);
// Appends c in UTF-8.
void appendUtf8(std::string& out, char32_t c);
bool byteOf(char32_t unicode, CodePage codePage, uint8_t* byte);

} // namespace pc
