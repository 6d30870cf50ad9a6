// The directory for tests: empty until a fixture issue fills it.
#include "common/state.h"

namespace kt {
DirectoryEntry ArchiveDirectory[EntryCount + 1] = {};
}
