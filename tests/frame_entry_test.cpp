// Start-up pieces in process: the switches, the fatal errors, the two
// buffers, and the exit message.
#include <gtest/gtest.h>

#include <functional>

#include "archive/xms.h"
#include "common/endings.h"
#include "common/state.h"
#include "frame/startup.h"
#include "jokes/jokes.h"
#include "music/music.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/xms.h"
#include "pc/video.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace {

using fixture::IssueMachineTest;

// A console row as UTF-8, without its trailing blanks.
std::string consoleRow(int row) {
    // Each cell is decoded with the code page in force at that cell, so the tests can compare rows
    // with plain UTF-8 literals.
    std::string out;
    for (int x = 0; x < pc::ConsoleColumns; ++x) {
        const pc::ConsoleCell cell = pc::consoleCell(x, row);
        const char32_t c = pc::unicodeOf(cell.character, pc::consoleCodePage(x, row));
        // Code points below 800h take two bytes, the rest three: é is E9h, which gives C3h from
        // its upper bits and A9h from its low six.
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class Switches : public IssueMachineTest {};

// The word may stand anywhere inside a parameter, in either case, but one parameter must hold all
// of it: NO and SOUND given separately do not match, nor does "no sound" with its blank.
TEST_F(Switches, MatchAnywhereInAnyParameterAfterUpperCasing) {
    struct Case {
        std::vector<std::string> parameters;
        const char* word;
        bool match;
    } cases[] = {
        {{"NOSOUND"}, "NOSOUND", true},
        {{"nosound"}, "NOSOUND", true},
        {{"/NoSound"}, "NOSOUND", true},
        {{"-nosound"}, "NOSOUND", true},
        {{"xnosoundx"}, "NOSOUND", true},
        {{"alma", "korte", "/setup"}, "SETUP", true},
        {{"NOSOUN"}, "NOSOUND", false},
        {{"NO", "SOUND"}, "NOSOUND", false},
        {{"no sound"}, "NOSOUND", false},
        {{"xnoxmsnosoundx"}, "NOXMS", true},
        {{"xnoxmsnosoundx"}, "NOSOUND", true},
        {{"xnoxmsnosoundx"}, "KIMENT", false},
        {{}, "NOXMS", false},
    };
    for (const Case& c : cases) {
        pc::setCommandLine(c.parameters);
        // The brackets show in a failure message where one parameter ends and the next begins.
        std::string shown;
        for (const auto& p : c.parameters) shown += "[" + p + "]";
        EXPECT_EQ(kt::matchSwitch(c.word), c.match) << c.word << " in " << shown;
    }
}

TEST_F(Switches, OneParameterSwitchesSoundAndXmsOff) {
    pc::setCommandLine({"xnoxmsnosoundx"});
    // Both flags start as true so that the call itself has to clear them.
    kt::soundEnabled = true;
    kt::xmsAllowed = true;
    kt::parseSwitches();
    EXPECT_FALSE(kt::soundEnabled);
    EXPECT_FALSE(kt::xmsAllowed);

    // Without NOXMS on the command line the XMS flag must stay as it was, and the unknown word is
    // ignored.
    pc::setCommandLine({"/nosound", "semmi"});
    kt::soundEnabled = true;
    kt::xmsAllowed = true;
    kt::parseSwitches();
    EXPECT_FALSE(kt::soundEnabled);
    EXPECT_TRUE(kt::xmsAllowed);
}

TEST(FatalErrorText, LinesInTheProgramsCodePage) {
    struct Case {
        uint8_t code;
        const char* bytes;
    } cases[] = {
        {1, "Hiba a DAT file-ban!"},
        {2, "HIBA: Nincs el\x82g mem\xA2ria! (\x97gy 250K kellene...)"},
        {3, "HIBA: Hi\xA0nyzik a .DAT file!"},
        {5, "HIBA: Nem tal\xA0ltam VESA SVGA-t (T\x94lts be egy drivert, pl. UNIVBE)"},
        {6, "HIBA: Nincs el\x82g mem\xA2ria (500K kellene, vagy NOSOUND opci\xA2!)"},
        {99, "EZ A R\x90SZ M\x90G NINCS BEFEJEZVE!"},
        {0, ""}, {4, ""}, {7, ""}, {98, ""}, {255, ""},
    };
    // A code without a line must give an empty string, not a null pointer, which EXPECT_STREQ
    // would tell apart from "".
    for (const Case& c : cases) EXPECT_STREQ(kt::fatalErrorText(c.code), c.bytes) << int(c.code);
}

class FatalErrors : public IssueMachineTest {};

TEST_F(FatalErrors, PrintTheLineAndEndWithTheCode) {
    // The error number is also the exit status of the program.
    EXPECT_EQ(fixture::runUntilEnd([] { kt::fatalError(3); }), 3);
    EXPECT_EQ(consoleRow(0), "HIBA: Hiányzik a .DAT file!");
    EXPECT_EQ(consoleRow(1), "");

    // Clears the first error's line, so that row 0 can prove the second one prints nothing.
    pc::resetMachineForTest();
    EXPECT_EQ(fixture::runUntilEnd([] { kt::fatalError(4); }), 4);
    EXPECT_EQ(consoleRow(0), "");
    EXPECT_EQ(pc::whereY(), 1);  // a code without a line prints nothing
}

// A failed file access says which file on the text screen, in the program's
// code page, from the graphics screen too, and ends with the DOS error.
TEST_F(FatalErrors, AFailedFileAccessNamesTheFileOnTheTextScreen) {
    // The failing call, the DOS error it must end with, and the whole line expected on the screen.
    // The wording differs too: checkDataFile reports a file that could not be reached, fileFailure
    // with true one that could not be written.
    struct Case {
        std::function<void()> fail;
        int status;
        const char* line;
    } cases[] = {
        {[] { kt::checkDataFile(pc::DosReadFault); }, 30,
         "HIBA: Nem sikerült elérni a file-t: KT#11.DAT (DOS hiba: 30)"},
        {[] { kt::fileFailure(pc::DosWriteFault, "11-10-26.TXT", true); }, 29,
         "HIBA: Nem sikerült kiírni a file-t: 11-10-26.TXT (DOS hiba: 29)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        pc::resetMachineForTest();
        // The failure starts from graphics mode, so the text-mode check below only holds if the
        // error path switches back itself.
        kt::enterGraphicsMode();
        EXPECT_EQ(fixture::runUntilEnd(c.fail), c.status);
        EXPECT_EQ(pc::videoMode(), pc::VideoMode::Text3);
        EXPECT_EQ(consoleRow(0), c.line);
        // Column 15, counted from 0, is the ü of "sikerült". The raw code is checked because
        // consoleRow has already turned it into Unicode.
        EXPECT_EQ(pc::consoleCell(15, 0).character, 0x81) << "ü in the program's code page";
    }
    // A line already begun (the export's percentage) is ended first.
    pc::resetMachineForTest();
    // Written without a line end, so the cursor is still behind the percentage when the error
    // comes.
    pc::consoleWrite("A cikkek ... 5%");
    EXPECT_EQ(fixture::runUntilEnd([] { kt::fileFailure(pc::DosAccessDenied, "E002.TXT", true); }), 5);
    EXPECT_EQ(consoleRow(0), "A cikkek ... 5%");
    EXPECT_EQ(consoleRow(1), "HIBA: Nem sikerült kiírni a file-t: E002.TXT (DOS hiba: 5)");
}

TEST_F(FatalErrors, FreeTheXmsBlockOnceTheCopyHasBegun) {
    // The driver has 5000 KB and the program takes 4000. Only if the fatal error gives the block
    // back can the largest free block be 5000 again.
    pc::setXmsDriver(true, 5000);
    kt::allocateXms(4000);
    ASSERT_EQ(kt::xmsStatus, 1);
    // Set by hand to stand for an issue whose copy to XMS has begun.
    kt::LowMemoryMode = false;
    EXPECT_EQ(fixture::runUntilEnd([] { kt::fatalError(2); }), 2);
    EXPECT_EQ(pc::xmsQueryFree().largestKb, 5000);
}

TEST_F(FatalErrors, BufferNeedsMoreThan30000Bytes) {
    // Exactly 30000 bytes is not enough although the buffer is that long; one byte more is the
    // smallest amount that works.
    pc::resetMemory(30000);
    pc::FarPtr address;
    uint8_t* view = nullptr;
    EXPECT_EQ(fixture::runUntilEnd([&] { kt::allocateBuffer(address, view); }), 2);
    EXPECT_EQ(consoleRow(0), "HIBA: Nincs elég memória! (Úgy 250K kellene...)");

    pc::resetMachineForTest();
    pc::resetMemory(30001);
    EXPECT_EQ(fixture::runUntilEnd([&] { kt::allocateBuffer(address, view); }), -1);
    ASSERT_NE(view, nullptr);
    // The far address and the host pointer must lead to the same memory, over the full 30000
    // bytes.
    EXPECT_EQ(view, pc::hostPointer(address, 30000));
    view[29999] = 1;  // the whole buffer is ours
    // The second buffer then finds no room.
    EXPECT_EQ(fixture::runUntilEnd([&] { kt::allocateBuffer(address, view); }), 2);
}

class ExitMessage : public IssueMachineTest {};

TEST_F(ExitMessage, BannerEmptyLineAndTheMockError) {
    // The banner has to replace this line in row 0, which shows that the screen is cleared first.
    pc::consoleWriteLine("left over from the start-up");
    kt::showExitMessage();
    EXPECT_EQ(consoleRow(0), "KORVENTA #11 - magyar lemezújság, 11. szám");
    EXPECT_EQ(consoleRow(1), "");
    EXPECT_EQ(consoleRow(2), "WinErr: 815 Nincs elég memória! Csak 50.352.962 byte érhető el... ;)");
    EXPECT_EQ(consoleRow(3), "");
    // The cursor row counts from 1, so 4 is the empty row 3 below the message.
    EXPECT_EQ(pc::whereY(), 4);
    // Light grey on black, the usual text-mode attribute.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(pc::consoleCell(x, 2).attribute, 0x07);
}

} // namespace
