// Any bytes as a picture entry of the archive, through the decoder in every
// way the program draws: full screen, placed with and without its palette,
// in mode 101h and in mode 13h, from the data file or from the XMS copy.
// The decoder must neither crash nor write outside the 64 KB window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/xms.h"
#include "common/state.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/pcx.h"
#include "screen/vesa.h"
#include "fuzz/support/fuzz_machine.h"

namespace {


uint16_t field(const uint8_t* data, size_t size, size_t at) {
    return at + 1 < size ? uint16_t(data[at] | data[at + 1] << 8) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-pcx");
    pc::resetMachineForTest();
    kt::displayState = {};

    // A file in front, so that the palette of an entry shorter than 768 bytes
    // is read from inside the data file.
    std::vector<ktb::IssueFile> files(2);
    files[0].name = "ELOTTE.TXT";
    files[0].bytes.assign(1024, 0x55);
    files[1].name = "FUZZ.PCX";
    files[1].bytes.assign(data, data + size);
    // The marker byte is never read by the decoder: let it choose the read mode.
    // The XMS copy in one run of 64: its block of 768 KB and more costs more
    // than the decoding, which reads the same bytes either way.
    fuzz_machine::openIssue(files, size > 0 && (data[0] & 63) == 1);

    // Placement from the unused header bytes 12..15 (the resolution fields).
    const uint16_t x = field(data, size, 12) % 640;
    const uint16_t y = field(data, size, 14) % 480;
    try {
        kt::enterGraphicsMode();
        kt::drawPictureAt("FUZZ.PCX", x, y, true);
        kt::drawPictureAt("fuzz.pcx", 0, 0, false);
        kt::showFullScreenPicture("FUZZ.PCX");
        kt::setMode13();
        kt::drawPictureAt("FUZZ.PCX", x % 320, y % 200, false);
    } catch (const pc::ProgramEnd&) {
        // A failed read of the data file ends the program: an answer, not a crash.
    }
    return 0;
}
