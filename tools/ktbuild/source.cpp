/*
 * Loads an issue from its source folder, checks it and writes the data file, the directory files
 * and the modules. The manifest fixes the order of the entries; each is read by its extension, and
 * PNG pictures wait until every article has been read, because the links decide their roles.
 * Faults gather in one list, and a single one stops the commands before anything is assembled.
 * Only an issue without faults gets editor warnings, which do not affect the exit code. Outputs
 * are prepared in memory, written beside their places and then renamed.
 */
#include "source.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "articles.h"
#include "datafile.h"
#include "editor.h"
#include "pcx.h"
#include "pc/dosname.h"
#include "pc/soundkit/modules.h"

namespace fs = std::filesystem;

namespace ktb {

// Climbs from the file through its parent folders and stops at the top, which is not tested
// itself. For base issue/ and path issue/articles/A.TXT it looks at the file and at
// issue/articles. A path that does not exist counts as no link.
static bool isSymlinkBelow(const std::string& base, const std::string& path) {
    std::error_code ec;
    fs::path p = path;
    fs::path top = fs::path(base).lexically_normal();
    if (!top.has_filename()) top = top.parent_path();  // "issue/" is "issue"
    // The file and each folder between it and the sources' top.
    while (!p.empty() && p.lexically_normal() != top && p != p.parent_path()) {
        if (fs::is_symlink(fs::symlink_status(p, ec))) return true;
        p = p.parent_path();
    }
    return false;
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    std::error_code ec;
    // On some systems a directory can be opened as a stream, so the kind is tested first. An empty
    // file is a success with no bytes.
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes to a temporary name in the same folder and renames it, so the target is replaced only by
// a complete file. A failure removes the temporary one and leaves the target as it was.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        // Tested after the flush, since a full disk may only show once the buffered bytes go out.
        // The block then closes the stream before the rename.
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) std::remove(temporary.c_str());
    return !ec;
}

namespace {

std::string upper(const std::string& s) {
    std::string out;
    for (char c : s) out += char(upperCaseByte(uint8_t(c)));
    return out;
}

// A picture read from PNG whose PCX bytes may depend on other pictures. An indexed one has picture
// filled from the start; for the others, rgb is filled and makePictures works out picture.
struct PendingPicture {
    size_t index;  // into files
    std::string path;
    bool indexed = false;
    Picture picture;
    RgbImage rgb;
};

// Both ends belong to the range: 1 to 99 gives 99 entries.
std::vector<int> range(int lo, int hi) {
    std::vector<int> v;
    for (int e = lo; e <= hi; ++e) v.push_back(e);
    return v;
}

// Turns the pictures given as PNG into PCX files for their roles.
void makePictures(std::vector<PendingPicture>& pending, LoadedIssue& issue,
                  const std::set<std::string>& inlineNames, std::vector<Diagnostic>* diagnostics) {
    auto roleOf = [&](const PendingPicture& p) { return pictureRole(issue.files[p.index].name, inlineNames); };
    // The backdrop's palette and the inline pictures' shared one, wherever they come from.
    bool haveBackdrop = false, haveInline = false;
    Palette backdrop{}, shared{};
    for (const IssueFile& f : issue.files) {
        // Entries still without bytes are the RGB pictures, or ones that gave a fault; neither has
        // a palette to offer yet.
        if (extensionOf(f.name) != "PCX" || f.bytes.empty()) continue;
        Picture p;
        std::string why;
        if (!decodePcx(f.bytes, &p, &why)) continue;
        PictureRole role = pictureRole(f.name, inlineNames);
        if (role == PictureRole::Backdrop) { backdrop = p.palette; haveBackdrop = true; }
        // The first inline picture in directory order sets the shared palette, and later ones do
        // not replace it.
        if (role == PictureRole::Inline && !haveInline) { shared = p.palette; haveInline = true; }
    }
    for (PendingPicture& p : pending) {
        if (!p.indexed) continue;
        PictureRole role = roleOf(p);
        if (role == PictureRole::Backdrop && !haveBackdrop) { backdrop = p.picture.palette; haveBackdrop = true; }
        if (role == PictureRole::Inline && !haveInline) { shared = p.picture.palette; haveInline = true; }
    }
    // The RGB backdrop first, so that what is drawn on it can take its colours.
    for (PendingPicture& p : pending) {
        if (p.indexed || roleOf(p) != PictureRole::Backdrop) continue;
        p.picture.palette.fill(0);  // entry 0 stays black
        // Entry 0 may be used but not changed, and the colours go to 1 to 99. The entries from 100
        // up stay black and no pixel refers to them.
        p.picture.pixels = quantize({&p.rgb}, range(1, 99), {0}, &p.picture.palette)[0];
        backdrop = p.picture.palette;
        haveBackdrop = true;
    }
    std::vector<PendingPicture*> inlineRgb;
    for (PendingPicture& p : pending) {
        if (p.indexed) continue;
        PictureRole role = roleOf(p);
        // Quantizing takes its size from rgb, but encodePcx takes it from picture, so the size has
        // to be carried over for every role.
        p.picture.width = p.rgb.width;
        p.picture.height = p.rgb.height;
        switch (role) {
        case PictureRole::Backdrop:
            break;
        case PictureRole::OnBackdrop:
            if (!haveBackdrop) {
                // The pixels stay empty after this fault, which keeps the picture out of the
                // encoding at the end.
                diagnostics->push_back({p.path, 0, "needs the colours of MENUKEP.PCX, which has none"});
                break;
            }
            p.picture.palette = backdrop;
            // Only chooses among the backdrop's entries 0 to 99 and adds no colour of its own.
            p.picture.pixels = mapToPalette(p.rgb, backdrop, range(0, 99));
            break;
        case PictureRole::Inline:
            inlineRgb.push_back(&p);
            break;
        case PictureRole::Intro: {
            // The most frequent colour becomes entry 0, the background the
            // particles fly over; 254 is the particles' own colour.
            std::map<uint32_t, size_t> counts;
            for (size_t i = 0; i + 2 < p.rgb.rgb.size(); i += 3)
                ++counts[uint32_t(p.rgb.rgb[i]) << 16 | uint32_t(p.rgb.rgb[i + 1]) << 8 | p.rgb.rgb[i + 2]];
            uint32_t background = 0;
            size_t most = 0;
            // The map runs in rising colour order and only a larger count replaces the choice, so
            // a tie goes to the lower colour value.
            for (auto [rgb, n] : counts)
                if (n > most) { most = n; background = rgb; }
            p.picture.palette.fill(0);
            p.picture.palette[0] = uint8_t(background >> 16);
            p.picture.palette[1] = uint8_t(background >> 8);
            p.picture.palette[2] = uint8_t(background);
            // Set to white by hand. As 254 is neither a slot nor an extra entry, no pixel of the
            // image is mapped to it.
            p.picture.palette[254 * 3] = p.picture.palette[254 * 3 + 1] = p.picture.palette[254 * 3 + 2] = 255;
            std::vector<int> slots = range(1, 253);
            slots.push_back(255);
            p.picture.pixels = quantize({&p.rgb}, slots, {0}, &p.picture.palette)[0];
            break;
        }
        case PictureRole::Alone:
            p.picture.palette.fill(0);
            p.picture.pixels = quantize({&p.rgb}, range(0, 255), {}, &p.picture.palette)[0];
            break;
        }
    }
    if (!inlineRgb.empty()) {
        std::vector<const RgbImage*> images;
        for (PendingPicture* p : inlineRgb) images.push_back(&p->rgb);
        std::vector<std::vector<uint8_t>> mapped;
        // A palette already in use is fixed, so new pictures take its nearest colours. Otherwise
        // all RGB pictures are quantized together and share entries 110 to 255.
        if (haveInline) {
            for (const RgbImage* image : images) mapped.push_back(mapToPalette(*image, shared, range(110, 255)));
        } else {
            shared.fill(0);
            mapped = quantize(images, range(110, 255), {}, &shared);
        }
        for (size_t k = 0; k < inlineRgb.size(); ++k) {
            inlineRgb[k]->picture.palette = shared;
            inlineRgb[k]->picture.pixels = std::move(mapped[k]);
        }
    }
    for (PendingPicture& p : pending)
        if (!p.picture.pixels.empty()) issue.files[p.index].bytes = encodePcx(p.picture);
}

bool isModuleName(const std::string& name) {
    std::string ext = upper(extensionOf(name));
    // The dot must be fourth from the end with something before it, so .MOD alone is no module
    // name.
    return name.size() > 4 && name[name.size() - 4] == '.' && (ext == "MOD" || ext == "S3M");
}

} // namespace

LoadedIssue loadIssue(const std::string& folder, std::vector<Diagnostic>* diagnostics) {
    LoadedIssue issue;
    // An empty folder stays empty and means the current one; adding a slash would make it the
    // root.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    issue.sources.manifest = base + "MANIFEST";
    // A link would take a file from outside the sources, which the issue then
    // depends on unseen; the sources hold their own files.
    auto linked = [&](const std::string& path) {
        if (!isSymlinkBelow(base, path)) return false;
        diagnostics->push_back({path, 0, "is a symbolic link; an issue's sources must be files of their own"});
        return true;
    };
    if (linked(issue.sources.manifest)) return issue;
    std::vector<uint8_t> manifestBytes;
    if (!readFileBytes(issue.sources.manifest, &manifestBytes)) {
        diagnostics->push_back({issue.sources.manifest, 0, "cannot read the manifest"});
        return issue;
    }
    std::string manifestText(manifestBytes.begin(), manifestBytes.end());
    // Without this the mark would become part of the first name.
    if (manifestText.compare(0, 3, "\xEF\xBB\xBF") == 0) manifestText.erase(0, 3);  // a byte-order mark
    std::istringstream in(manifestText);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the faults point at the right line of the
        // manifest.
        ++number;
        // '#' starts a comment at the start of a line or after a blank, so a
        // name such as KT#11.TXT can still be listed.
        for (size_t k = 0; k < line.size(); ++k)
            if (line[k] == '#' && (k == 0 || line[k - 1] == ' ' || line[k - 1] == '\t')) {
                line.resize(k);
                break;
            }
        // The CR is stripped along with the blanks, so manifests with CR LF line ends work.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        size_t last = line.find_last_not_of(" \t\r");
        std::string text = line.substr(first, last - first + 1);
        std::string name;
        if (!nameFromSource(text, &name)) {
            diagnostics->push_back({issue.sources.manifest, number, "name '" + text + "' has a character with no byte in the code page"});
            continue;
        }
        // These four lists run in parallel: index k is the same entry in each, so every name must
        // add to all of them.
        issue.files.push_back({name, {}});
        issue.sources.lines.push_back(number);
        issue.sources.paths.push_back("");
        issue.sources.unread.push_back(false);
    }

    std::vector<PendingPicture> pending;
    for (size_t k = 0; k < issue.files.size(); ++k) {
        const size_t before = diagnostics->size();
        struct Mark {  // a source that gave a fault is not checked again
            LoadedIssue& issue;
            std::vector<Diagnostic>* diagnostics;
            size_t before, k;
            // Runs at each continue as well as at the end of the turn, so no way out of the loop
            // body can forget the mark.
            ~Mark() {
                if (diagnostics->size() > before) issue.sources.unread[k] = true;
            }
        } mark{issue, diagnostics, before, k};
        IssueFile& f = issue.files[k];
        const std::string shownName = nameToSource(f.name);
        // Such a name would lead out of its folder once joined to a path. The entry keeps its
        // place, without bytes or a source path.
        if (shownName.find('/') != std::string::npos || shownName == "." || shownName == "..") continue;  // a name fault
        const std::string ext = extensionOf(f.name);
        if (ext == "TXT") {
            std::string path = base + "articles/" + shownName;
            issue.sources.paths[k] = path;
            std::vector<uint8_t> text;
            if (linked(path)) continue;
            if (!readFileBytes(path, &text)) {
                diagnostics->push_back({path, 0, "missing: the manifest lists " + shownName + " (line " +
                                                     std::to_string(issue.sources.lines[k]) + ")"});
                continue;
            }
            f.bytes = articleFromSource(std::string(text.begin(), text.end()), path, diagnostics);
        } else if (ext == "PCX") {
            // NAME.png may also drop the .PCX: MENUKEP.PCX.png or MENUKEP.png.
            std::string png = base + "pictures/" + shownName + ".png";
            std::string ready = base + "pictures/" + shownName;
            std::error_code ec;
            const std::string shortPng = base + "pictures/" + shownName.substr(0, shownName.size() - 4) + ".png";
            // The short name counts only when the long one is absent: MENUKEP.PCX.png wins over
            // MENUKEP.png.
            if (!fs::is_regular_file(png, ec) && fs::is_regular_file(shortPng, ec)) png = shortPng;
            bool havePng = fs::is_regular_file(png, ec), haveReady = fs::is_regular_file(ready, ec);
            if (havePng && haveReady) {
                diagnostics->push_back({png, 0, "both " + png + " and " + ready + " exist; keep one"});
                continue;
            }
            // Comes before the missing test, so a link that leads nowhere is reported as a link
            // and not as a missing file.
            if (linked(haveReady ? ready : png)) continue;
            if (haveReady) {
                issue.sources.paths[k] = ready;
                if (!readFileBytes(ready, &f.bytes)) diagnostics->push_back({ready, 0, "cannot read"});
                continue;
            }
            if (!havePng) {
                diagnostics->push_back({png, 0, "missing: the manifest lists " + shownName + " (line " +
                                                    std::to_string(issue.sources.lines[k]) + ")"});
                continue;
            }
            issue.sources.paths[k] = png;
            PendingPicture p;
            p.index = k;
            p.path = png;
            std::string why;
            if (!readPng(png, &p.indexed, &p.picture, &p.rgb, &why)) {
                diagnostics->push_back({png, 0, why});
                continue;
            }
            // An indexed picture keeps its own palette and is encoded at once, which also lets
            // makePictures find that palette among the files.
            if (p.indexed) f.bytes = encodePcx(p.picture);
            pending.push_back(std::move(p));
        } else {
            std::string path = base + "files/" + shownName;
            issue.sources.paths[k] = path;
            if (linked(path)) continue;
            if (!readFileBytes(path, &f.bytes))
                diagnostics->push_back({path, 0, "missing: the manifest lists " + shownName + " (line " +
                                                     std::to_string(issue.sources.lines[k]) + ")"});
        }
    }

    // Gathered only after the loop, because the manifest may list a picture ahead of the article
    // that shows it.
    std::set<std::string> inlineNames;
    for (const IssueFile& f : issue.files)
        if (extensionOf(f.name) == "TXT")
            for (const std::string& p : pictureReferences(f.bytes)) inlineNames.insert(p);
    makePictures(pending, issue, inlineNames, diagnostics);

    std::error_code ec;
    const std::string music = base + "music";
    if (fs::is_directory(music, ec)) {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(music, ec))
            if (e.is_regular_file() && isModuleName(e.path().filename().string()))
                names.push_back(e.path().filename().string());
        // The order in which a folder is listed is not fixed; sorting gives the same module order,
        // and the same faults, on every machine.
        std::sort(names.begin(), names.end());
        std::set<std::string> seen;
        for (const std::string& n : names) {
            const std::string path = music + "/" + n;
            std::string program;
            if (!nameFromSource(n, &program) || !pc::isDosName(program)) {
                diagnostics->push_back({path, 0, "a module needs an 8.3 name the reader can open"});
                continue;
            }
            // Two names that differ only in case would be one file to DOS. The first in sorted
            // order is kept.
            if (!seen.insert(upper(program)).second) {
                diagnostics->push_back({path, 0, "another module has the same name in upper case"});
                continue;
            }
            if (linked(path)) continue;
            // Loaded as the sound kit loads it: what passes here, the reader plays.
            std::vector<uint8_t> bytes;
            std::string why;
            if (!readFileBytes(path, &bytes)) {
                diagnostics->push_back({path, 0, "cannot read"});
                continue;
            }
            if (!pc::soundkit::modulePlayable(bytes.data(), bytes.size(), &why)) {
                diagnostics->push_back({path, 0, why});
                continue;
            }
            // The name and the path are added together, since buildCommand pairs them by index.
            issue.modules.push_back(program);
            issue.modulePaths.push_back(path);
        }
    }
    return issue;
}

std::string issueSummary(const std::vector<IssueFile>& files, const std::vector<kt::DirectoryEntry>& entries) {
    size_t texts = 0, pictures = 0, longest = 0, total = 0;
    uint64_t kb = 0;
    std::string longestName;
    for (const IssueFile& f : files) {
        std::string ext = extensionOf(f.name);
        if (ext == "TXT") {
            ++texts;
            // The test for an empty name lets an issue whose articles are all empty still name
            // one.
            if (f.bytes.size() > longest || longestName.empty()) {
                longest = f.bytes.size();
                longestName = f.name;
            }
        } else if (ext == "PCX") {
            ++pictures;
        }
        total += f.bytes.size();
    }
    // Each size is cut to whole kilobytes before adding: three entries of 1500 bytes give 1 + 1 +
    // 1 = 3, not the 4 of their sum.
    for (const kt::DirectoryEntry& e : entries) kb += uint64_t(e.size) / 1024;
    std::ostringstream out;
    out << "ktbuild: " << files.size() << " entries (" << texts << " texts, " << pictures << " pictures), "
        << total << " bytes of files";
    if (!longestName.empty()) out << "; longest article " << nameToSource(longestName) << " (" << longest << " bytes)";
    out << "; archiveSizeKb " << kb;
    return out.str();
}

namespace {

void printFaults(const std::vector<Diagnostic>& faults) {
    for (const Diagnostic& d : faults) std::fprintf(stderr, "%s\n", formatDiagnostic(d).c_str());
    if (!faults.empty()) std::fprintf(stderr, "ktbuild: %zu fault(s)\n", faults.size());
}

std::vector<Diagnostic> loadAndCheck(const std::string& sources, LoadedIssue* issue) {
    std::vector<Diagnostic> faults;
    *issue = loadIssue(sources, &faults);
    // When the manifest cannot be read, that fault stands alone; checking an empty list would bury
    // it under faults that follow from it. A readable manifest without entries is still checked.
    if (faults.empty() || !issue->files.empty()) {
        std::vector<Diagnostic> more = checkIssueListed(issue->files, issue->modules, true, issue->sources);
        faults.insert(faults.end(), more.begin(), more.end());
        bool firstModule = false;
        for (const std::string& m : issue->modules)
            if (upper(m) == "KT#11_01.MOD") firstModule = true;
        if (!firstModule)
            faults.push_back({(sources.empty() || sources.back() == '/' ? sources : sources + "/") + "music", 0,
                              "no KT#11_01.MOD, the module the reader plays first"});
    }
    return faults;
}

} // namespace

// Returns 1 for any fault and 0 otherwise, with or without warnings. Since assemble checks
// nothing, it is called only after the faults are ruled out, here just for the sizes in the
// summary.
int checkCommand(const std::string& sources) {
    LoadedIssue issue;
    std::vector<Diagnostic> faults = loadAndCheck(sources, &issue);
    printFaults(faults);
    if (!faults.empty()) return 1;
    printWarnings(editorWarnings(issue.files, issue.sources));
    std::printf("%s\n", issueSummary(issue.files, assemble(issue.files).entries).c_str());
    return 0;
}

int buildCommand(const std::string& sources, const std::string& out, const std::string& gen) {
    LoadedIssue issue;
    std::vector<Diagnostic> faults = loadAndCheck(sources, &issue);
    printFaults(faults);
    if (!faults.empty()) return 1;
    printWarnings(editorWarnings(issue.files, issue.sources));
    BuiltIssue built = assemble(issue.files);
    std::error_code ec;
    // An error here is not reported by itself; it shows when the first file in that folder cannot
    // be written.
    fs::create_directories(out, ec);
    fs::create_directories(gen, ec);
    // Every output is made complete beside its place first; only then do they
    // replace the old ones, so a build that fails leaves the last one whole.
    struct Output {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<Output> outputs;
    const std::string dataPath = out + "/KT#11.DAT";
    // The data is moved out of built, so its size is taken from the output afterwards. The entries
    // stay in built and are still needed for the directory files and the summary.
    outputs.push_back({dataPath, std::move(built.dataFile)});
    const size_t dataBytes = outputs.back().bytes.size();
    for (size_t k = 0; k < issue.modules.size(); ++k) {
        Output module{out + "/" + nameToSource(issue.modules[k]), {}};
        // Loading kept only the names and paths of the modules, so their bytes are read again
        // before anything is written.
        if (!readFileBytes(issue.modulePaths[k], &module.bytes)) {
            std::fprintf(stderr, "%s: cannot read\n", issue.modulePaths[k].c_str());
            return 1;
        }
        outputs.push_back(std::move(module));
    }
    const std::string source = directorySource(built.entries), table = directoryTable(built.entries);
    outputs.push_back({gen + "/directory.cpp", {source.begin(), source.end()}});
    outputs.push_back({gen + "/directory.tsv", {table.begin(), table.end()}});
    const std::string Pending = ".ktbuild-new";
    auto removePending = [&](size_t count) {
        // Removing a name that does not exist does no harm, so the count may include files that
        // were never finished.
        for (size_t k = 0; k < count; ++k) std::remove((outputs[k].path + Pending).c_str());
    };
    for (size_t k = 0; k < outputs.size(); ++k) {
        // writeFileBytes adds its own .tmp, so the bytes pass through two names before they reach
        // the final one.
        if (!writeFileBytes(outputs[k].path + Pending, outputs[k].bytes)) {
            std::fprintf(stderr, "%s: cannot write; nothing of this build is kept\n", outputs[k].path.c_str());
            removePending(k + 1);
            return 1;
        }
    }
    // Starts only when every output is complete on disk. Each pending file lies in the folder of
    // its target, so the rename needs no copying.
    for (const Output& o : outputs) {
        fs::rename(o.path + Pending, o.path, ec);
        if (ec) {
            std::fprintf(stderr, "%s: cannot replace: %s\n", o.path.c_str(), ec.message().c_str());
            removePending(outputs.size());
            return 1;
        }
    }
    std::printf("%s\n", issueSummary(issue.files, built.entries).c_str());
    std::printf("ktbuild: wrote %s (%zu bytes), %zu module(s), %s/directory.cpp and directory.tsv\n", dataPath.c_str(),
                dataBytes, issue.modules.size(), gen.c_str());
    return 0;
}

} // namespace ktb
