// The issue builder as a library: the command (main.cpp) and the tests use it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "common/state.h"

namespace ktb {

// One file of an issue, as the program will see it (plain, unscrambled bytes
// in the program's code page for articles; a PCX file for pictures).
struct IssueFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct Diagnostic {
    std::string file;  // source path, or the entry name
    int line = 0;      // 0 when the fault is not on a line
    std::string message;
};
// "file:line: message", or "file: message" without a line.
std::string formatDiagnostic(const Diagnostic& d);

struct BuiltIssue {
    std::vector<uint8_t> dataFile;             // the 36-byte head, then every file scrambled
    std::vector<kt::DirectoryEntry> entries;   // in directory order (entry 1 first)
};

// Page count of an article (18-line pages of its body, at least 1).
uint16_t countPages(const std::vector<uint8_t>& article);

// Lays the files out back to back from offset 36 and scrambles them. No
// checks: tests use it for fixture issues of any shape.
BuiltIssue assemble(const std::vector<IssueFile>& files);

// Every rule the program trusts; an empty result means the issue is sound.
// fullIssue: also the 370 entries with the fixed names at their places.
std::vector<Diagnostic> checkIssue(const std::vector<IssueFile>& files,
                                   const std::vector<std::string>& moduleNames, bool fullIssue);

// UTF-8 article source (the code page 437 view, U+2229 for 0xEF, LF or CR LF
// line ends) to the program's bytes with CR LF line ends; and back.
std::vector<uint8_t> articleFromSource(const std::string& utf8, const std::string& file,
                                       std::vector<Diagnostic>* diagnostics);
std::string articleToSource(const std::vector<uint8_t>& bytes);

// Fills kt::ArchiveDirectory from built entries (entries past the list are zeroed).
void installDirectory(const BuiltIssue& issue);

} // namespace ktb
