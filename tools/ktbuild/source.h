// An issue's source folder: the manifest, articles, pictures and music.
#pragma once
#include <string>
#include <vector>
#include "checks.h"
#include "ktbuild.h"

namespace ktb {

struct LoadedIssue {
    std::vector<IssueFile> files;        // in manifest order, in the program's form
    IssueSources sources;                // manifest lines and source paths for messages
    std::vector<std::string> modules;    // module file names, as they lie in music/
    std::vector<std::string> modulePaths;
};

// Reads SOURCES: MANIFEST, articles/NAME, pictures/NAME.png or pictures/NAME,
// files/NAME for any other kind, music/*.MOD and *.S3M. Pictures given as PNG
// are made into PCX for their role. Faults go to diagnostics.
LoadedIssue loadIssue(const std::string& folder, std::vector<Diagnostic>* diagnostics);

// The summary the command prints after a build or a check.
std::string issueSummary(const std::vector<IssueFile>& files, const std::vector<kt::DirectoryEntry>& entries);

// Reads a whole file; false when it cannot be read.
bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
// Writes a whole file through a temporary beside it; false on failure.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// ktbuild build / check, as the command runs them: the exit status.
int buildCommand(const std::string& sources, const std::string& out, const std::string& gen);
int checkCommand(const std::string& sources);

} // namespace ktb
