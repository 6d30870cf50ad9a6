// Running the built reader (build/kt11) on a copy of the built issue, the
// way the end-to-end tests do: headless, on the virtual clock, without sound,
// drive C in the work folder, stdout and stderr caught in files there.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace reader_run {

namespace fs = std::filesystem;

fs::path binaryPath();  // build/kt11
fs::path issuePath();   // build/issue

// Whether build/kt11 and the built issue's data file are there.
bool readerBuilt();

// A fresh temporary folder kt11-TAG-XXXXXX with run/ (the reader's current
// folder) and c/ (drive C) in it; empty when it could not be made.
fs::path makeWorkFolder(const std::string& tag);

// The built issue into work/run; without the data file when asked.
void copyIssue(const fs::path& work, bool withDataFile = true);

struct Result {
    bool exited = false;  // ended by exit, not by a signal
    int status = -1;      // the exit status; -1 when it did not exit
};

// build/kt11 ARGUMENTS in work/run with SCRIPT as its input, each of ENV set
// after the fixed variables; stdout to work/out.txt, stderr to work/err.txt
// or, with stderrToOut, into out.txt as well.
Result runReader(const fs::path& work, const fs::path& script, const std::string& arguments = "",
                 const std::vector<std::pair<std::string, std::string>>& env = {}, bool stderrToOut = false);

std::string readText(const fs::path& path);

// One entry of build/directory.tsv, the builder's table of the data file.
struct DirectoryRow {
    std::string name;
    uint64_t offset = 0, size = 0;
};

// The table's entries in order; its heading is left out.
std::vector<DirectoryRow> readDirectoryTable();

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A screenshot, RGB by rows.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// A PNG the reader's "shot" wrote; false when it cannot be read.
bool readShot(const fs::path& path, Shot* shot);

} // namespace reader_run
