// What an editor wants to hear before an issue goes out, though the reader
// would cope: entries no reader can reach, lines the screen cuts off,
// characters that show as nothing.
#pragma once
#include <string>
#include <vector>
#include "checks.h"
#include "ktbuild.h"

namespace ktb {

// Cells of a text line that the 640-pixel screen shows in full: the text
// starts at x 12, so the 79th and 80th cells fall off its right edge.
constexpr int PageCells = 78;

// The entries the reader opens by itself, not through a link: the pages of
// its keys (F1, the bookmark and search keys), the masthead of an export, and
// every picture of its screens.
bool openedByTheReader(const std::string& name);

// The warnings, placed at the sources (article lines where there is one).
std::vector<Diagnostic> editorWarnings(const std::vector<IssueFile>& files, const IssueSources& sources);

// "file:line: warning: message" on stderr, then the count; the number printed.
size_t printWarnings(const std::vector<Diagnostic>& warnings);

} // namespace ktb
