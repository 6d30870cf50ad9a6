// Any bytes as a ready PCX of an issue, as ktbuild reads it: what the
// builder accepts, the reader draws pixel for pixel as the builder decoded
// it, and the builder's own encoding of the decoded picture is accepted again
// and decodes to the same picture. The checks of every picture role run on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/pcx.h"
#include "screen/vesa.h"
#include "fuzz/support/fuzz_machine.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    ktb::Picture picture;
    std::string fault;
    const bool accepted = ktb::decodePcx(bytes, &picture, &fault);

    // Every role's rules: as the backdrop, a button, an inline picture, alone.
    const std::vector<uint8_t> article = {'T', '\r', '\n', 0xEF, '"', 'K', 'E', 'P', '.', 'P', 'C', 'X', '"'};
    std::vector<ktb::IssueFile> files = {
        {"MENUKEP.PCX", bytes}, {"GOMB1BE.PCX", bytes}, {"KEP.PCX", bytes}, {"EGYEDUL.PCX", bytes},
        {"CIKK.TXT", article}};
    const std::vector<ktb::Diagnostic> faults = ktb::checkIssue(files, {}, false);
    if (!accepted) {
        check(!fault.empty());
        check(!faults.empty());
        return 0;
    }
    check(picture.pixels.size() == size_t(picture.width) * size_t(picture.height));

    ktb::Picture again;
    check(ktb::decodePcx(ktb::encodePcx(picture), &again, &fault));
    check(again.width == picture.width && again.height == picture.height);
    check(again.pixels == picture.pixels && again.palette == picture.palette);

    // The reader draws what the builder decoded, where it fits the screen.
    if (picture.width > 640 || picture.height > 480) return 0;
    fuzz_machine::enterOwnFolder("fuzz-ktbuild-pcx");
    pc::resetMachineForTest();
    kt::displayState = {};
    fuzz_machine::openIssue({{"KEP.PCX", bytes}}, false);
    kt::enterGraphicsMode();
    kt::drawPictureAt("KEP.PCX", 0, 0, false);
    const uint8_t* screen = pc::videoMemory();
    for (int y = 0; y < picture.height; ++y)
        check(std::memcmp(screen + size_t(y) * 640, picture.pixels.data() + size_t(y) * size_t(picture.width),
                          size_t(picture.width)) == 0);
    return 0;
}
