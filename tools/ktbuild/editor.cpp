/*
 * Reads each article byte by byte to gather its cell counts, its bytes that show as nothing and
 * the names its codes point to, then turns these into warnings. The names also drive a
 * breadth-first walk that starts at the entries the reader opens by itself, and whatever the walk
 * misses is reported as unreachable. Layouts, files and source paths share one index, so their
 * order must stay the same throughout. Printing is separate, and the warnings themselves change
 * nothing in the issue.
 */
#include "editor.h"

#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "articles.h"
#include "source.h"

namespace ktb {

namespace {

bool isText(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".TXT") == 0; }

// Brings a target to the form the entry names are looked up in: the program's own upper case, cut
// to the 12 characters of an 8.3 name (8 + 1 + 3).
std::string upperCut(const std::string& text) {
    std::string out;
    for (char c : text) out += char(upperCaseByte(uint8_t(c)));
    if (out.size() > 12) out.resize(12);
    return out;
}

// A byte the font draws as an empty cell, or that takes no cell at all.
const char* invisible(uint8_t b) {
    switch (b) {
    case 0x00: return "a zero byte (U+2400) shows as an empty cell";
    case 0xFF: return "byte FFh (U+00A0, no-break space) shows as an empty cell, not as a space a search finds";
    case 0x1A: return "byte 1Ah (\xE2\x86\x92) takes no cell and shows nothing";
    default: return nullptr;
    }
}

// One article read the way the viewer lays it out: link and picture targets,
// and per body line its cells and the bytes that show as nothing.
struct Layout {
    std::vector<std::string> targets;
    struct Line {
        int number = 0;  // in the source file; the title is line 1
        int cells = 0;
        std::vector<uint8_t> invisible;
    };
    std::vector<Line> lines;
};

Layout layOut(const std::vector<uint8_t>& a) {
    Layout out;
    size_t i = 0;
    const size_t n = a.size();
    while (i < n && a[i] != 0x0D) ++i;
    i += 2;
    Layout::Line line{2, 0, {}};
    // Reads a name up to its closing byte but never past the CR, so an unclosed code cannot
    // swallow the next line. With stopAtColon, FOMENU.TXT:3' yields FOMENU.TXT and the rest is
    // skipped; a colon in first place is kept as part of the name.
    auto collect = [&](uint8_t close, bool stopAtColon) {
        std::string text;
        while (i < n && a[i] != close && a[i] != 0x0D) {
            if (stopAtColon && a[i] == ':' && !text.empty()) break;
            text += char(a[i++]);
        }
        while (i < n && a[i] != close && a[i] != 0x0D) ++i;
        if (i < n && a[i] == close) ++i;
        return text;
    };
    while (i < n) {
        const uint8_t b = a[i];
        if (b == 0x0D) {
            out.lines.push_back(line);
            line = Layout::Line{line.number + 1, 0, {}};
            i += 2;
            continue;
        }
        if (b != 0xEF) {
            if (invisible(b)) line.invisible.push_back(b);
            if (b != 0x1A) ++line.cells;
            ++i;
            continue;
        }
        // A lone EFh as the last byte has no code after it, so reading a[i + 1] would run past the
        // end.
        if (i + 1 >= n) break;
        const uint8_t c = a[i + 1];
        i += 2;
        if (c == '\'') {
            out.targets.push_back(upperCut(collect('\'', true)));
        } else if (c == '"') {
            // Only links cut their name at a colon; a picture name runs to its closing quote.
            out.targets.push_back(upperCut(collect('"', false)));
        } else if (c != 0xEF && !(c >= '0' && c <= '5')) {
            ++line.cells;  // an escape before any other byte shows that byte
        }
    }
    if (n > 0 && a[n - 1] != 0x0A) out.lines.push_back(line);  // a last line without its end
    return out;
}

} // namespace

bool openedByTheReader(const std::string& name) {
    static const std::set<std::string> own = {"FOMENU.TXT", "HELP.TXT", "BOOKMARK.TXT", "SEARCH.TXT",
                                              "IMPRESUM.TXT", "ZENEINK.TXT", "MENUKEP.PCX", "FOCIM.PCX",
                                              "VLLOGO.PCX", "BIZTOS.PCX", "OPTIO.PCX", "OPTICSU.PCX"};
    // Matches eleven characters: GOMB, one of any kind at position 4, then BE.PCX or KI.PCX.
    // GOMB1BE.PCX passes, GOMB10BE.PCX does not.
    const bool button = name.size() == 11 && name.compare(0, 4, "GOMB") == 0 &&
                        (name.compare(5, 6, "BE.PCX") == 0 || name.compare(5, 6, "KI.PCX") == 0);
    return button || own.count(name) > 0;
}

std::vector<Diagnostic> editorWarnings(const std::vector<IssueFile>& files, const IssueSources& sources) {
    std::vector<Diagnostic> warnings;
    std::map<std::string, size_t> index;
    // emplace keeps the first entry of a name, so links to a duplicated name count for that one
    // alone.
    for (size_t k = 0; k < files.size(); ++k) index.emplace(files[k].name, k);
    auto where = [&](size_t k) {
        return k < sources.paths.size() && !sources.paths[k].empty() ? sources.paths[k] : nameToSource(files[k].name);
    };

    std::vector<Layout> layouts(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        // A skipped entry keeps an empty layout: it gets no line warnings and, in the walk below,
        // leads nowhere. Pictures are therefore always end points.
        if (!isText(files[k].name) || (k < sources.unread.size() && sources.unread[k])) continue;
        layouts[k] = layOut(files[k].bytes);
        for (const Layout::Line& l : layouts[k].lines) {
            if (l.cells > PageCells)
                warnings.push_back({where(k), l.number,
                                    "the line has " + std::to_string(l.cells) + " cells; the page shows " +
                                        std::to_string(PageCells) + ", the rest falls off the screen"});
            // Tells of each such byte value once per line, however often it occurs there.
            std::set<uint8_t> told;
            for (uint8_t b : l.invisible)
                if (told.insert(b).second) warnings.push_back({where(k), l.number, invisible(b)});
        }
    }

    // Reachable: what the reader opens by itself, and everything a link or a
    // picture code of a reachable article names.
    std::vector<bool> reached(files.size(), false);
    std::deque<size_t> queue;
    for (size_t k = 0; k < files.size(); ++k)
        if (openedByTheReader(files[k].name)) {
            reached[k] = true;
            queue.push_back(k);
        }
    while (!queue.empty()) {
        const size_t k = queue.front();
        queue.pop_front();
        for (const std::string& t : layouts[k].targets) {
            const auto found = index.find(t);
            if (found == index.end() || reached[found->second]) continue;
            // Marking before queueing puts an entry in the queue at most once, so articles that
            // link to each other cannot keep the walk going.
            reached[found->second] = true;
            queue.push_back(found->second);
        }
    }
    for (size_t k = 0; k < files.size(); ++k)
        if (!reached[k])
            warnings.push_back({where(k), 0,
                                "unreachable: no chain of links from FOMENU.TXT leads to " +
                                    nameToSource(files[k].name)});
    return warnings;
}

size_t printWarnings(const std::vector<Diagnostic>& warnings) {
    for (const Diagnostic& d : warnings) {
        Diagnostic shown = d;
        shown.message = "warning: " + d.message;
        std::fprintf(stderr, "%s\n", formatDiagnostic(shown).c_str());
    }
    if (!warnings.empty()) std::fprintf(stderr, "ktbuild: %zu warning(s)\n", warnings.size());
    return warnings.size();
}

} // namespace ktb
