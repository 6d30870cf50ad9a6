// The directory for tests: empty until a fixture issue fills it.
#include "archive/directory.h"

namespace kt {
DirectoryEntry ArchiveDirectory[EntryCount + 1] = {};
}
