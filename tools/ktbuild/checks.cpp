/*
 * Checks an issue's files and gathers the faults in a list instead of stopping at the first.
 * checkIssueListed runs the stages in order: names, fixed places for a full issue, archive size,
 * articles, pictures. The order matters, since articles are checked against the collected entry
 * and module names, and the picture names found in articles decide which palette rules a picture
 * must meet. One scanner, scanArticle, serves both the article faults and the list of picture
 * names. Faults point at a manifest line or a source path where the caller supplies them.
 */
#include "checks.h"

#include <cstring>
#include <map>

#include "articles.h"
#include "datafile.h"
#include "pcx.h"
#include "pc/dosname.h"

namespace ktb {

namespace {

std::string shown(const std::string& name) { return "'" + nameToSource(name) + "'"; }

// Upper-cases by the program's own byte rule and cuts to 12 bytes. The length is tested before the
// cut: a 13-byte name sets *tooLong and comes back with 12. tooLong may be null.
std::string upperCut(const std::string& text, bool* tooLong) {
    std::string out;
    for (char c : text) out += char(upperCaseByte(uint8_t(c)));
    if (tooLong) *tooLong = out.size() > 12;
    if (out.size() > 12) out.resize(12);
    return out;
}

// Four letters, one digit and six more characters make the 11 tested first, so the indexing and
// compares below stay inside the name.
bool isButtonName(const std::string& name) {
    return name.size() == 11 && name.compare(0, 4, "GOMB") == 0 && name[4] >= '1' && name[4] <= '8' &&
           (name.compare(5, 6, "BE.PCX") == 0 || name.compare(5, 6, "KI.PCX") == 0);
}

// What the reading rules see of one article, for the checks and for the
// list of picture references.
struct ArticleScan {
    // The pointers choose what a scan does: without faults it reports nothing, without pictures it
    // collects nothing, and without entries it skips the look-up of names. modules must be set
    // whenever entries is, because the link check reads it without a test of its own.
    const IssueFile* file = nullptr;
    std::string where;
    const std::set<std::string>* entries = nullptr;
    const std::set<std::string>* modules = nullptr;
    std::vector<Diagnostic>* faults = nullptr;
    std::vector<std::string>* pictures = nullptr;

    void fault(int line, const std::string& message) const {
        if (faults) faults->push_back({where, line, message});
    }
};

// Goes over the bytes twice: first for line ends alone, then for the title and the markup, with
// counts kept for each line and page.
void scanArticle(const ArticleScan& scan) {
    const std::vector<uint8_t>& a = scan.file->bytes;
    const size_t n = a.size();

    // Line ends: CR always with LF, LF never alone.
    int line = 1;
    // The line number rises at complete CR LF pairs only, so a stray CR or LF is reported on the
    // line that it interrupts.
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == 0x0D) {
            if (i + 1 >= n || a[i + 1] != 0x0A) {
                scan.fault(line, "a CR not followed by LF");
            } else {
                ++i;
                ++line;
            }
        } else if (a[i] == 0x0A) {
            scan.fault(line, "an LF without a CR before it");
        }
    }

    // The title runs to the first CR, so i is also its length when the loop ends.
    size_t i = 0;
    while (i < n && a[i] != 0x0D) ++i;
    if (i >= n) {
        scan.fault(1, "the title line has no CR LF end");
        return;
    }
    if (i > 255) scan.fault(1, "the title has " + std::to_string(i) + " characters, at most 255 are kept");
    i += 2;

    int fileLine = 2, pageLine = 1, cells = 0, links = 0, pictures = 0;
    bool linkOpen = false;
    int linkLine = 0;
    auto endLine = [&] {
        if (cells > 80) scan.fault(fileLine, "the line has " + std::to_string(cells) + " cells, at most 80");
        cells = 0;
    };
    // Links and pictures are counted per page, and a link may not run over a page end. Clearing
    // linkOpen keeps one unclosed link from being reported again on later pages.
    auto endPage = [&] {
        if (linkOpen) scan.fault(linkLine, "a link opened here is not closed on its page");
        linkOpen = false;
        links = pictures = 0;
    };
    // Collects a name up to the closing byte; false when the line or the
    // article ends first.
    auto collect = [&](uint8_t close, bool stopAtColon, std::string* text) {
        // Leaves i on the closing byte or the colon, which the caller steps over. It stops before
        // a CR so that the main loop still counts that line end. A colon in first place is taken
        // as part of the name, since the text is still empty there.
        text->clear();
        while (i < n && a[i] != close && a[i] != 0x0D) {
            if (stopAtColon && a[i] == ':' && !text->empty()) return true;
            *text += char(a[i]);
            ++i;
        }
        return i < n && a[i] == close;
    };
    while (i < n) {
        uint8_t b = a[i];
        if (b == 0x0D) {
            endLine();
            i += 2;
            ++fileLine;
            // A page holds 18 lines: the line end that would make pageLine 19 starts the next
            // page.
            if (++pageLine > 18) {
                pageLine = 1;
                endPage();
            }
            continue;
        }
        // This byte is passed over without taking a cell, so it does not count towards the 80 of a
        // line.
        if (b == 0x1A) {
            ++i;
            continue;
        }
        if (b != 0xEF) {
            ++cells;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            scan.fault(fileLine, "a markup escape (\xE2\x88\xA9) at the end of the article");
            break;
        }
        uint8_t c = a[i + 1];
        if (c == 0xEF) {
            if (!linkOpen) scan.fault(fileLine, "a link end (\xE2\x88\xA9\xE2\x88\xA9) without an open link");
            linkOpen = false;
            i += 2;
        } else if (c >= '0' && c <= '5') {
            // Both bytes are markup and take no cell: a line with 80 visible characters and
            // several of these codes still passes.
            i += 2;
        } else if (c == '"') {
            i += 2;
            std::string name;
            if (!collect('"', false, &name)) {
                scan.fault(fileLine, "a picture name without its closing quote");
                continue;
            }
            ++i;
            bool tooLong = false;
            std::string target = upperCut(name, &tooLong);
            // The name is recorded as cut, even when it is too long or unknown, so the list does
            // not depend on which faults are found.
            if (scan.pictures) scan.pictures->push_back(target);
            // Testing for exactly 21 gives one fault per page, however many pictures follow; the
            // link count below does the same at 151.
            if (++pictures == 21) scan.fault(fileLine, "more than 20 pictures on one page");
            if (tooLong)
                scan.fault(fileLine, "picture name " + shown(name) + " is longer than 12 characters");
            else if (scan.entries && (!scan.entries->count(target) || extensionOf(target) != "PCX"))
                scan.fault(fileLine, "picture " + shown(target) + " is not a .PCX entry of the issue");
        } else if (c == '\'') {
            if (linkOpen) scan.fault(fileLine, "a link opened inside the link of line " + std::to_string(linkLine));
            i += 2;
            std::string name, page;
            bool closed = collect('\'', true, &name);
            // A head may carry a page after a colon: for 'HELP.TXT:3' the first collect stops at
            // the colon with HELP.TXT, and the second reads 3 up to the apostrophe. The page text
            // is collected just to find that apostrophe.
            if (closed && i < n && a[i] == ':') {
                ++i;
                closed = collect('\'', false, &page);
            }
            if (!closed) {
                scan.fault(fileLine, "a link head without its closing apostrophe");
                continue;
            }
            ++i;
            // With a link opened inside another, the line of the outer one is kept, so that a
            // missing end is reported where the first link began.
            if (!linkOpen) linkLine = fileLine;
            linkOpen = true;
            if (++links == 151) scan.fault(fileLine, "more than 150 links on one page");
            bool tooLong = false;
            std::string target = upperCut(name, &tooLong);
            if (tooLong) {
                scan.fault(fileLine, "link target " + shown(name) + " is longer than 12 characters");
            } else if (scan.entries && !scan.entries->count(target) && !scan.modules->count(target) &&
                       target != "_EXIT" && target != "_OPTIONS") {
                scan.fault(fileLine, "link target " + shown(target) +
                                         " is not an entry, a module of the issue or a command word");
            }
        } else {
            ++i;  // 0xEF before any other byte vanishes; that byte is read alone
        }
    }
    // The last line may lack a CR LF and the last page may have fewer than 18 lines, so both are
    // closed here; otherwise an overlong last line or an open link would go unreported.
    endLine();
    endPage();
}

// A palette holds three bytes per entry, so entry 2 is read from offsets 6, 7 and 8.
std::string colourText(const Palette& p, int e) {
    return "(" + std::to_string(p[size_t(e) * 3]) + "," + std::to_string(p[size_t(e) * 3 + 1]) + "," +
           std::to_string(p[size_t(e) * 3 + 2]) + ")";
}

// entry counts from 1, as the messages do; the file list counts from 0, so look-ups subtract 1.
struct Fixed {
    const char* name;
    int entry;
};

// Entries 6 to 21 are absent here because the button pictures may stand in any order among them;
// checkIssueListed tests those as a group.
constexpr Fixed FixedPlaces[] = {
    {"MENUKEP.PCX", 2},   {"FOCIM.PCX", 5},     {"VLLOGO.PCX", 22},   {"OPTICSU.PCX", 23},
    {"BIZTOS.PCX", 25},   {"OPTIO.PCX", 26},    {"ZENEINK.TXT", 30},  {"HELP.TXT", 49},
    {"BOOKMARK.TXT", 366}, {"IMPRESUM.TXT", 367}, {"FOMENU.TXT", 369}, {"SEARCH.TXT", 370},
};

// The DOS layer's rule for names (pc/dosname.h), upper case as the directory
// holds them, and no apostrophe, which ends a link's head.
void checkName(const std::string& name, const Diagnostic& at, std::vector<Diagnostic>* faults) {
    // Takes only the position from at; its message is not used. The tests after the empty one are
    // independent, so one name can give several faults.
    auto fault = [&](const std::string& message) { faults->push_back({at.file, at.line, message}); };
    if (name.empty()) {
        fault("an empty name");
        return;
    }
    if (name.size() > 12) fault("name " + shown(name) + " is longer than 12 characters");
    if (!pc::isDosName(name)) {
        // Chooses the message by testing each character as a name of its own. If all pass alone,
        // the shape is at fault, as with ABCDEFGHI.TXT, which has nine letters before the dot.
        // Dots are left out because a dot alone is no name.
        bool badCharacter = false;
        for (char c : name)
            if (c != '.' && !pc::isDosName(std::string(1, c))) badCharacter = true;
        fault("name " + shown(name) +
              (badCharacter ? " holds a character that cannot stand in a DOS name" : " is not an 8.3 name"));
    }
    if (pc::dosUpperCase(name) != name) fault("name " + shown(name) + " is not upper case");
    if (name.find('\'') != std::string::npos) fault("name " + shown(name) + " holds an apostrophe, which ends a link");
}

} // namespace

// The order of the tests decides. A button named in an article stays OnBackdrop, and
// checkIssueListed adds the inline rules for it, while VLLOGO.PCX or FOCIM.PCX named in an article
// becomes Inline and no longer gets the full-screen rule.
PictureRole pictureRole(const std::string& name, const std::set<std::string>& inlineNames) {
    if (name == "MENUKEP.PCX") return PictureRole::Backdrop;
    if (isButtonName(name) || name == "BIZTOS.PCX" || name == "OPTIO.PCX" || name == "OPTICSU.PCX")
        return PictureRole::OnBackdrop;
    if (inlineNames.count(name)) return PictureRole::Inline;
    if (name == "VLLOGO.PCX" || name == "FOCIM.PCX") return PictureRole::Intro;
    return PictureRole::Alone;
}

// Runs the scan with neither faults nor entries, so it collects names without judging them. Names
// come in the order of the article, repeats included.
std::vector<std::string> pictureReferences(const std::vector<uint8_t>& article) {
    IssueFile f{"", article};
    std::vector<std::string> names;
    ArticleScan scan;
    scan.file = &f;
    scan.pictures = &names;
    scanArticle(scan);
    return names;
}

void checkArticle(const IssueFile& file, const std::string& where, const std::set<std::string>& entries,
                  const std::set<std::string>& modules, std::vector<Diagnostic>* faults) {
    ArticleScan scan;
    scan.file = &file;
    scan.where = where;
    scan.entries = &entries;
    scan.modules = &modules;
    scan.faults = faults;
    scanArticle(scan);
}

// files must be in directory order, because places are checked by position. The vectors in sources
// run parallel to files but may be shorter or empty; each look-up tests the length first.
std::vector<Diagnostic> checkIssueListed(const std::vector<IssueFile>& files,
                                         const std::vector<std::string>& moduleNames, bool fullIssue,
                                         const IssueSources& sources) {
    std::vector<Diagnostic> faults;
    // A name or place fault points at the manifest line; a content fault at the source.
    auto listedAt = [&](size_t k) {
        // A line of 0 means that the position is unknown; the fault then names the entry itself,
        // or the manifest if k lies past the files.
        int line = k < sources.lines.size() ? sources.lines[k] : 0;
        if (line > 0) return Diagnostic{sources.manifest, line, ""};
        return Diagnostic{k < files.size() ? files[k].name : sources.manifest, 0, ""};
    };
    auto sourceOf = [&](const IssueFile& f) {
        // The index comes from the address, so f must be an element of files and not a copy. The
        // loops below therefore go over files by reference.
        size_t k = size_t(&f - files.data());
        return k < sources.paths.size() && !sources.paths[k].empty() ? sources.paths[k] : f.name;
    };
    auto unread = [&](const IssueFile& f) {
        size_t k = size_t(&f - files.data());
        return k < sources.unread.size() && sources.unread[k];
    };
    std::set<std::string> entries, modules;
    std::map<std::string, size_t> firstIndex;
    for (size_t k = 0; k < files.size(); ++k) {
        const IssueFile& f = files[k];
        checkName(f.name, listedAt(k), &faults);
        // emplace leaves an existing key alone, so a third listing of a name also points back to
        // the first.
        auto [at, fresh] = firstIndex.emplace(f.name, k);
        if (!fresh) {
            Diagnostic d = listedAt(k);
            Diagnostic first = listedAt(at->second);
            d.message = "name " + shown(f.name) + " is listed twice" +
                        (first.line > 0 ? " (first on line " + std::to_string(first.line) + ")" : "");
            faults.push_back(d);
        }
        entries.insert(f.name);
    }
    // Module names get the same upper-casing and cut as link targets, or a link to a module
    // written in lower case would not be found.
    for (const std::string& m : moduleNames) modules.insert(upperCut(m, nullptr));

    // Takes a place counted from 1; 0 stands for no particular place. A wrong place concerns the
    // manifest, so without a line number the fault names the manifest instead of the file.
    auto placeFault = [&](int entry, const std::string& message) {
        Diagnostic d = entry >= 1 && size_t(entry) <= files.size() ? listedAt(size_t(entry) - 1)
                                                                    : Diagnostic{sources.manifest, 0, ""};
        if (d.line == 0) d.file = sources.manifest;
        d.message = message;
        faults.push_back(d);
    };
    if (fullIssue) {
        if (files.size() != size_t(IssueEntries))
            faults.push_back({sources.manifest, 0, std::to_string(files.size()) + " entries; the issue has exactly " +
                                                       std::to_string(IssueEntries)});
        for (const Fixed& fixed : FixedPlaces) {
            // A place beyond the end of a short list fails the first test and is reported as well.
            if (size_t(fixed.entry) <= files.size() && files[size_t(fixed.entry) - 1].name == fixed.name) continue;
            placeFault(fixed.entry, std::string(fixed.name) + " must be entry " + std::to_string(fixed.entry));
        }
        std::set<std::string> buttons;
        // These 16 places hold eight buttons in two looks each. The set ignores order, and a
        // button listed twice shows up below as the absence of another.
        for (int e = 6; e <= 21 && size_t(e) <= files.size(); ++e) {
            const std::string& name = files[size_t(e) - 1].name;
            if (isButtonName(name))
                buttons.insert(name);
            else
                placeFault(e, "entries 6 to 21 are the button pictures GOMB1BE.PCX to GOMB8KI.PCX, not " + shown(name));
        }
        for (int b = 1; b <= 8; ++b)
            for (const char* look : {"BE", "KI"}) {
                std::string name = "GOMB" + std::to_string(b) + look + ".PCX";
                if (!buttons.count(name)) placeFault(0, name + " must be one of entries 6 to 21");
            }
    }

    // The XMS copy asks for the archive plus 768 KB of room in one 16-bit
    // count of KB, which must stay below the driver's largest free block (at
    // most 65535 KB): an archive above that limit would never be copied. The
    // fault points at the entry that crosses it.
    uint64_t archiveKb = 0;
    // Each file counts in whole KB, rounded down: 1500 bytes add 1. The limit is 65535 - 768 - 1 =
    // 64766, and with 768 more that makes 65534, just below 65535.
    for (size_t k = 0; k < files.size(); ++k) {
        const uint64_t before = archiveKb;
        archiveKb += files[k].bytes.size() / 1024;
        // The sum does not shrink, so it crosses the limit at one entry at most and gives a single
        // fault, however many files follow.
        if (before <= uint64_t(XmsArchiveLimitKb) && archiveKb > uint64_t(XmsArchiveLimitKb)) {
            Diagnostic d = listedAt(k);
            d.message = "with " + shown(files[k].name) + " the archive reaches " + std::to_string(archiveKb) +
                        " KB; its copy into extended memory takes 768 KB more in a 16-bit count of KB, so the " +
                        "archive holds at most " + std::to_string(XmsArchiveLimitKb) + " KB";
            faults.push_back(d);
        }
    }

    // Articles, and the names their picture codes use.
    std::set<std::string> inlineNames;
    // This loop must finish before the picture rules start: a picture counts as inline if any
    // article names it, wherever that article stands in the list.
    for (const IssueFile& f : files) {
        if (extensionOf(f.name) != "TXT" || unread(f)) continue;
        checkArticle(f, sourceOf(f), entries, modules, &faults);
        for (const std::string& p : pictureReferences(f.bytes)) inlineNames.insert(p);
        if (f.bytes.size() > 1 && countPages(f.bytes) == 0xFFFF)
            faults.push_back({sourceOf(f), 0, "has 65535 pages or more; the directory counts pages in 16 bits"});
        // The file's own size is the room for bookmarks, so it has to be long enough for the
        // fullest page from the start.
        if (f.name == "BOOKMARK.TXT" && f.bytes.size() < size_t(BookmarkPageMaximum))
            faults.push_back({sourceOf(f), 0,
                              "BOOKMARK.TXT has room for " + std::to_string(f.bytes.size()) +
                                  " bytes; its largest page needs " + std::to_string(BookmarkPageMaximum)});
    }

    // Pictures: readable by the reader's decoder, then the palette rules.
    struct Decoded {
        // Points into files, which sourceOf needs to work out the index.
        const IssueFile* file;
        Picture picture;
    };
    std::vector<Decoded> pictures;
    for (const IssueFile& f : files) {
        if (extensionOf(f.name) != "PCX" || unread(f)) continue;
        Decoded d{&f, {}};
        std::string why;
        // A picture that cannot be decoded gets this one fault and is left out of the size and
        // palette rules. If it is MENUKEP.PCX, backdrop stays null and the colour comparison with
        // it is skipped.
        if (!decodePcx(f.bytes, &d.picture, &why)) {
            faults.push_back({sourceOf(f), 0, why});
            continue;
        }
        pictures.push_back(std::move(d));
    }
    // Both pointers refer to elements of pictures, so they are set only after the vector is full;
    // a later push_back could move the elements and leave them dangling.
    const Decoded* backdrop = nullptr;
    const Decoded* firstInline = nullptr;
    for (const Decoded& d : pictures) {
        if (d.file->name == "MENUKEP.PCX") backdrop = &d;
        // The first inline picture in file order serves as the palette that the others are
        // compared with.
        if (!firstInline && pictureRole(d.file->name, inlineNames) == PictureRole::Inline) firstInline = &d;
    }
    for (const Decoded& d : pictures) {
        const std::string where = sourceOf(*d.file);
        const Picture& p = d.picture;
        bool used[256] = {};
        for (uint8_t v : p.pixels) used[v] = true;
        // Gives the lowest used entry outside lo to hi, or -1 when there is none, so each range
        // rule reports one entry per picture.
        auto firstUsedOutside = [&](int lo, int hi) {
            for (int e = 0; e < 256; ++e)
                if (used[e] && (e < lo || e > hi)) return e;
            return -1;
        };
        PictureRole role = pictureRole(d.file->name, inlineNames);
        if (p.width > 640 || p.height > 480)
            faults.push_back({where, 0, "is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                                            "; the reader shows no picture larger than its 640x480 screen"});
        if (role == PictureRole::Backdrop || role == PictureRole::Intro) {
            if (p.width != 640 || p.height != 480)
                faults.push_back({where, 0, "is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                                                "; a full-screen picture is 640x480"});
        }
        if (role == PictureRole::Backdrop || role == PictureRole::OnBackdrop) {
            int e = firstUsedOutside(0, 99);
            if (e >= 0)
                faults.push_back({where, 0, "uses palette entry " + std::to_string(e) +
                                                "; the backdrop and what is drawn on it use only 0..99"});
        }
        if (role == PictureRole::Backdrop && (p.palette[0] || p.palette[1] || p.palette[2]))
            faults.push_back({where, 0, "palette entry 0 is " + colourText(p.palette, 0) + "; it must be black"});
        if (role == PictureRole::OnBackdrop && backdrop) {
            // Only entries that the pixels use are compared, since a different colour in an unused
            // entry would not be seen. The first difference ends the loop, for one fault per
            // picture.
            for (int e = 0; e < 100; ++e) {
                if (!used[e] || std::memcmp(&p.palette[size_t(e) * 3], &backdrop->picture.palette[size_t(e) * 3], 3) == 0)
                    continue;
                faults.push_back({where, 0, "palette entry " + std::to_string(e) + " is " + colourText(p.palette, e) +
                                                " but " + colourText(backdrop->picture.palette, e) +
                                                " in MENUKEP.PCX, whose palette it is drawn with"});
                break;
            }
        }
        // A backdrop picture that an article also names comes under both range rules, 0 to 99 and
        // 110 to 255. They have no entry in common, so such a picture with any pixels gets at
        // least one fault.
        if (role == PictureRole::Inline || (role == PictureRole::OnBackdrop && inlineNames.count(d.file->name))) {
            int e = firstUsedOutside(110, 255);
            if (e >= 0)
                faults.push_back({where, 0, "uses palette entry " + std::to_string(e) +
                                                "; a picture shown inside an article uses only 110..255"});
            // Entry 110 starts at byte 110 * 3 = 330, and the 438 bytes from there to 768 are
            // entries 110 to 255. All of them are compared, used or not, because the pictures
            // share one palette.
            if (firstInline && firstInline != &d &&
                std::memcmp(&p.palette[330], &firstInline->picture.palette[330], 768 - 330) != 0)
                faults.push_back({where, 0, "its palette entries 110..255 differ from those of " +
                                                firstInline->file->name + "; the pictures inside articles share one palette"});
        }
        // What counts is whether a pixel uses the entry; the colour stored there in the palette
        // does not matter.
        if (role == PictureRole::Intro && used[254])
            faults.push_back({where, 0, "uses palette entry 254, the colour of the intro particles"});
    }
    return faults;
}

// With empty sources, faults about a listed file name the entry itself instead of a manifest line
// or a path, and no file counts as unread.
std::vector<Diagnostic> checkIssue(const std::vector<IssueFile>& files,
                                   const std::vector<std::string>& moduleNames, bool fullIssue) {
    return checkIssueListed(files, moduleNames, fullIssue, IssueSources{});
}

} // namespace ktb
