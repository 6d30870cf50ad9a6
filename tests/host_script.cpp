// The headless host: input scripts, their synchronisation, screenshots,
// text dumps, the end of a used-up script, and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/host.h"
#include "host/render.h"
#include "host/script.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/xms.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "support/machine_fixture.h"

namespace {

using machine_test::MachineTest;
using machine_test::runToEnd;
using ScriptTest = MachineTest;

// A program that echoes each key after some work that is not input: a
// delay, and only then the character on the text screen.
void echoKeys() {
    // The loop has no way out. The run ends when readKey asks for input and the script has none
    // left, and runToEnd then gives 70.
    for (;;) {
        uint8_t c = pc::readKey();
        // The wait stands between taking the key and showing it. A shot made as soon as the key
        // was read would find the old screen.
        pc::delay(100);
        pc::consoleWrite(std::string(1, char(c ? c : '?')));
    }
}

// A file that is missing comes back as an empty string, just like an empty one, so a caller that
// needs the file must check for that first.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A key must be worked off before the next command goes in. The first shot sits between a and b,
// the second after c, so the dumps show one and three characters.
TEST_F(ScriptTest, AShotAfterAKeyShowsTheScreenAfterThatKeyWasHandled) {
    script("key \"a\"\ntextshot one.txt\nkey \"b\"\nkey \"c\"\ntextshot two.txt\n");
    EXPECT_EQ(runToEnd(echoKeys), 70);
    std::string one = slurp("one.txt"), two = slurp("two.txt");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.substr(0, 2), "a ");
    EXPECT_EQ(two.substr(0, 4), "abc ");
}

TEST_F(ScriptTest, AShotWaitsForAHandlerThatReadsTheMouseWhileItDraws) {
    // Drawing the pointer reads the driver: that poll is not the program
    // waiting, and a shot there would show half of the key's work.
    script("key \"a\"\ntextshot half.txt\n");
    // The program waits by polling keyPressed, and its two mouse calls fall between A and B. A
    // shot let through at either of them would hold A alone.
    EXPECT_EQ(runToEnd([] {
                  for (;;) {
                      if (!pc::keyPressed()) continue;
                      pc::readKey();
                      pc::consoleWrite("A");
                      pc::mouseStatus();
                      pc::mouseStatus();
                      pc::consoleWrite("B");
                  }
              }),
              70);
    EXPECT_EQ(slurp("half.txt").substr(0, 3), "AB ");
}

TEST_F(ScriptTest, TextDumpHasCharactersThenAttributes) {
    pc::textColor(15);
    pc::textBackground(1);
    // Two bytes from different code pages: 0x93 is ő in the program's own, 0xFB is ű in code page
    // 852. The dump must turn both into UTF-8.
    pc::consoleWrite("\x93", pc::CodePage::Program);
    pc::consoleWrite("\xFB", pc::CodePage::Cp852);
    std::string dump = host::textScreenDump();
    std::istringstream lines(dump);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // 25 rows of characters, one empty row, then 25 rows of attributes: 25 + 1 + 25 = 51. An
    // ASSERT, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[0].substr(0, 4), "őű");
    EXPECT_EQ(rows[0].size(), 78u + 4u) << "80 cells, two of them two bytes long";
    EXPECT_EQ(rows[25], "");
    // Two hex digits a cell, background first: background 1 and colour 15 give 1F, and the
    // untouched third cell has 07. 80 cells make 160 digits.
    EXPECT_EQ(rows[26].substr(0, 6), "1F1F07");
    EXPECT_EQ(rows[26].size(), 160u);
}

// Fills the screen with one colour per key: mode 13h for digits, 101h otherwise.
void paintPerKey() {
    for (;;) {
        uint8_t c = pc::readKey();
        if (c >= '0' && c <= '9') {
            pc::biosSetMode(0x13);
            std::fill(pc::videoWindow(), pc::videoWindow() + 64000, uint8_t(c));
        } else {
            pc::vbeSetMode(0x101);
            // 640 x 480 = 307200 bytes do not fit one 65536-byte window. Four banks hold 262144,
            // so a fifth is needed for the last 45056; the window must be moved before each fill.
            for (uint16_t bank = 0; bank < 5; ++bank) {
                pc::vbeSetWindow(0, bank);
                std::fill(pc::videoWindow(), pc::videoWindow() + 65536, uint8_t(c));
            }
        }
        // Port 3C8h picks the palette entry, here the key's own code; three writes to 3C9h then
        // set red, green and blue in that order, from 0 to 63. '3' is 51, odd, so green is 63 and
        // the colour yellow; 'x' is 120, even, so it stays red.
        pc::portOut(0x3C8, c);
        pc::portOut(0x3C9, 63);
        pc::portOut(0x3C9, uint8_t(c & 1 ? 63 : 0));
        pc::portOut(0x3C9, 0);
    }
}

TEST_F(ScriptTest, ShotsHaveTheModesOwnSizeAndColours) {
    script("key \"3\"\nshot thirteen.png\nkey \"x\"\nshot vesa.png\n");
    EXPECT_EQ(runToEnd(paintPerKey), 70);
    host::Picture p;
    std::string error;
    ASSERT_TRUE(host::readPng("thirteen.png", &p, &error)) << error;
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    EXPECT_EQ(p.pixels[100 * 320 + 160], 0xFFFFFF00u) << "'3' is odd: red and green";
    ASSERT_TRUE(host::readPng("vesa.png", &p, &error)) << error;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.pixels[0], 0xFFFF0000u) << "'x' is even: red";
    // The last pixel is byte 479 * 640 + 639 = 307199, which is 45055 bytes into bank 4.
    EXPECT_EQ(p.pixels[479 * 640 + 639], 0xFFFF0000u) << "bank 4 shown too";
    // Text mode: 640x400 with the text font.
    pc::biosSetMode(0x03);
    pc::textColor(15);
    pc::consoleWrite("\xDB");
    ASSERT_TRUE(host::writeScreenPng("text.png", &error)) << error;
    ASSERT_TRUE(host::readPng("text.png", &p, &error)) << error;
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 400);
    EXPECT_EQ(p.pixels[8 * 640 + 4], 0xFFFFFFFFu) << "the full block is white";
    EXPECT_EQ(p.pixels[8 * 640 + 12], 0xFF000000u) << "the next cell is blank";
}

// Records every mouse state the program sees change.
std::vector<pc::MouseStatus> seen;
void watchMouse() {
    pc::mouseReset();
    // The first status call sees the driver as reset: input goes once the
    // program has shown that it waits for it.
    pc::MouseStatus last = pc::mouseStatus();
    // The state right after the reset is kept too, so the list starts with the pointer at 320,
    // 240.
    seen.push_back(last);
    for (;;) {
        pc::MouseStatus s = pc::mouseStatus();
        if (s.x != last.x || s.y != last.y || s.buttons != last.buttons) seen.push_back(s);
        last = s;
    }
}

TEST_F(ScriptTest, ClicksPressAndReleaseOnceThePressWasSeen) {
    seen.clear();
    script("move 100 200\nclick left 10 20\nclick right\npress left\nrelease left\nmove 700 500\n");
    EXPECT_EQ(runToEnd(watchMouse), 70);
    // Each command in turn; a click with a position moves there before it presses.
    struct State { int buttons, x, y; };
    // The buttons are bits, 1 for left and 2 for right. The click with a position gives three
    // states (move, press, release), the one without gives two; with the reset and the other four
    // commands that makes 10.
    const State expected[] = {{0, 320, 240}, {0, 100, 200}, {0, 10, 20}, {1, 10, 20}, {0, 10, 20}, {2, 10, 20},
                              {0, 10, 20},   {1, 10, 20}, {0, 10, 20}, {0, 639, 479}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].buttons, expected[i].buttons) << i;
        EXPECT_EQ(seen[i].x, expected[i].x) << i;
        EXPECT_EQ(seen[i].y, expected[i].y) << i << (i == 9 ? ": clamped to the limits" : "");
    }
}

TEST_F(ScriptTest, AClickIsHeldForSeveralStatusCalls) {
    // A wait loop reads the driver several times a pass (position first, the
    // buttons later): one status call that sees the press must not end it.
    script("click left 300 200\n");
    int callsSeeingThePress = 0;
    std::optional<int> status = runToEnd([&] {
        for (;;)
            if (pc::mouseStatus().buttons & 1) ++callsSeeingThePress;
    });
    EXPECT_EQ(status, 70);
    EXPECT_GE(callsSeeingThePress, 10);
}

TEST_F(ScriptTest, ACommandNeverTakenInIsGivenUpSoTheRunGoesOn) {
    // The program reads only keys: the click is never seen.
    script("click left 10 10\nkey \"x\"\n");
    testing::internal::CaptureStderr();
    // Called directly and not through runToEnd: the key comes after the click, so the call returns
    // once the click is given up, with the clock at ten seconds or more.
    EXPECT_EQ(pc::readKey(), 'x');
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(pc::clockMicros(), 10000000u);
    EXPECT_NE(said.find("test:1: the program did not take this in"), std::string::npos) << said;
}

TEST_F(ScriptTest, WaitsLetVirtualTimePass) {
    script("wait 500\nkey Esc\nwait 1200\n");
    uint64_t before = pc::clockMicros();
    EXPECT_EQ(pc::readKey(), 27);
    EXPECT_GE(pc::clockMicros() - before, 500000u);
    EXPECT_LT(pc::clockMicros() - before, 510000u);
    before = pc::clockMicros();
    // The last wait has nothing after it, but it must still run its 1200 ms before the script
    // counts as used up.
    EXPECT_EQ(runToEnd([] { pc::readKey(); }), 70) << "the wait ends, then the script is used up";
    EXPECT_GE(pc::clockMicros() - before, 1200000u);
}

TEST_F(ScriptTest, WithoutTheEndRulePollsJustLetTimePass) {
    endWhenInputUsedUp(false);
    uint64_t before = pc::clockMicros();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(pc::keyPressed());
    EXPECT_EQ(pc::clockMicros() - before, 100000u) << "a millisecond an empty poll";
}

TEST_F(ScriptTest, TypeGivesEachCharacterInTheProgramsCodePage) {
    // Inside the quotes # is text and a backslash lets a quote through; outside them # starts a
    // comment, which must not reach the program.
    script("type \"KT#11 ő\\\"\"  # a comment\n");
    std::string got;
    EXPECT_EQ(runToEnd([&] {
                  for (;;) got += char(pc::readKey());
              }),
              70);
    EXPECT_EQ(got, "KT#11 \x93\"");
}

TEST_F(ScriptTest, BadScriptsAreRefusedWithTheirLine) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"bogus", "test:1: unknown command 'bogus'"},
        {"# fine\nkey Foo", "test:2: unknown key name 'Foo'"},
        {"move 1", "test:1: move takes X and Y"},
        {"click middle", "test:1: click takes left or right, and optionally X and Y"},
        {"key \"ab\"", "test:1: key \"...\" takes one character; use type"},
        {"type \"open", "test:1: unclosed quote"},
        {"key \"\u00f4\"", "test:1: the character in key \"\u00f4\" has no byte in the code page"},
        {"wait soon", "test:1: wait takes milliseconds"},
        {"shot", "test:1: shot takes a file name"},
        {"key Enter\nmove 700 -5", "test:2: move takes X and Y"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host::appendScript(c.text, "test", &error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    // A script is taken whole or not at all: the last case has a good key before its bad move, and
    // even that key must not be queued.
    EXPECT_EQ(host::scriptCommandsLeft(), 0u);
}

// runProgram from the environment, as kt11 starts.
class EnvironmentTest : public MachineTest {
protected:
    // The variables are cleared before the saved ones are put back; the other way round would wipe
    // them again. One that was not set before is not in saved_ and stays unset.
    void TearDown() override {
        for (const char* v : {"KT11_HOST", "KT11_SCRIPT", "KT11_CLOCK", "KT11_VESA", "KT11_MOUSE",
                              "KT11_XMS_KB", "KT11_DOS_FREE", "KT11_DRIVE_C", "KT11_AUDIO"})
            unsetenv(v);
        for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        pc::resetMachineForTest();
        MachineTest::TearDown();
    }
    void SetUp() override {
        MachineTest::SetUp();
        for (const char* v : {"KT11_HOST", "KT11_CLOCK", "KT11_AUDIO", "KT11_DRIVE_C"})
            if (const char* value = getenv(v)) saved_.emplace_back(v, value);
    }
    static int run(void (*entry)()) {
        char name[] = "kt11";
        char parameter[] = "/nosound";
        char* argv[] = {name, parameter, nullptr};
        return pc::runProgram(2, argv, entry);
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The entry that run takes is a plain function pointer and cannot capture anything, so what it
// finds is handed to the tests in this global.
struct Seen {
    bool vesa, mouse;
    uint8_t xms;
    uint16_t xmsKb;
    uint32_t dosFree;
    bool virtualClock;
    std::vector<std::string> parameters;
} observed;

void observeMachine() {
    uint8_t buffer[512];
    observed.vesa = pc::vbeControllerInfo(buffer) == 0x4F;
    observed.mouse = pc::mouseReset();
    observed.xms = pc::xmsInstallationCheck();
    observed.xmsKb = pc::xmsQueryFree().largestKb;
    observed.dosFree = pc::dosLargestFreeBlock();
    observed.virtualClock = pc::virtualClockInUse();
    observed.parameters = pc::commandLine();
    pc::consoleWriteLine("observed");
    // Needs one key from the script. With none the run ends here with 70 and the 3 below is not
    // reached, so a status of 3 shows that the program went all the way through.
    pc::readKey();
    pc::endProgram(3);
}

TEST_F(EnvironmentTest, EveryVariableReachesTheMachine) {
    writeFile("in.txt", "key Enter\n");
    setenv("KT11_HOST", "headless", 1);
    setenv("KT11_SCRIPT", "in.txt", 1);
    setenv("KT11_CLOCK", "virtual", 1);
    setenv("KT11_VESA", "0", 1);
    setenv("KT11_MOUSE", "0", 1);
    setenv("KT11_XMS_KB", "3466", 1);
    setenv("KT11_DOS_FREE", "30001", 1);
    setenv("KT11_DRIVE_C", driveC().c_str(), 1);
    setenv("KT11_AUDIO", "wav:out.wav", 1);
    EXPECT_EQ(run(observeMachine), 3);
    EXPECT_FALSE(observed.vesa);
    EXPECT_FALSE(observed.mouse);
    EXPECT_EQ(observed.xms, 0x80);
    EXPECT_EQ(observed.xmsKb, 3466);
    EXPECT_EQ(observed.dosFree, 30001u);
    EXPECT_TRUE(observed.virtualClock);
    EXPECT_EQ(observed.parameters, std::vector<std::string>{"/nosound"});
    // The second run changes two variables and keeps the others. It needs the Enter once more, so
    // the script must be read again from its beginning.
    setenv("KT11_XMS_KB", "none", 1);
    setenv("KT11_VESA", "1", 1);
    EXPECT_EQ(run(observeMachine), 3);
    EXPECT_EQ(observed.xms, 0x00);
    EXPECT_TRUE(observed.vesa);
}

TEST_F(EnvironmentTest, AUsedUpScriptEndsTheRunWithSeventy) {
    writeFile("in.txt", "");
    setenv("KT11_HOST", "headless", 1);
    setenv("KT11_SCRIPT", "in.txt", 1);
    setenv("KT11_CLOCK", "virtual", 1);
    EXPECT_EQ(run(observeMachine), 70);
}

TEST_F(EnvironmentTest, MalformedValuesAreClearErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"KT11_HOST", "browser"}, {"KT11_CLOCK", "fast"},     {"KT11_VESA", "yes"},
        {"KT11_XMS_KB", "65536"}, {"KT11_DOS_FREE", "-1"},    {"KT11_AUDIO", "wav:"},
        {"KT11_SCRIPT", "no-such-script.txt"},
    };
    setenv("KT11_HOST", "headless", 1);
    for (auto [name, value] : cases) {
        SCOPED_TRACE(name);
        // The first case overwrites KT11_HOST itself, which is why the loop sets it back to
        // headless after the unset. So each run has one bad value and no more.
        setenv(name, value, 1);
        EXPECT_EQ(run(observeMachine), 2);
        unsetenv(name);
        setenv("KT11_HOST", "headless", 1);
    }
}

} // namespace
