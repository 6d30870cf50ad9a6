// The settings file on the headless PC: where it is read and written, what a
// short or damaged file gives, and the record byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/state.h"
#include "pc/dos.h"
#include "reader/commands.h"
#include "screen/vesa.h"
#include "settings/settings.h"
#include "support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the load and save of the settings against real files, in the fixture's work folder and in
// the folder that stands for drive C. A test prepares the globals in kt or writes a file by hand,
// calls loadSettings or saveSettings, then compares the globals or the bytes on disk. A reset
// between a save and a load plays the part of a restart, so what comes back has come from the
// file. The chosen place is state as well, kept in settingsFileName from one call to the next.
constexpr const char* Local = "KT#11.CFG";

class SettingsFileTest : public machine_test::MachineTest {
protected:
    // The kt globals live as long as the test process, so they are reset both before and after a
    // test; otherwise a brightness or bookmark from one test would show up in the next.
    void SetUp() override {
        MachineTest::SetUp();
        resetState();
    }
    void TearDown() override {
        resetState();
        MachineTest::TearDown();
    }

    // As a fresh run of the program finds it.
    static void resetState() {
        // The name goes back too: a save that fell back to drive C leaves the longer name here, as
        // the read-only test checks.
        kt::settingsFileName = kt::LocalSettingsName;
        kt::settingsReserved = 0;
        kt::textBrightness = 180;
        // Without a usable file the load takes the brightness from the red of this entry, so 180
        // here is what the short-file tests get back.
        kt::UiColourTable[0] = {180, 180, 180};
        for (auto& b : kt::bookmarks) b = {};
    }

    fs::path fallback() const { return driveC() / "KT#11" / "KT#11.CFG"; }

    // 772 is 2 leading bytes plus 10 slots of 77. The zeros left in the slots mean length 0 for
    // name and label, so this is a record with ten empty bookmarks.
    static std::string recordBytes(uint8_t reserved, uint8_t brightness) {
        std::string bytes(772, '\0');
        bytes[0] = char(reserved);
        bytes[1] = char(brightness);
        return bytes;
    }

    static void setReadOnly(const fs::path& path) {
        fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    static bool isReadOnly(const fs::path& path) {
        return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
    }
};

TEST_F(SettingsFileTest, FirstRunGivesDefaultsAndWritesA772ByteRecordWithReservedZero) {
    kt::UiColourTable[0] = {1, 2, 3};  // the defaults take the red of entry 100
    kt::loadSettings();
    EXPECT_EQ(kt::textBrightness, 1);
    // Green and blue started as 2 and 3, so three ones show that the load writes the brightness
    // back over the whole entry as a grey.
    EXPECT_EQ(kt::UiColourTable[0].red, 1);
    EXPECT_EQ(kt::UiColourTable[0].green, 1);
    EXPECT_EQ(kt::UiColourTable[0].blue, 1);
    for (const auto& b : kt::bookmarks) EXPECT_TRUE(b.name.empty());
    EXPECT_EQ(kt::settingsFileName, "KT#11.CFG");

    kt::saveSettings();
    const std::string bytes = readFile(Local);
    ASSERT_EQ(bytes.size(), 772u);
    EXPECT_EQ(bytes, recordBytes(0, 1));
    EXPECT_FALSE(fs::exists(driveC() / "KT#11"));
}

TEST_F(SettingsFileTest, BookmarksAndBrightnessSurviveSaveAndLoad) {
    // The name fills its 12 places exactly, and the leading spaces of the label must come back, so
    // the load may not trim.
    kt::bookmarks[0] = {"11-10-26.TXT", "   Hosszú cikk", 7, 3};
    kt::bookmarks[9] = {"FOMENU.TXT", std::string(60, 'L'), 0xBEEF, 255};
    kt::textBrightness = 222;
    kt::settingsReserved = 0x5A;
    kt::saveSettings();

    resetState();
    kt::loadSettings();
    EXPECT_EQ(kt::bookmarks[0].name, "11-10-26.TXT");
    EXPECT_EQ(kt::bookmarks[0].label, "   Hosszú cikk");
    EXPECT_EQ(kt::bookmarks[0].page, 7);
    EXPECT_EQ(kt::bookmarks[0].link, 3);
    EXPECT_EQ(kt::bookmarks[9].name, "FOMENU.TXT");
    EXPECT_EQ(kt::bookmarks[9].label, std::string(60, 'L'));
    EXPECT_EQ(kt::bookmarks[9].page, 0xBEEF);
    EXPECT_EQ(kt::bookmarks[9].link, 255);
    for (int k = 1; k < 9; ++k) EXPECT_TRUE(kt::bookmarks[k].name.empty()) << k;
    EXPECT_EQ(kt::textBrightness, 222);
    EXPECT_EQ(kt::UiColourTable[0].red, 222);
    EXPECT_EQ(kt::UiColourTable[0].green, 222);
    EXPECT_EQ(kt::UiColourTable[0].blue, 222);
    EXPECT_EQ(kt::settingsReserved, 0x5A);
}

TEST_F(SettingsFileTest, EveryFieldStandsAtItsOffset) {
    kt::settingsReserved = 0x11;
    kt::textBrightness = 0x22;
    for (int k = 0; k < 10; ++k)
        kt::bookmarks[k] = {"N" + std::to_string(k), "Label " + std::to_string(k), uint16_t(0x1234 + k),
                            uint8_t(0x40 + k)};
    kt::bookmarks[4].name = "ABCDEFGHIJKLMNOP";  // longer than the field: cut to 12
    kt::saveSettings();
    const std::string b = readFile(Local);
    ASSERT_EQ(b.size(), 772u);
    EXPECT_EQ(uint8_t(b[0]), 0x11);
    EXPECT_EQ(uint8_t(b[1]), 0x22);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // A slot is 1 + 12 bytes of name, 1 + 60 of label, 2 of page and 1 of link, 77 in all.
        // Slot 4 starts at 2 + 308 = 310, and slot 9 at 695, ending exactly at 772.
        const size_t s = 2 + 77 * size_t(k);
        const std::string name = k == 4 ? "ABCDEFGHIJKL" : "N" + std::to_string(k);
        const std::string label = "Label " + std::to_string(k);
        EXPECT_EQ(uint8_t(b[s]), name.size());
        EXPECT_EQ(b.substr(s + 1, name.size()), name);
        // Unused places must be zero. N0 leaves ten of them to check, while the cut name of slot 4
        // leaves none and compares two empty strings.
        EXPECT_EQ(b.substr(s + 1 + name.size(), 12 - name.size()), std::string(12 - name.size(), '\0'));
        EXPECT_EQ(uint8_t(b[s + 13]), label.size());
        EXPECT_EQ(b.substr(s + 14, label.size()), label);
        EXPECT_EQ(b.substr(s + 14 + label.size(), 60 - label.size()), std::string(60 - label.size(), '\0'));
        EXPECT_EQ(uint8_t(b[s + 74]), 0x34 + k);  // little-endian page
        EXPECT_EQ(uint8_t(b[s + 75]), 0x12);
        EXPECT_EQ(uint8_t(b[s + 76]), 0x40 + k);
    }
}

TEST_F(SettingsFileTest, AFileByteByByteBecomesTheLiveState) {
    std::string bytes = recordBytes(0xA5, 77);
    const size_t s = 2 + 77 * 3;  // digit 3
    bytes[s] = 5;
    bytes.replace(s + 1, 5, "X.TXT");
    bytes[s + 13] = 3;
    bytes.replace(s + 14, 3, "abc");
    bytes[s + 74] = char(0x01);
    bytes[s + 75] = char(0x02);
    bytes[s + 76] = char(9);
    // The 22 extra bytes make the file 794 long: a longer file is still taken, unlike a shorter
    // one.
    writeFile(Local, bytes + "tail beyond the record");
    kt::loadSettings();
    EXPECT_EQ(kt::settingsReserved, 0xA5);
    EXPECT_EQ(kt::textBrightness, 77);
    EXPECT_EQ(kt::UiColourTable[0].blue, 77);
    EXPECT_EQ(kt::bookmarks[3].name, "X.TXT");
    EXPECT_EQ(kt::bookmarks[3].label, "abc");
    EXPECT_EQ(kt::bookmarks[3].page, 0x0201);
    EXPECT_EQ(kt::bookmarks[3].link, 9);
    // The reserved byte goes back unchanged; the file is cut to one record.
    kt::saveSettings();
    EXPECT_EQ(readFile(Local), bytes);
}

TEST_F(SettingsFileTest, LengthBytesBeyondTheirFieldsAreCut) {
    std::string bytes = recordBytes(0, 180);
    bytes[2] = char(255);                       // name of digit 0: 255 claimed, 12 places
    bytes.replace(3, 12, "ABCDEFGHIJKL");
    bytes[2 + 13] = char(200);                  // its label: 60 places
    bytes.replace(2 + 14, 60, std::string(60, 'm'));
    const size_t last = 2 + 77 * 9;             // the last slot claims past the record's end
    // This slot starts at 695, so its name at 696 with 255 characters would run to 950, far past
    // the 772 bytes of the record.
    bytes[last] = char(255);
    bytes[last + 13] = char(255);
    writeFile(Local, bytes);
    kt::loadSettings();
    EXPECT_EQ(kt::bookmarks[0].name, "ABCDEFGHIJKL");
    EXPECT_EQ(kt::bookmarks[0].label, std::string(60, 'm'));
    EXPECT_EQ(kt::bookmarks[9].name.size(), 12u);
    EXPECT_EQ(kt::bookmarks[9].label.size(), 60u);
}

TEST_F(SettingsFileTest, AShortFileIsTreatedAsAbsentAndReplacedByAWholeRecord) {
    // Empty, the reserved byte alone, and one byte short of a record. At 771 bytes the brightness
    // 99 is in the file, yet 180 is expected: nothing from a partial record may be used.
    for (size_t size : {size_t(0), size_t(1), size_t(771)}) {
        SCOPED_TRACE(size);
        resetState();
        std::string bytes = recordBytes(7, 99).substr(0, size);
        if (size > 2) bytes[2] = 4;  // a bookmark that must not be taken
        writeFile(Local, bytes);
        kt::loadSettings();
        EXPECT_EQ(kt::textBrightness, 180);
        EXPECT_EQ(kt::settingsReserved, 0);
        EXPECT_TRUE(kt::bookmarks[0].name.empty());
        kt::saveSettings();
        EXPECT_EQ(readFile(Local), recordBytes(0, 180));
    }
}

TEST_F(SettingsFileTest, AShortReadOnlyFileIsClosedAndKeepsItsReadOnlyBit) {
    writeFile(Local, std::string(100, 'x'));
    setReadOnly(Local);
    // Handle numbers serve as a leak detector: open and close once to learn the free number, then
    // expect the same number after the load.
    pc::FileHandle before = 0;
    ASSERT_EQ(pc::dosOpen(Local, pc::OpenMode::Read, &before), pc::DosOk);
    pc::dosClose(before);
    kt::loadSettings();
    EXPECT_TRUE(isReadOnly(Local));
    EXPECT_EQ(kt::textBrightness, 180);
    pc::FileHandle after = 0;
    ASSERT_EQ(pc::dosOpen(Local, pc::OpenMode::Read, &after), pc::DosOk);
    EXPECT_EQ(after, before) << "loadSettings left a handle open";
    pc::dosClose(after);
}

TEST_F(SettingsFileTest, AReadOnlyFileIsReadStaysReadOnlyAndTheNextSaveGoesToDriveC) {
    writeFile(Local, recordBytes(3, 150));
    setReadOnly(Local);
    kt::loadSettings();
    EXPECT_EQ(kt::textBrightness, 150);
    EXPECT_TRUE(isReadOnly(Local));

    kt::bookmarks[2] = {"FOMENU.TXT", "Menü", 1, 2};
    kt::textBrightness = 200;
    kt::saveSettings();
    EXPECT_EQ(kt::settingsFileName, "C:\\KT#11\\KT#11.CFG");
    EXPECT_EQ(readFile(Local), recordBytes(3, 150)) << "the read-only file is left as it was";
    ASSERT_TRUE(fs::exists(fallback()));
    const std::string onC = readFile(fallback());
    ASSERT_EQ(onC.size(), 772u);
    EXPECT_EQ(uint8_t(onC[0]), 3);
    EXPECT_EQ(uint8_t(onC[1]), 200);

    // The next run reads drive C first, and writes back there.
    resetState();
    // Both files exist now, with 150 in the work folder and 200 on drive C, so the brightness
    // tells which was read.
    kt::loadSettings();
    EXPECT_EQ(kt::settingsFileName, "C:\\KT#11\\KT#11.CFG");
    EXPECT_EQ(kt::textBrightness, 200);
    EXPECT_EQ(kt::bookmarks[2].name, "FOMENU.TXT");
    EXPECT_EQ(kt::bookmarks[2].label, "Menü");
    kt::textBrightness = 60;
    kt::saveSettings();
    EXPECT_EQ(uint8_t(readFile(fallback())[1]), 60);
    EXPECT_EQ(readFile(Local), recordBytes(3, 150));
}

TEST_F(SettingsFileTest, AFullDiskSendsTheSaveToDriveCAndLeavesTheOldFileWhole) {
    writeFile(Local, recordBytes(0, 90));
    kt::loadSettings();
    kt::textBrightness = 222;
    // Set only after the load, so the local file is already the chosen place when the save finds
    // no room and has to move on.
    pc::setFullDiskFolder(workDir().string());

    kt::saveSettings();
    EXPECT_EQ(readFile(Local), recordBytes(0, 90)) << "the old record is neither cut nor replaced";
    EXPECT_EQ(kt::settingsFileName, kt::FallbackSettingsName);
    EXPECT_EQ(readFile(fallback()), recordBytes(0, 222));
    // rfind with position 0 matches only a prefix. The failed save must not leave a file with this
    // prefix in the work folder.
    for (const auto& e : fs::directory_iterator(workDir()))
        EXPECT_NE(e.path().filename().string().rfind(".kt11-", 0), 0u) << "left behind: " << e.path();

    // The next run reads it from there.
    pc::setFullDiskFolder("");
    resetState();
    kt::loadSettings();
    EXPECT_EQ(kt::textBrightness, 222);
}

TEST_F(SettingsFileTest, DriveCIsReadFirstWhenBothExistAndTheLocalFileIsLeftAlone) {
    writeFile(Local, recordBytes(0, 90));
    fs::create_directories(fallback().parent_path());
    writeFile(fallback(), recordBytes(0, 110));
    kt::loadSettings();
    EXPECT_EQ(kt::textBrightness, 110);
    kt::textBrightness = 120;
    kt::saveSettings();
    EXPECT_EQ(uint8_t(readFile(fallback())[1]), 120);
    EXPECT_EQ(readFile(Local), recordBytes(0, 90));
}

TEST_F(SettingsFileTest, AReadOnlyFileOnDriveCIsReadAndItsSettingsAreLostSilently) {
    fs::create_directories(fallback().parent_path());
    writeFile(fallback(), recordBytes(0, 66));
    setReadOnly(fallback());
    kt::loadSettings();
    EXPECT_EQ(kt::textBrightness, 66);
    EXPECT_TRUE(isReadOnly(fallback()));
    kt::textBrightness = 70;
    kt::saveSettings();  // both creates fail: nothing written, nothing reported
    EXPECT_EQ(readFile(fallback()), recordBytes(0, 66));
    // The work folder is writable, but the fallback goes one way: a save that fails on drive C
    // does not return to the local name.
    EXPECT_FALSE(fs::exists(Local));
}

} // namespace
