// Sources back from a data file and its directory.
#pragma once
#include <string>
#include <vector>
#include "ktbuild.h"

namespace ktb {

// Writes OUT/MANIFEST, OUT/articles/NAME (UTF-8), OUT/pictures/NAME (ready
// PCX), OUT/files/NAME for other kinds, and OUT/music/ with the modules that
// lie beside the data file. Names that cannot be a file of OUT are faults.
std::vector<Diagnostic> unpackIssue(const std::vector<IssueFile>& files, const std::vector<std::string>& modulePaths,
                                    const std::string& out);

// ktbuild unpack, as the command runs it: the exit status.
int unpackCommand(const std::string& dataFile, const std::string& table, const std::string& out);

} // namespace ktb
