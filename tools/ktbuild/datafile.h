// The data file, its directory and the generated files for the reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "ktbuild.h"

namespace ktb {

// The 36 bytes before entry 1: our identification, padded with zeros.
std::vector<uint8_t> dataFileHead();

// The last three characters of a name ("TXT" for "FOMENU.TXT").
std::string extensionOf(const std::string& name);

// GEN/directory.cpp: kt::ArchiveDirectory as C++ for kt11.
std::string directorySource(const std::vector<kt::DirectoryEntry>& entries);
// GEN/directory.tsv: entry, name, offset, size, pages with a header line.
std::string directoryTable(const std::vector<kt::DirectoryEntry>& entries);
// Reads a directory.tsv back; faults go to diagnostics as file:line.
std::vector<kt::DirectoryEntry> parseDirectoryTable(const std::string& text, const std::string& file,
                                                    std::vector<Diagnostic>* diagnostics);

// The plain bytes of every entry of a data file (unscrambled); faults when an
// entry lies outside the file.
std::vector<IssueFile> splitDataFile(const std::vector<uint8_t>& dataFile,
                                     const std::vector<kt::DirectoryEntry>& entries,
                                     const std::string& file, std::vector<Diagnostic>* diagnostics);

} // namespace ktb
