/*
 * Writes the entries of a data file back out as a source folder. unpackCommand reads the data file
 * and its directory table, splits the data by the parsed entries, gathers the modules beside the
 * data file and hands all of it to unpackIssue. Up to that call a stage runs only while the shared
 * fault list is empty. Within unpackIssue a fault is noted and the remaining files are still
 * written.
 */
#include "unpack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "articles.h"
#include "datafile.h"
#include "source.h"

namespace fs = std::filesystem;

namespace ktb {

namespace {

// A name is written as one file inside OUT, never anywhere else.
bool safeFileName(const std::string& name) {
    // The limit counts the dot: ABCDEFGH.TXT has 12 characters and passes, one more is refused.
    if (name.empty() || name.size() > 12 || name == "." || name == "..") return false;
    // The cast below matters where char is signed: a byte such as 0x82 would be negative and be
    // refused as a control character.
    for (char c : name)
        if (c == '/' || c == '\\' || uint8_t(c) < 0x20) return false;
    return true;
}

} // namespace

std::vector<Diagnostic> unpackIssue(const std::vector<IssueFile>& files, const std::vector<std::string>& modulePaths,
                                    const std::string& out) {
    std::vector<Diagnostic> faults;
    std::error_code ec;
    for (const char* sub : {"articles", "pictures", "music"}) fs::create_directories(out + "/" + sub, ec);
    std::string manifest = "# The files of the data file in directory order (entry 1 first)\n";
    for (const IssueFile& f : files) {
        // Tests the name as stored in the entry, before nameToSource changes it. A refused entry
        // gets neither a file nor a manifest line.
        if (!safeFileName(f.name)) {
            faults.push_back({f.name, 0, "not a name that can be unpacked"});
            continue;
        }
        const std::string name = nameToSource(f.name);
        manifest += name + "\n";
        const std::string ext = extensionOf(f.name);
        std::string path;
        std::vector<uint8_t> bytes;
        if (ext == "TXT") {
            path = out + "/articles/" + name;
            std::string text = articleToSource(f.bytes);
            bytes.assign(text.begin(), text.end());
        } else {
            if (ext == "PCX") {
                path = out + "/pictures/" + name;
            } else {
                // Made only when an entry of another kind turns up; repeating the call on an
                // existing folder does no harm.
                fs::create_directories(out + "/files", ec);
                path = out + "/files/" + name;
            }
            bytes = f.bytes;
        }
        if (!writeFileBytes(path, bytes)) faults.push_back({path, 0, "cannot write"});
    }
    if (!writeFileBytes(out + "/MANIFEST", {manifest.begin(), manifest.end()}))
        faults.push_back({out + "/MANIFEST", 0, "cannot write"});
    for (const std::string& m : modulePaths) {
        std::vector<uint8_t> bytes;
        const std::string target = out + "/music/" + fs::path(m).filename().string();
        // The order of the two calls matters: a module that cannot be read never reaches the
        // write, so no empty target appears.
        if (!readFileBytes(m, &bytes) || !writeFileBytes(target, bytes)) faults.push_back({target, 0, "cannot copy"});
    }
    return faults;
}

int unpackCommand(const std::string& dataFile, const std::string& table, const std::string& out) {
    std::vector<Diagnostic> faults;
    std::vector<uint8_t> data, tableBytes;
    if (!readFileBytes(dataFile, &data)) faults.push_back({dataFile, 0, "cannot read"});
    // Tried even if the data file failed, so one run reports both.
    if (!readFileBytes(table, &tableBytes)) faults.push_back({table, 0, "cannot read"});
    std::vector<IssueFile> files;
    if (faults.empty()) {
        std::vector<kt::DirectoryEntry> entries =
            parseDirectoryTable(std::string(tableBytes.begin(), tableBytes.end()), table, &faults);
        if (faults.empty()) files = splitDataFile(data, entries, dataFile, &faults);
    }
    if (faults.empty()) {
        std::vector<std::string> modules;
        std::error_code ec;
        fs::path folder = fs::path(dataFile).parent_path();
        // A bare file name has an empty parent path, which cannot be listed; "." stands for the
        // current folder.
        if (folder.empty()) folder = ".";
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            // The name must be longer than the extension: "a.mod" gives ".mod", while a file
            // called just ".mod" gives nothing and is passed over.
            std::string n = e.path().filename().string(), ext = n.size() > 4 ? n.substr(n.size() - 4) : "";
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            if (e.is_regular_file() && (ext == ".MOD" || ext == ".S3M")) modules.push_back(e.path().string());
        }
        // Directory iteration has no fixed order; sorting makes the copies and their fault
        // messages come in the same order each run.
        std::sort(modules.begin(), modules.end());
        faults = unpackIssue(files, modules, out);
        if (faults.empty())
            std::printf("ktbuild: unpacked %zu entries and %zu module(s) into %s\n", files.size(), modules.size(),
                        out.c_str());
    }
    for (const Diagnostic& d : faults) std::fprintf(stderr, "%s\n", formatDiagnostic(d).c_str());
    return faults.empty() ? 0 : 1;
}

} // namespace ktb
