// The program-wide state: every variable that more than one module reads,
// declared once here and defined in the module that owns it (named after
// "owner:"). A module's private state stays in its own header.
#pragma once
#include <cstdint>
#include <string>

#include "pc/dos.h"
#include "pc/memory.h"

namespace kt {

// ---- The issue archive ---------------------------------------------------

struct DirectoryEntry {
    char name[13];   // 8.3, upper case, NUL-terminated, at most 12 characters
    int32_t offset;  // of the file's first byte in the data file
    int32_t size;
    uint16_t pages;  // 18-line pages of a text file; 0 for a picture
};

constexpr int EntryCount = 370;
constexpr uint16_t ArchiveBase = 0;
constexpr uint8_t ScrambleKey = 0x6B;
constexpr int32_t FirstEntryOffset = 36;
constexpr uint32_t WindowSize = 30000;

// Entries 1..EntryCount; element 0 is unused. Owner: the directory generated
// by ktbuild (tests fill it from fixture issues). Only the search and the
// bookmark page change an entry (its size and pages), in memory.
extern DirectoryEntry ArchiveDirectory[EntryCount + 1];

extern const char* const DataFileName;  // "KT#11.DAT"; owner: archive
// Open from start-up to shutdown. Owner: archive; opened and closed by the frame.
extern pc::FileHandle dataFile;
// The data file's attributes before start-up cleared them; set by the frame,
// put back by the shutdown and the endings.
extern uint16_t savedDataFileAttributes;
// True while the archive is read from the data file; the XMS copy clears it.
// Owner: archive/xms. Read by the archive, the endings and the shutdown.
extern bool LowMemoryMode;
// False after NOXMS. Owner: frame (the switches). Read by archive/xms.
extern bool xmsAllowed;

// The two 30000-byte buffers of conventional memory and their host views.
// Owner: frame (allocated at start-up, freed at shutdown). TransferBuffer:
// pictures, the XMS copy and extraction; articleBuffer: the article window.
extern pc::FarPtr transferBufferAddress;
extern uint8_t* TransferBuffer;
extern pc::FarPtr articleBufferAddress;
extern uint8_t* articleBuffer;

// The article window: the one article being read through articleBuffer,
// shared by the viewer, the search and the export. Positions and indices
// count from 1. Owner: archive/window.
extern int openArticle;
extern int32_t articlePosition;  // in the article
extern int32_t windowIndex;      // in articleBuffer
extern int32_t bodyStart;        // the position after the title line

// ---- Navigation ----------------------------------------------------------

// The current target (a file name of the issue, "_EXIT" or "_OPTIONS") with
// its page and link. Owner: frame/navigation.
extern std::string Target;
extern std::string nextTarget;
extern uint16_t targetPage;
extern uint16_t targetLink;

constexpr int HistorySize = 20;
struct HistoryEntry {
    std::string name;  // at most 12 characters
    uint16_t page = 0;
    uint8_t link = 0;
};
// The back-history, 1..historyDepth. Owner: reader/history; read by the
// viewer's buttons and the commands.
extern HistoryEntry history[HistorySize + 1];
extern uint8_t historyDepth;

constexpr int BookmarkCount = 10;
// Stored as 77 bytes in the settings file, slots 0..9 in order.
struct BookmarkSlot {
    std::string name;   // at most 12 characters; empty: the slot is unused
    std::string label;  // at most 60 characters: headerText when it was set
    uint16_t page = 0;
    uint8_t link = 0;
};
// Owner: reader/commands (set by Alt-digits); read by the bookmark page,
// written and read by the settings file.
extern BookmarkSlot bookmarks[BookmarkCount];

// ---- The page shown ------------------------------------------------------

constexpr int PageLines = 18;
constexpr int LineCells = 80;
constexpr int MaxLinks = 150;
constexpr int MaxPictures = 20;

// Where a page's cells lie on the screen, and the colours of its links.
constexpr uint16_t cellX(int column) { return static_cast<uint16_t>(12 + 8 * column); }
constexpr uint16_t cellY(int line) { return static_cast<uint16_t>(100 + 16 * line); }
constexpr uint8_t LinkColour = 101;
constexpr uint8_t SelectedBackground = 102;

struct LinkRecord {
    std::string target;  // at most 12 characters
    std::string text;    // at most 80 characters
    uint16_t page = 0;
    uint8_t startLine = 0, startColumn = 0;
    uint8_t endLine = 0, endColumn = 0;
};

// Owner: reader/viewer (set while a page is drawn). Read by the commands, the
// combined input (pointer shapes, link hovering, the selection keys) and the
// bookmark and search pages.
extern uint16_t currentPage;
extern uint16_t pageCount;
extern uint8_t linkCount;
extern uint8_t selectedLink;  // moved by the combined input and the commands
extern LinkRecord links[MaxLinks + 1];  // 1..linkCount
extern std::string headerText;     // at most 60 characters
extern std::string highlightTerm;  // at most 255 characters

struct PictureRecord {
    std::string name;  // at most 12 characters
    uint16_t x = 0, y = 0;
};
// The inline pictures of the page shown, 1..pictureCount. Owner:
// reader/viewer; the export collects an article's pictures into it too.
extern uint8_t pictureCount;
extern PictureRecord pictures[MaxPictures + 1];

// ---- Devices as the program sees them ------------------------------------

// Owner: input/mouse (found at start-up). Read by every module that polls it.
extern bool mousePresent;
// True while the pointer moves; owner: input (the combined input), its only reader.
extern bool mouseActive;

struct DisplayState {
    uint8_t currentBank = 0;
    uint8_t windowGranularityKb = 0;
    uint8_t vesaWriteWindow = 0;
    uint8_t vesaReadWindow = 0;
};
// The bank record of the VESA window. Owner: screen/vesa.
extern DisplayState displayState;

struct RgbColour {
    uint8_t red, green, blue;
};
// Palette entries 100..109. Owner: screen/vesa; entry 100 (the text grey) is
// also set by the settings file and the brightness keys.
extern RgbColour UiColourTable[10];

// Owner: music. Read by the start-up, the commands, the jokes and the shutdown.
extern bool soundEnabled;
extern bool musicPlaying;
extern uint8_t musicVolume;  // 0..64

// The grey of palette entry 100. Owner: settings (the file); changed by the
// brightness keys and the options screen.
extern uint8_t textBrightness;

// The program's banner line on the text screen, in the program's code page.
// Owner: jokes; printed by the start-up and the music's set-up.
extern const char* const TitleBanner;

} // namespace kt
