// Any bytes as a module file, through the music layer: identified, loaded
// and mixed for a moment at the input's rate and mode. A file too short ends
// with the kit's read error, one no player takes with the unknown-format
// line, one whose load fails with the kit's report; never a crash. In one run
// of eight the check ktbuild runs must agree (it loads the module once more,
// and a load costs more than the rest of a run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/state.h"
#include "music/music.h"
#include "pc/machine.h"
#include "pc/soundkit/modules.h"
#include "pc/soundkit/soundkit.h"
#include "pc/timer.h"
#include "fuzz/support/fuzz_machine.h"

namespace kit = pc::soundkit;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-module");
    pc::resetMachineForTest();
    {
        std::ofstream out("ZENE.MOD", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Sound Blaster at a rate and mode of the input's first byte.
    static const uint16_t Rates[] = {8000, 11025, 22050, 44100};
    static const int16_t Modes[] = {5, 6, 9, 10};
    const uint8_t pick = size > 0 ? data[0] : 0;
    kit::setDefaults();
    kit::settings().device = 3;
    kit::settings().mixingRate = int16_t(Rates[pick & 3]);
    kit::settings().outputMode = Modes[(pick >> 2) & 3];
    kt::soundEnabled = true;
    kt::musicPlaying = false;
    int status = -1;
    try {
        kt::musicPlaying = kt::playModule("ZENE.MOD");
        kt::setMusicVolume(uint8_t(pick >> 2));
        std::vector<uint8_t> bytes(size_t(256) * 4);
        kit::mix(bytes.data(), 256);
        kt::stopMusic();
    } catch (const pc::ProgramEnd& end) {
        status = end.status;
    }
    const bool header = size >= kit::HeaderBytes && (kit::s3mHeader(data) || kit::modHeader(data));
    if (size < kit::HeaderBytes)
        check(status == kit::ErrorStatus + kit::KitFileRead);
    else if (!header)
        check(status == kit::ErrorStatus + kit::KitInvalidModule);
    else
        check(status == -1 ? kt::musicPlaying : status == kit::ErrorStatus + kit::KitInvalidModule);
    if ((pick & 0xE0) == 0) {
        std::string why;
        check(kit::modulePlayable(data, size, &why) == (status == -1));
    }
    return 0;
}
