// The generated page that lists the ten bookmarks.
#pragma once

namespace kt {

// Writes BOOKMARK.TXT from the bookmark slots.
void writeBookmarkPage();

} // namespace kt
