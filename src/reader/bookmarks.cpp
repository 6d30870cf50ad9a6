// The bookmark page. For now BOOKMARK.TXT keeps what the issue holds.
#include "reader/bookmarks.h"

namespace kt {

void writeBookmarkPage() {}

} // namespace kt
