// Any bytes as the settings file, in the current folder or on drive C, read
// only or not: loadSettings must not crash, must cut every string to its
// field, must take a whole record exactly and nothing from a short one, and
// what saveSettings writes must load back to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/state.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/commands.h"
#include "screen/vesa.h"
#include "settings/settings.h"
#include "fuzz/support/fuzz_machine.h"

namespace {

namespace fs = std::filesystem;

// Aborts instead of using assert, so a failed check still stops the run in a build with NDEBUG.
void check(bool ok) {
    if (!ok) std::abort();
}

// A snapshot by value of the loaded globals, so it stays unchanged when resetState and a second
// load overwrite them.
struct State {
    uint8_t reserved, brightness;
    kt::BookmarkSlot slots[kt::BookmarkCount];
};

State current() {
    State s{kt::settingsReserved, kt::textBrightness, {}};
    for (int k = 0; k < kt::BookmarkCount; ++k) s.slots[k] = kt::bookmarks[k];
    return s;
}

// Bookmarks are compared field by field; the colour table is not part of State and is checked on
// its own after the first load.
bool same(const State& a, const State& b) {
    if (a.reserved != b.reserved || a.brightness != b.brightness) return false;
    for (int k = 0; k < kt::BookmarkCount; ++k) {
        const auto &x = a.slots[k], &y = b.slots[k];
        if (x.name != y.name || x.label != y.label || x.page != y.page || x.link != y.link) return false;
    }
    return true;
}

// Runs before each load. The file name goes back to the local one, so the load has to find a file
// on drive C by itself. Reserved 0 and brightness 180 are the values expected after a short
// record.
void resetState() {
    kt::settingsFileName = kt::LocalSettingsName;
    kt::settingsReserved = 0;
    kt::textBrightness = 180;
    kt::UiColourTable[0] = {180, 180, 180};
    // Stale slots must be replaced, never kept.
    for (auto& b : kt::bookmarks) b = {"STALE.TXT", "stale", 1, 1};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = fuzz_machine::enterOwnFolder("fuzz-settings");
    pc::resetMachineForTest();
    std::error_code ignored;
    // The folder is the same for every run of the process, so a file from the previous input,
    // perhaps a read-only one, would otherwise be found by this load.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(entry.path(), ignored);
    }
    const fs::path driveC = folder / "c";
    fs::create_directories(driveC);
    pc::setDriveCFolder(driveC.string());

    // First byte: bit 0 puts the file on drive C, bit 1 makes it read-only.
    const uint8_t how = size > 0 ? data[0] : 0;
    // The first byte only steers the run and is not written: an input of one byte gives an empty
    // settings file.
    const uint8_t* bytes = size > 0 ? data + 1 : data;
    const size_t length = size > 0 ? size - 1 : 0;
    fs::path file = "KT#11.CFG";
    if (how & 1) {
        fs::create_directories(driveC / "KT#11");
        file = driveC / "KT#11" / "KT#11.CFG";
    }
    {
        // The inner block closes the stream, so the bytes are on file before the permissions
        // change and the load reads them.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(length));
    }
    if (how & 2) fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                 fs::perm_options::remove);

    resetState();
    kt::loadSettings();
    for (const auto& b : kt::bookmarks) {
        check(b.name.size() <= 12);
        check(b.label.size() <= 60);
    }
    check(kt::UiColourTable[0].red == kt::textBrightness);
    check(kt::UiColourTable[0].green == kt::textBrightness);
    check(kt::UiColourTable[0].blue == kt::textBrightness);
    // Bytes after a whole record must make no difference.
    if (length >= kt::SettingsRecordSize) {
        check(kt::settingsReserved == bytes[0]);
        check(kt::textBrightness == bytes[1]);
        for (int k = 0; k < kt::BookmarkCount; ++k) {
            // A slot takes 77 bytes: name length at 0, 12 name bytes, label length at 13, 60 label
            // bytes, the page at 74 with its low byte first, and the link at 76. Slot 1 starts at
            // byte 79; a name length of 200 there counts as 12.
            const uint8_t* slot = bytes + 2 + 77 * k;
            const auto& b = kt::bookmarks[k];
            check(b.name == std::string(reinterpret_cast<const char*>(slot + 1), std::min<uint8_t>(slot[0], 12)));
            check(b.label == std::string(reinterpret_cast<const char*>(slot + 14), std::min<uint8_t>(slot[13], 60)));
            check(b.page == uint16_t(slot[74] | slot[75] << 8));
            check(b.link == slot[76]);
        }
    } else {
        check(kt::settingsReserved == 0 && kt::textBrightness == 180);
        for (const auto& b : kt::bookmarks) check(b.name.empty() && b.label.empty() && b.page == 0 && b.link == 0);
    }

    // What is saved loads back to the same state.
    const State loaded = current();
    kt::saveSettings();
    // Chosen after the save, from the name the program holds by then.
    const std::string written = kt::settingsFileName == kt::LocalSettingsName
                                    ? std::string("KT#11.CFG")
                                    : (driveC / "KT#11" / "KT#11.CFG").string();
    std::ifstream in(written, std::ios::binary);
    const std::vector<char> saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Without write permission the save may leave the old bytes, so their size is not checked.
    if (!(how & 2)) check(saved.size() == kt::SettingsRecordSize);
    if (saved.size() == kt::SettingsRecordSize) {
        // Without this reset, a second load that did nothing would still compare equal.
        resetState();
        kt::loadSettings();
        check(same(current(), loaded));
    }
    return 0;
}
