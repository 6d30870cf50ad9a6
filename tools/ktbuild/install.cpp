// installDirectory fills the program's kt::ArchiveDirectory. It lives alone so
// that the ktbuild command, which has no directory of its own, never links it.
#include <cstring>

#include "ktbuild.h"

namespace ktb {

void installDirectory(const BuiltIssue& issue) {
    std::memset(kt::ArchiveDirectory, 0, sizeof kt::ArchiveDirectory);
    for (size_t i = 0; i < issue.entries.size() && i < size_t(kt::EntryCount); ++i)
        kt::ArchiveDirectory[i + 1] = issue.entries[i];
}

} // namespace ktb
