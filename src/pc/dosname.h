// The rule for a file name of the issue, written once for the builder, the
// archive and the DOS file services: an 8.3 name in the program's code page
// with the characters DOS takes. On the host the name is its UTF-8 text, so
// ÁRVÍZ.TXT on the PC is "ÁRVÍZ.TXT" in the folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// 1..8 name characters, optionally '.' and 1..3 more; a character is any byte
// from 21h up but 7Fh and " * + , . / : ; < = > ? [ \ ] | (the dot only as
// the separator). Lower case is allowed: DOS upper-cases it.
bool isDosName(std::string_view name);

// DOS upper-casing in the program's code page: a..z and the nine Hungarian
// lower-case letters (á é í ó ö ő ú ü ű) to their capitals.
uint8_t dosUpperCase(uint8_t byte);
std::string dosUpperCase(std::string_view name);

// The host's UTF-8 name for a DOS name (each byte as its character in the
// program's code page), and back: false when a character has no byte there or
// the result is no DOS name.
std::string hostNameOf(std::string_view dosName);
bool dosNameOf(std::string_view hostName, std::string* dosName);

} // namespace pc
