// The music layer on the sound kit, in-process on the headless PC with the
// issue's own modules: the start-up with its switches, SOUND.CFG and set-up
// screen, module targets by content, the kit's endings, volume and fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/state.h"
#include "frame/shutdown.h"
#include "frame/startup.h"
#include "pc/host.h"
#include "music/music.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/soundkit/soundkit.h"
#include "support/fixture_issue.h"

namespace {

namespace fs = std::filesystem;
namespace kit = pc::soundkit;

std::string settingsBytes(int16_t device, uint16_t rate = 22050, int16_t mode = 10) {
    const int16_t words[7] = {device, -1, -1, -1, -1, int16_t(rate), mode};
    std::string bytes;
    for (int16_t w : words) bytes += char(uint16_t(w) & 0xFF), bytes += char(uint16_t(w) >> 8);
    return bytes;
}

std::vector<std::string> operations() {
    std::vector<std::string> names;
    for (const kit::KitCall& c : kit::callLog()) names.push_back(c.operation);
    return names;
}

bool called(const std::string& operation) {
    const auto names = operations();
    return std::find(names.begin(), names.end(), operation) != names.end();
}

std::vector<int> volumesSet() {
    std::vector<int> v;
    for (const kit::KitCall& c : kit::callLog())
        if (c.operation == "setMasterVolume") v.push_back(c.value);
    return v;
}

class MusicLayer : public fixture::IssueMachineTest {
protected:
    void SetUp() override {
        fixture::IssueMachineTest::SetUp();
        for (const char* name : {"KT#11_01.MOD", "KT#11_02.MOD", "KT#11_03.S3M", "KT#11_04.S3M"})
            fs::copy_file(fs::path(KT11_SOURCE_DIR) / "issue" / "music" / name, workDir() / name);
    }
    void switches(std::vector<std::string> words) {
        pc::setCommandLine(std::move(words));
        kt::parseSwitches();
    }
    // startSound and the first module, as the start-up does them.
    void startUpMusic() {
        kt::startSound();
        if (kt::soundEnabled) {
            kt::musicPlaying = kt::playModule("KT#11_01.MOD");
            kt::musicVolume = 63;
            kt::setMusicVolume(63);
        }
    }
};

TEST_F(MusicLayer, NoSoundLooksForNothingAndTouchesNoKit) {
    fs::remove(workDir() / "KT#11_01.MOD");  // not even looked for: no message
    switches({"/nosound"});
    startUpMusic();
    EXPECT_FALSE(kt::playModule("KT#11_02.MOD"));
    kt::setMusicVolume(40);
    kt::stopMusic();
    EXPECT_TRUE(kit::callLog().empty()) << operations().size() << " kit calls";
    EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
    EXPECT_EQ(consoleOutput(), "");
}

TEST_F(MusicLayer, SetupDeletesTheFileAndShowsTheScreenThatSavesANewOne) {
    writeFile("SOUND.CFG", settingsBytes(4));  // silent: would switch music off
    switches({"setup"});
    EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
    // Sound Blaster is four steps right of Autodetect; then 22050 Hz, 8-bit stereo.
    script("key Right\nkey Right\nkey Right\nkey Right\nkey End\nkey Left\nkey Left\n"
           "key Up\nkey Left\nkey Left\nkey Enter");
    startUpMusic();
    EXPECT_FALSE(called("loadSettings"));
    EXPECT_TRUE(called("setupScreen"));
    EXPECT_EQ(readFile("SOUND.CFG"), settingsBytes(3, 22050, 6));
    EXPECT_TRUE(kt::soundEnabled);
    EXPECT_TRUE(kt::musicPlaying);
    // The console looks as before the screen: the banner and an empty line.
    EXPECT_EQ(pc::consoleCell(0, 0).character, 'K');
    EXPECT_EQ(pc::whereY(), 3);

    // The next run reads the file and shows no screen.
    pc::resetMachineForTest();
    kt::soundEnabled = true, kt::musicPlaying = false;
    startUpMusic();
    EXPECT_TRUE(called("loadSettings"));
    EXPECT_FALSE(called("setupScreen"));
    EXPECT_EQ(kit::outputFormat().rate, 22050);
    EXPECT_EQ(kit::outputFormat().bits, 8);
    EXPECT_EQ(kit::outputFormat().channels, 2);
}

TEST_F(MusicLayer, BothSwitchesDeleteTheFileButShowNoScreen) {
    for (bool fileThere : {true, false}) {
        if (fileThere) writeFile("SOUND.CFG", settingsBytes(3));
        switches({"SETUP", "NOSOUND"});
        startUpMusic();
        EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
        EXPECT_TRUE(kit::callLog().empty());
        // A failed delete reports nothing.
        EXPECT_EQ(consoleOutput(), "");
    }
}

TEST_F(MusicLayer, CancelledSetupEndsAfterTheBanner) {
    key("Esc");
    const auto status = machine_test::runToEnd([] { kt::startSound(); });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(consoleOutput().substr(consoleOutput().find("KORVENTA")),
              "KORVENTA #11 - magyar lemez\xc3\xbajs\xc3\xa1g, 11. sz\xc3\xa1m\n\nConfiguration aborted...\n");
    EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
}

TEST_F(MusicLayer, SilentDeviceSwitchesMusicOffWithoutAWord) {
    writeFile("SOUND.CFG", settingsBytes(4));
    startUpMusic();
    EXPECT_FALSE(kt::soundEnabled);
    EXPECT_FALSE(kt::musicPlaying);
    EXPECT_EQ(consoleOutput(), "");
    const size_t calls = kit::callLog().size();
    EXPECT_FALSE(kt::playModule("KT#11_02.MOD"));
    kt::setMusicVolume(10);
    EXPECT_EQ(kit::callLog().size(), calls);
    EXPECT_FALSE(called("initialise"));
}

TEST_F(MusicLayer, MissingFirstModuleSaysSoOnceAndWaitsForAKey) {
    fs::remove(workDir() / "KT#11_01.MOD");
    // Nothing queued: the wait for a key runs the input dry.
    EXPECT_EQ(machine_test::runToEnd([] { kt::startSound(); }), 70);
    EXPECT_EQ(pc::consoleCell(0, 0).character, 'V');
    EXPECT_TRUE(kit::callLog().empty());

    pc::resetMachineForTest();
    kt::soundEnabled = true;
    pc::clearScreen();
    // Keys waiting before the message are thrown away: only the later one counts.
    script("key \"y\"\nwait 10\nkey \"x\"\nwait 10");
    startUpMusic();
    EXPECT_FALSE(kt::soundEnabled);
    EXPECT_TRUE(kit::callLog().empty());  // no settings read, no screen
    EXPECT_FALSE(fs::exists(workDir() / "SOUND.CFG"));
    std::string row;
    for (int c = 0; c < 80; ++c) row += char(pc::consoleCell(c, 0).character);
    EXPECT_EQ(row.substr(0, 53), "Valaki let\x94r\x94lte a MOD fileokat! Nem lesz zene...:(( ");
    EXPECT_EQ(pc::consoleCodePage(10, 0), pc::CodePage::Cp852);
    EXPECT_EQ(pc::whereY(), 1);  // no line end
    EXPECT_EQ(pc::whereX(), 54);
}

TEST_F(MusicLayer, PlayersNotTheExtensionDecide) {
    writeFile("SOUND.CFG", settingsBytes(3));
    kt::startSound();
    fs::copy_file(workDir() / "KT#11_03.S3M", workDir() / "ZENE.MOD");
    fs::copy_file(workDir() / "KT#11_02.MOD", workDir() / "ZENE.S3M");
    struct Case {
        const char* name;
        std::vector<std::string> identified;
        const char* loaded;
    } cases[] = {
        {"ZENE.MOD", {"identifyS3m"}, "loadModuleS3m"},
        {"ZENE.S3M", {"identifyS3m", "identifyMod"}, "loadModuleMod"},
        {"KT#11_04.S3M", {"identifyS3m"}, "loadModuleS3m"},
        {"KT#11_01.MOD", {"identifyS3m", "identifyMod"}, "loadModuleMod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kt::stopMusic();
        const size_t from = kit::callLog().size();
        kt::musicPlaying = kt::playModule(c.name);
        ASSERT_TRUE(kt::musicPlaying);
        std::vector<std::string> identified;
        std::string loaded;
        for (size_t i = from; i < kit::callLog().size(); ++i) {
            const std::string& op = kit::callLog()[i].operation;
            if (op.rfind("identify", 0) == 0) identified.push_back(op);
            if (op.rfind("loadModule", 0) == 0) loaded = op;
        }
        EXPECT_EQ(identified, c.identified);
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST_F(MusicLayer, MissingTargetPlaysNothingAndSaysNothing) {
    writeFile("SOUND.CFG", settingsBytes(3));
    startUpMusic();
    kt::stopMusic();
    const size_t calls = kit::callLog().size();
    EXPECT_FALSE(kt::playModule("NINCS.MOD"));
    EXPECT_EQ(kit::callLog().size(), calls);
    EXPECT_EQ(consoleOutput(), "");
}

// Files that end the program from inside the layer, each with its line and
// a status that is not a success's: 100 + the kit's error code.
TEST_F(MusicLayer, BadModulesEndTheProgramWithTheirLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string line;
        int status;
    } cases[] = {
        {"1083 bytes", std::string(1083, 'x'), "Sound error: Unable to read file\n", 104},
        {"no signature", std::string(4000, '\0'), " Unknown Module Format Error!\n", 107},
        {"a MOD signature in lower case",
         std::string(950, '\0') + '\x01' + std::string(129, '\0') + "m.k." + std::string(100, '\0'),
         " Unknown Module Format Error!\n", 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::resetMachineForTest();
        pc::setConsoleMirrorCapture(nullptr);
        std::string console;
        pc::setConsoleMirrorCapture(&console);
        kt::soundEnabled = true;
        writeFile("SOUND.CFG", settingsBytes(3));
        writeFile("ROSSZ.MOD", c.bytes);
        kt::startSound();
        EXPECT_EQ(machine_test::runToEnd([] { kt::playModule("ROSSZ.MOD"); }), c.status);
        EXPECT_EQ(console, c.line);
        EXPECT_FALSE(kit::initialised());
        EXPECT_FALSE(called("loadModuleMod"));
    }
    // A header the MOD player takes on sample records the library refuses:
    // the load fails, and the kit's report ends the run.
    pc::resetMachineForTest();
    std::string console;
    pc::setConsoleMirrorCapture(&console);
    kt::soundEnabled = true;
    writeFile("SOUND.CFG", settingsBytes(3));
    writeFile("ROSSZ.MOD", std::string(20, '\0') + std::string(930, '\xFF') + '\x01' + std::string(129, '\0') + "M.K." +
                               std::string(2916, '\0'));
    kt::startSound();
    EXPECT_EQ(machine_test::runToEnd([] { kt::playModule("ROSSZ.MOD"); }), 107);
    EXPECT_EQ(console, "Sound error: Invalid module file\n");
    EXPECT_TRUE(called("loadModuleMod"));
    EXPECT_FALSE(kit::initialised());
    pc::setConsoleMirrorCapture(nullptr);
}

TEST_F(MusicLayer, KitErrorsWithTheReadersOwnWords) {
    // Too little conventional memory for the 1084-byte header.
    writeFile("SOUND.CFG", settingsBytes(3));
    kt::startSound();
    pc::resetMemory(1000);
    EXPECT_EQ(machine_test::runToEnd([] { kt::playModule("KT#11_02.MOD"); }), 101);
    EXPECT_EQ(consoleOutput(),
              "Sound error: Nincs el\xc3\xa9g konvencion\xc3\xa1lis mem\xc3\xb3ria.\n"
              "             Pr\xc3\xb3\x62\xc3\xa1ld meg EMS-sel, vagy NOSOUND param\xc3\xa9terrel!\n");

    // A device the kit does not know fails to start; so does detection with
    // a WAV output that cannot be written.
    for (auto [device, audio] : {std::pair{int16_t(9), "none"}, std::pair{int16_t(-1), "wav:/nonexistent/x.wav"}}) {
        SCOPED_TRACE(device);
        pc::resetMachineForTest();
        host::setAudioSetting(audio);
        pc::setConsoleMirrorCapture(nullptr);
        std::string console;
        pc::setConsoleMirrorCapture(&console);
        kt::soundEnabled = true;
        writeFile("SOUND.CFG", settingsBytes(device));
        kt::startSound();
        EXPECT_EQ(machine_test::runToEnd([] { kt::playModule("KT#11_02.MOD"); }), 108);
        // One line of the program, wrapped at the 80th column of the screen.
        std::erase(console, '\n');
        EXPECT_EQ(console,
                  "Sound error: A hangk\xc3\xa1rty\xc3\xa1t nem siker\xc3\xbclt fel\xc3\xa9leszteni. "
                  "Pr\xc3\xb3\x62\xc3\xa1ld \xc3\xbajra be\xc3\xa1ll\xc3\xadtani a SETUP param\xc3\xa9terrel.");
    }
    pc::setConsoleMirrorCapture(nullptr);
}

TEST_F(MusicLayer, DamagedSettingsFileNeverCrashes) {
    // Too short: the kit cannot read its settings and says so.
    writeFile("SOUND.CFG", "\x03\x00\x01");
    EXPECT_EQ(machine_test::runToEnd([] { kt::startSound(); }), 104);
    EXPECT_NE(consoleOutput().find("Sound error: Unable to read file"), std::string::npos);

    // Rates and modes out of any range still play, at the nearest rate.
    for (auto [rate, mode, expectRate] : {std::tuple{uint16_t(0), int16_t(0), 8000},
                                          std::tuple{uint16_t(65535), int16_t(-1), 48000}}) {
        pc::resetMachineForTest();
        kt::soundEnabled = true, kt::musicPlaying = false;
        writeFile("SOUND.CFG", settingsBytes(3, rate, mode));
        startUpMusic();
        EXPECT_TRUE(kt::musicPlaying);
        EXPECT_EQ(kit::outputFormat().rate, expectRate);
    }
}

TEST_F(MusicLayer, VolumeReachesTheKitOnlyWhilePlaying) {
    writeFile("SOUND.CFG", settingsBytes(3));
    startUpMusic();
    ASSERT_TRUE(kt::musicPlaying);
    for (int v : {64, 0, 64}) kt::setMusicVolume(uint8_t(v));
    EXPECT_EQ(volumesSet(), (std::vector<int>{63, 64, 0, 64}));
    // A missing target leaves musicPlaying false: the kit hears nothing more.
    kt::stopMusic();
    kt::musicPlaying = kt::playModule("NINCS.MOD");
    kt::setMusicVolume(30);
    EXPECT_EQ(volumesSet().size(), 4u);
}

TEST_F(MusicLayer, FadeAtExitSteps15MsApartThenStops) {
    for (int start : {63, 64, 0}) {
        SCOPED_TRACE(start);
        pc::resetMachineForTest();
        fixture::installIssue(fixture::smallIssue());
        fixture::openIssue(false);
        kt::savedDataFileAttributes = 0;  // as start-up finds a plain data file
        kt::soundEnabled = true, kt::musicPlaying = false;
        writeFile("SOUND.CFG", settingsBytes(3));
        startUpMusic();
        ASSERT_TRUE(kt::musicPlaying);
        kt::musicVolume = uint8_t(start);
        const size_t from = kit::callLog().size();
        EXPECT_EQ(fixture::runUntilEnd([] { kt::shutDown(); }), 0);
        std::vector<kit::KitCall> fade;
        std::vector<std::string> after;
        for (size_t i = from; i < kit::callLog().size(); ++i) {
            const kit::KitCall& c = kit::callLog()[i];
            if (c.operation == "setMasterVolume")
                fade.push_back(c);
            else
                after.push_back(c.operation);
        }
        ASSERT_EQ(int(fade.size()), start);
        for (size_t i = 0; i < fade.size(); ++i) {
            EXPECT_EQ(fade[i].value, start - int(i));
            if (i) EXPECT_EQ(fade[i].micros - fade[i - 1].micros, 15000u);
        }
        EXPECT_EQ(after, (std::vector<std::string>{"stopModule", "freeModule", "close"}));
        EXPECT_FALSE(kit::initialised());
    }
}

} // namespace
