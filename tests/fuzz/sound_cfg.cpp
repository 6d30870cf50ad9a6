// Any bytes as SOUND.CFG: the kit loads the record, shows it on its set-up
// screen and is changed there by keys taken from the input, starts its
// device with whatever rate and mode it holds and mixes into every output
// format; what it saves loads back to the same record. Nothing may crash,
// and a record shorter than 14 bytes is refused as a read error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/soundkit/soundkit.h"
#include "fuzz/support/fuzz_machine.h"

namespace kit = pc::soundkit;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool sameSettings(const kit::SoundSettings& a, const kit::SoundSettings& b) {
    return a.device == b.device && a.cardType == b.cardType && a.port == b.port && a.irq == b.irq &&
           a.dma == b.dma && a.mixingRate == b.mixingRate && a.outputMode == b.outputMode;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-sound-cfg");
    pc::resetMachineForTest();
    {
        std::ofstream out("SOUND.CFG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(std::min<size_t>(size, kit::SettingsBytes)));
    }
    kit::setDefaults();
    const int loaded = kit::loadSettings("sound.cfg");
    if (size < kit::SettingsBytes) {
        check(loaded == kit::KitFileRead);
        return 0;
    }
    check(loaded == kit::KitOk);
    const kit::SoundSettings fromFile = kit::settings();

    // Keys after the record: scan codes for the screen's arrows and Home/End,
    // Tab and Space, then Esc or Enter (the screen ends on either).
    static const pc::BiosKey Keys[] = {{0, 0x48}, {0, 0x50}, {0, 0x4B}, {0, 0x4D},
                                       {0, 0x47}, {0, 0x4F}, {9, 0x0F}, {' ', 0x39}};
    pc::clearKeyboard();
    for (size_t i = kit::SettingsBytes; i < size && i < kit::SettingsBytes + 7; ++i)
        pc::pushKey(Keys[data[i] % 8]);
    const bool confirm = size > kit::SettingsBytes && (data[kit::SettingsBytes] & 0x80);
    pc::pushKey(confirm ? pc::BiosKey{13, 0x1C} : pc::BiosKey{27, 0x01});
    int confirmed = -1;
    check(kit::setupScreen(&confirmed) == kit::KitOk);
    check(confirmed == (confirm ? 1 : 0));
    if (!confirm) check(sameSettings(kit::settings(), fromFile));

    // Whatever the record holds, the device starts or refuses, and mixes.
    if (kit::initialise() == kit::KitOk) {
        const kit::OutputFormat f = kit::outputFormat();
        if (f.channels != 0) {
            check(f.rate >= 8000 && f.rate <= 48000);
            check(f.channels == 1 || f.channels == 2);
            check(f.bits == 8 || f.bits == 16);
            std::vector<uint8_t> bytes(size_t(64) * 2 * 2 + 1, 0xA5);
            kit::mix(bytes.data(), 64);
            check(bytes.back() == 0xA5);  // nothing past the frames asked for
        }
        kit::close();
    }

    // Saved and loaded again: the same record.
    const kit::SoundSettings before = kit::settings();
    check(kit::saveSettings("SOUND.CFG") == kit::KitOk);
    kit::setDefaults();
    check(kit::loadSettings("SOUND.CFG") == kit::KitOk);
    check(sameSettings(kit::settings(), before));
    return 0;
}
