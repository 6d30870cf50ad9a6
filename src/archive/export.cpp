// Taking files of the issue out onto disk, into the current directory.
#include "archive/export.h"

#include <string>

#include "archive/archive.h"
#include "archive/directory.h"
#include "frame/startup.h"
#include "input/mouse.h"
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

// Not built yet: the article export comes with the viewer.
void exportArticle(std::string_view) {}

// Not built yet; the switch still ends the program as the export would.
void exportAllArticles() {
    pc::endProgram(0);
}

} // namespace kt
