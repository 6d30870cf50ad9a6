// Article sources: the UTF-8 view of the program's code page, and back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "ktbuild.h"
#include "pc/codepage.h"

namespace ktb {

// The Unicode character that a code page byte shows in a source.
char32_t characterOfByte(uint8_t byte);
// The byte a source character stands for; false when it has none.
bool byteOfCharacter(char32_t c, uint8_t* byte);

// Decodes UTF-8; false (with the byte offset of the fault) on a malformed sequence.
bool decodeUtf8(const std::string& text, std::u32string* out, size_t* badOffset);
using pc::appendUtf8;

// A name of the manifest or a link (UTF-8 view) in the program's bytes; false
// when a character has no byte.
bool nameFromSource(const std::string& utf8, std::string* name);
std::string nameToSource(const std::string& name);

// Hungarian upper-casing of one byte, as the program does it.
uint8_t upperCaseByte(uint8_t b);

} // namespace ktb
