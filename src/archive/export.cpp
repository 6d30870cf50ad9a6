// Taking files of the issue out onto disk, into the current directory.
#include "archive/export.h"

#include <algorithm>
#include <string>

#include "archive/archive.h"
#include "archive/window.h"
#include "common/endings.h"
#include "common/state.h"
#include "input/mouse.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace kt {

namespace {
constexpr uint8_t ScanF2 = 0x3C;
}

void extractFile(std::string_view name) {
    std::string upper(name);
    upperCaseName(upper);
    const int entry = findEntry(upper);
    if (entry == 0) return;  // not in the directory: nothing is written

    const uint32_t size = ArchiveDirectory[entry].size > 0 ? static_cast<uint32_t>(ArchiveDirectory[entry].size) : 0;
    const uint32_t blocks = size / WindowSize;
    const uint32_t rest = size % WindowSize;

    pc::FileHandle out = 0;
    // Extraction reports nothing: a file that cannot be created is simply missing.
    if (pc::dosCreate(upper, &out) != pc::DosOk) return;

    bool first = true;
    auto readBlock = [&](uint32_t length) {
        if (first) {
            readArchiveBytes(entry, 0, TransferBuffer, length);
            first = false;
        } else {
            readNextArchiveBytes(TransferBuffer, length);
        }
    };
    uint32_t written = 0;
    for (uint32_t i = 0; i < blocks; ++i) {
        readBlock(WindowSize);
        pc::dosWrite(out, TransferBuffer, WindowSize, &written);
    }
    // An empty rest writes nothing: a DOS write of zero bytes would cut the file.
    if (rest > 0) {
        readBlock(rest);
        pc::dosWrite(out, TransferBuffer, rest, &written);
    }
    pc::dosClose(out);
}

void waitOnPicture(std::string_view name) {
    while (pc::keyPressed()) {
        if (pc::readKey() == 0) pc::readKey();
    }
    for (;;) {
        bool ended = false;
        if (pc::keyPressed()) {
            if (pc::readKey() == 0) {
                if (pc::readKey() == ScanF2) {
                    extractFile(name);
                } else {
                    ended = true;
                }
            } else {
                ended = true;
            }
        }
        if (mousePresent && (mouseRightDown() || mouseLeftDown())) ended = true;
        if (ended) return;
    }
}

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t Escape = 0xEF;

pc::FileHandle exportFile = 0;
std::string exportName;  // for the failure line
uint32_t transferFill = 0;  // bytes waiting in TransferBuffer

// A failed file operation of the export ends the program with the DOS error.
void checkExport(pc::DosError error) {
    if (error != pc::DosOk) fileFailure(error, exportName, true);
}

void writeExport(const uint8_t* bytes, uint32_t length) {
    // A DOS write of zero bytes would cut the file.
    if (length == 0) return;
    uint32_t done = 0;
    checkExport(pc::dosWrite(exportFile, bytes, length, &done));
    // A short count means a full disk; counting it as written would leave a
    // cut export that looks complete.
    if (done != length) fileFailure(pc::DosWriteFault, exportName, true);
}

void putExportByte(uint8_t b) {
    TransferBuffer[transferFill++] = b;
    if (transferFill == WindowSize) {
        writeExport(TransferBuffer, WindowSize);
        transferFill = 0;
    }
}

int32_t entrySize(int entry) {
    if (entry < 1 || entry > EntryCount) return 0;
    return ArchiveDirectory[entry].size > 0 ? ArchiveDirectory[entry].size : 0;
}

// The masthead as stored, markup included. One larger than a window is
// written window by window rather than past the end of the buffer.
void writeMasthead() {
    const int entry = findEntry("IMPRESUM.TXT");
    const int32_t size = entrySize(entry);
    int32_t start = 0;
    while (start < size) {
        readWindow(entry, start, articleBuffer);
        const int32_t length = std::min<int32_t>(size - start, static_cast<int32_t>(WindowSize));
        writeExport(articleBuffer, static_cast<uint32_t>(length));
        start += length;
    }
}

// Steps over a head up to its closing mark and the mark itself; with name,
// keeps the head's bytes upper-cased, at most 12 of them.
void skipHead(uint8_t mark, std::string* name) {
    const int32_t size = articleSize();
    while (articlePosition <= size && currentByte() != mark) {
        if (name && name->size() < 12) *name += static_cast<char>(upperCaseChar(currentByte()));
        stepForward();
    }
    stepForward();
}

} // namespace

void exportArticle(std::string_view name) {
    const std::string fileName(name.substr(0, 12));
    exportName = fileName;
    checkExport(pc::dosCreate(fileName, &exportFile));
    transferFill = 0;
    pictureCount = 0;

    writeMasthead();

    openArticle = findEntry(fileName);
    const int32_t size = articleSize();
    articlePosition = 1;
    windowIndex = 1;
    if (size > 0) readWindow(openArticle, 0, articleBuffer);

    // The heading line and the CR LF after it.
    while (articlePosition <= size && currentByte() != CR) stepForward();
    stepForward();
    stepForward();

    while (articlePosition <= size) {
        const uint8_t b = currentByte();
        if (b != Escape) {
            putExportByte(b);
            stepForward();
            continue;
        }
        stepForward();
        if (articlePosition > size) break;  // a lone 0xEF at the very end
        const uint8_t c = currentByte();
        if (c == Escape || (c >= '0' && c <= '5')) {
            stepForward();
        } else if (c == '"') {
            stepForward();
            std::string picture;
            skipHead('"', &picture);
            // The list holds 20: further references leave the text like the
            // others, and their pictures are not written.
            if (pictureCount < MaxPictures) {
                ++pictureCount;
                pictures[pictureCount] = PictureRecord{picture, 0, 0};
            }
        } else if (c == '\'') {
            stepForward();
            skipHead('\'', nullptr);
        }
        // Any other byte is read next in its own right.
    }
    writeExport(TransferBuffer, transferFill);
    transferFill = 0;

    for (int i = pictureCount; i >= 1; --i) extractFile(pictures[i].name);
    pictureCount = 0;
    checkExport(pc::dosClose(exportFile));
}

void exportAllArticles() {
    pc::consoleWrite("A cikkek kiment\x82se folyamatban...");
    for (int i = 1; i <= EntryCount; ++i) {
        const std::string name(ArchiveDirectory[i].name);
        const std::string extension = extensionOf(name);
        if (extension == "TXT" && name != "SEARCH.TXT" && name != "IMPRESUM.TXT" && name != "BOOKMARK.TXT")
            exportArticle(name);
        if (extension == "PCX" && name.compare(0, 4, "GOMB") != 0) extractFile(name);
        pc::gotoXY(35, pc::whereY());
        pc::consoleWrite(std::to_string((i * 100 + EntryCount / 2) / EntryCount) + "%");
    }
    pc::consoleWriteLine("");
    pc::endProgram(0);
}

} // namespace kt
