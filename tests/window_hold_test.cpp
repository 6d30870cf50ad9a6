// The window host keeps the program's last text screen, with its blinking
// cursor, until the reader presses a key: the built reader under Xvfb, driven
// by xdotool, the window read back with ImageMagick's import.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;
using reader_run::readText;

bool haveTools() {
    return std::system("command -v xvfb-run && command -v xdotool && command -v import >/dev/null 2>&1") == 0;
}

// Bright pixels in a part of the window, given in text-screen pixels (640x400).
int brightIn(const reader_run::Shot& shot, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1 * shot.height / 400; y < y2 * shot.height / 400; ++y)
        for (int x = x1 * shot.width / 640; x < x2 * shot.width / 640; ++x) {
            const reader_run::Rgb c = shot.at(x, y);
            n += c.r + c.g + c.b > 300;
        }
    return n;
}

// Starts the built reader in a window under Xvfb and drives it with the
// shell lines of `actions` ($id: the window, $pid: the reader); the run's
// files land in `work`.
void driveWindow(const fs::path& work, const std::string& actions) {
    const fs::path script = work / "drive.sh";
    std::ofstream(script) << "cd '" << (work / "run").string() << "'\n"
                          // SDL's display start-up leaks in libdbus, which is not ours to mend.
                          << "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" "
                          << "env -u KT11_SCRIPT KT11_HOST=window KT11_CLOCK=virtual KT11_AUDIO=none KT11_DRIVE_C='" << (work / "c").string()
                          << "' SDL_AUDIODRIVER=dummy '" << reader_run::binaryPath().string()
                          << "' NOSOUND > ../out.txt 2> ../err.txt &\n"
                          << "pid=$!\n"
                          << "for i in $(seq 200); do id=$(xdotool search --name 'KORVENTA 11' | head -1); "
                             "[ -n \"$id\" ] && break; sleep 0.1; done\n"
                          << "xdotool windowfocus --sync $id\n"
                          // The intro on the virtual clock is over in a moment, even for a
                          // sanitizer build on a busy machine; then the menu.
                          << "sleep 4; xdotool key --window $id space; sleep 1; xdotool key --window $id space\n"
                          << actions;
    const std::string command = "timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' bash '" + script.string() +
                                "' > '" + (work / "drive.log").string() + "' 2>&1";
    std::system(command.c_str());
}

TEST(WindowHold, TheExitMessageStaysWithItsCursorUntilAKey) {
    if (!reader_run::readerBuilt()) GTEST_SKIP() << "needs build/kt11 and the built issue";
    if (!haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
    const fs::path work = reader_run::makeWorkFolder("hold");
    reader_run::copyIssue(work);
    driveWindow(work, "sleep 2; xdotool key --window $id Escape; sleep 1; xdotool key --window $id i\n"
                      "sleep 3\n"
                      "for n in 1 2 3 4 5 6; do import -window $id ../hold$n.png; sleep 0.12; done\n"
                      "kill -0 $pid && echo running > ../held\n"
                      "xdotool key --window $id space\n"
                      "wait $pid; echo $? > ../status\n");

    EXPECT_EQ(readText(work / "held"), "running\n") << "the window closed before the key";
    EXPECT_EQ(readText(work / "status"), "0\n") << readText(work / "err.txt") << readText(work / "drive.log");
    int cursorOn = 0, cursorOff = 0;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        reader_run::Shot shot;
        ASSERT_TRUE(reader_run::readShot(work / ("hold" + std::to_string(n) + ".png"), &shot));
        // The banner on row 1 and the mock error on row 3 are shown.
        EXPECT_GT(brightIn(shot, 0, 0, 320, 16), 100);
        EXPECT_GT(brightIn(shot, 0, 32, 320, 48), 100);
        // The cursor sits where the exit message left it, at row 4, column 1.
        const int cursor = brightIn(shot, 0, 62, 8, 64);
        (cursor > 0 ? cursorOn : cursorOff)++;
        EXPECT_EQ(brightIn(shot, 8, 48, 640, 64), 0) << "nothing else on row 4";
    }
    EXPECT_GT(cursorOn, 0) << "the cursor is drawn";
    EXPECT_GT(cursorOff, 0) << "and blinks";
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

// A close or a signal asks the whole program to go: the shutdown runs and the
// window goes with it, without waiting for a key.
TEST(WindowHold, ASignalEndsTheRunWithoutHoldingTheWindow) {
    if (!reader_run::readerBuilt()) GTEST_SKIP() << "needs build/kt11 and the built issue";
    if (!haveTools()) GTEST_SKIP() << "needs xvfb-run, xdotool and ImageMagick";
    const fs::path work = reader_run::makeWorkFolder("holdsignal");
    reader_run::copyIssue(work);
    driveWindow(work, "sleep 2; kill -TERM $pid\n"
                      // One TERM is enough: the run is over well within these ten seconds.
                      "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
                      "kill -0 $pid 2>/dev/null && echo held > ../held && kill -TERM $pid\n"
                      "wait $pid; echo $? > ../status\n");

    EXPECT_FALSE(fs::exists(work / "held")) << "the window waited for more after the signal";
    EXPECT_EQ(readText(work / "status"), "143\n") << readText(work / "err.txt") << readText(work / "drive.log");
    EXPECT_NE(readText(work / "out.txt").find("KORVENTA"), std::string::npos) << "the shutdown's exit message";
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

} // namespace
