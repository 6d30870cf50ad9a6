// ktbuild text: a file in the program's code page as UTF-8 text that any
// Linux editor shows, accents and box drawing included.
#pragma once
#include <string>

namespace ktb {

// The bytes as UTF-8: CR LF (or a lone CR or LF) becomes one LF, a tab stays,
// every other byte becomes the character the program's screen shows for it.
std::string programTextToUtf8(const std::string& bytes);

// ktbuild text [-o OUT] [--] FILE...: the files, one after the other, to OUT
// or standard output. 0, or 1 with a message when a file cannot be read or
// written, 2 for a malformed command line.
int textCommand(int argc, char** argv);

} // namespace ktb
