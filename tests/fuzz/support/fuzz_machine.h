// The machine set-up the fuzz targets (and the benchmarks) share: their own
// temporary folder as the current one, and a built issue opened there as
// start-up opens it. No GoogleTest: failures abort.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "ktbuild/ktbuild.h"

namespace fuzz_machine {

// Makes kt11-TAG-XXXXXX in /dev/shm (or the temporary folder) the current
// folder, once per process; the folder.
const std::filesystem::path& enterOwnFolder(const std::string& tag);

// KT#11.DAT in the current folder and the directory installed from it.
void writeIssue(const ktb::BuiltIssue& issue);

// The data file open for reading and writing, and the two buffers taken.
void openDataFile();

// The files assembled, written and opened in low-memory mode with XMS allowed;
// with withXms, copied into XMS as well.
void openIssue(const std::vector<ktb::IssueFile>& files, bool withXms);

} // namespace fuzz_machine
