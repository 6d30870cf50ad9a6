// Every rule of an issue that the reader trusts.
#pragma once
#include <set>
#include <string>
#include <vector>
#include "ktbuild.h"

namespace ktb {

constexpr int IssueEntries = 370;

// The room BOOKMARK.TXT needs for its largest page: ten filled slots with
// 12-character names, 60-character labels and five-digit page numbers.
constexpr int BookmarkPageMaximum = 1147;

// The largest archive (the sum of each entry's size in whole KB) whose XMS
// block, 768 KB larger, is still smaller than a 16-bit count of free KB.
constexpr int XmsArchiveLimitKb = 65535 - 768 - 1;

enum class PictureRole {
    Backdrop,    // MENUKEP.PCX: entries 0..99, 0 black
    OnBackdrop,  // drawn on the backdrop without a palette: 0..99, the backdrop's colours
    Inline,      // named by a picture code: 110..255, one shared palette
    Intro,       // VLLOGO.PCX and FOCIM.PCX: full screen, never entry 254
    Alone,       // shown by itself: any entry
};

PictureRole pictureRole(const std::string& name, const std::set<std::string>& inlineNames);

// The picture names (upper-cased, cut to 12) of an article's picture codes.
std::vector<std::string> pictureReferences(const std::vector<uint8_t>& article);

// The article rules only; known: every name a link or picture may name.
void checkArticle(const IssueFile& file, const std::string& where, const std::set<std::string>& entries,
                  const std::set<std::string>& modules, std::vector<Diagnostic>* faults);

// Where the files of an issue came from, for messages: the manifest, each
// entry's line in it and its source path (parallel to the files).
struct IssueSources {
    std::string manifest = "MANIFEST";
    std::vector<int> lines;
    std::vector<std::string> paths;
    std::vector<bool> unread;  // sources that could not be read: no content checks
};

// checkIssue, with faults placed at the sources.
std::vector<Diagnostic> checkIssueListed(const std::vector<IssueFile>& files,
                                         const std::vector<std::string>& moduleNames, bool fullIssue,
                                         const IssueSources& sources);

} // namespace ktb
