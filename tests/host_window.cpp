// The window host: under Xvfb it opens its window, presents what the PC
// drew and reads the picture back; without a display it is a PC without VESA.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "pc/host.h"
#include "host/window.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace {

bool haveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

uint32_t centrePixel(const host::Picture& p) {
    return p.pixels[size_t(p.height / 2) * size_t(p.width) + size_t(p.width / 2)] | 0xFF000000u;
}

void setEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    pc::portOut(0x3C8, index);
    pc::portOut(0x3C9, r);
    pc::portOut(0x3C9, g);
    pc::portOut(0x3C9, b);
}

// Run only under a display, by the test below.
TEST(WindowHost, DISABLED_UnderADisplay) {
    pc::resetMachineForTest();
    host::close();
    host::Config config;
    config.kind = host::Kind::Window;
    config.signals = false;
    std::string error;
    ASSERT_TRUE(host::open(config, &error)) << error;
    ASSERT_TRUE(host::displayAvailable()) << "no display under xvfb-run";
    uint8_t info[512];
    EXPECT_EQ(pc::vbeControllerInfo(info), 0x4F);
    SDL_Window* shown = nullptr;
    for (Uint32 id = 1; id < 16 && !shown; ++id) shown = SDL_GetWindowFromID(id);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(shown), "KORVENTA 11");

    // The key left of "1" gives the grave accent once; the text it typed is
    // not a second key.
    pc::clearKeyboard();
    {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = SDL_SCANCODE_GRAVE;
        down.key.keysym.sym = SDL_GetKeyFromScancode(SDL_SCANCODE_GRAVE);
        down.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&down);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.timestamp = down.key.timestamp;
        std::strcpy(text.text.text, "0");  // as a Hungarian layout types it
        SDL_PushEvent(&text);
        host::inputPoll(false);
        ASSERT_TRUE(pc::keyPressed());
        EXPECT_EQ(pc::readKey(), 0x60);
        EXPECT_FALSE(pc::keyPressed());
    }

    pc::vbeSetMode(0x101);
    setEntry(5, 63, 0, 0);
    for (uint16_t bank = 0; bank < 5; ++bank) {
        pc::vbeSetWindow(0, bank);
        std::fill(pc::videoWindow(), pc::videoWindow() + 65536, uint8_t(5));
    }
    host::windowPresentNow();
    host::Picture p;
    ASSERT_TRUE(host::windowReadPixels(&p));
    EXPECT_GE(p.width, 640);
    EXPECT_EQ(centrePixel(p), 0xFFFF0000u);

    // Mode 13h fills the same 4:3 screen.
    pc::biosSetMode(0x13);
    setEntry(7, 0, 0, 63);
    std::fill(pc::videoWindow(), pc::videoWindow() + 64000, uint8_t(7));
    host::windowPresentNow();
    ASSERT_TRUE(host::windowReadPixels(&p));
    EXPECT_EQ(centrePixel(p), 0xFF0000FFu);

    // Text mode: a white full block in the middle of the screen.
    pc::biosSetMode(0x03);
    pc::textColor(15);
    pc::textBackground(0);
    for (int row = 12; row <= 13; ++row) {
        pc::gotoXY(40, row);
        pc::consoleWrite("\xDB\xDB");
    }
    host::windowPresentNow();
    ASSERT_TRUE(host::windowReadPixels(&p));
    EXPECT_EQ(centrePixel(p), 0xFFFFFFFFu);

    // A quick tap: press and release in one batch of events. A wait loop that
    // reads the position and then the buttons still sees the press.
    pc::mouseReset();
    for (uint8_t type : {uint8_t(0), uint8_t(1)}) {
        SDL_Event e{};
        e.type = type == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 100, e.button.y = 100;
        SDL_PushEvent(&e);
    }
    // Polls with nothing new end in a sleep until the next event: stop at the release.
    int pressesSeen = 0, releasedAfter = 0;
    for (int poll = 0; poll < 200 && releasedAfter == 0; ++poll) {
        pc::mouseStatus();
        bool down = pc::mouseStatus().buttons & 1;
        if (down) ++pressesSeen;
        else if (pressesSeen) ++releasedAfter;
    }
    EXPECT_GT(pressesSeen, 0) << "the tap was lost";
    EXPECT_GT(releasedAfter, 0) << "the tap's release was lost";

    // A sleep to a far deadline ends when another thread (a signal's
    // watcher) posts a wake.
    pc::useVirtualClock(false);
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        host::wake();
    });
    const uint64_t before = pc::clockMicros();
    host::sleepUntil(before + 20000000);
    waker.join();
    EXPECT_LT(pc::clockMicros() - before, 10000000u) << "the wake did not end the sleep";
    host::close();
    pc::resetMachineForTest();
}

TEST(WindowHost, OpensDrawsAndPresentsUnderXvfb) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string command =
        // The display libraries keep a few allocations to the end; they are not ours.
        "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" "
        "xvfb-run -a -s '-screen 0 1600x1200x24' /proc/" + std::to_string(getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=WindowHost.DISABLED_UnderADisplay "
        ">window-test.log 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see window-test.log";
    std::remove("window-test.log");
}

TEST(WindowHost, WithoutADisplayItIsAPcWithoutVesa) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string wayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    pc::resetMachineForTest();
    host::close();
    host::Config config;
    config.kind = host::Kind::Window;
    config.signals = false;
    std::string error;
    testing::internal::CaptureStderr();
    bool opened = host::open(config, &error);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opened) << error;
    EXPECT_FALSE(host::displayAvailable());
    uint8_t info[512];
    EXPECT_EQ(pc::vbeControllerInfo(info), 0x00);
    EXPECT_NE(said.find("KT11_HOST=headless"), std::string::npos) << said;
    host::close();
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    pc::resetMachineForTest();
}

} // namespace
