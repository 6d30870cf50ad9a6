// Drawing one full page of 18x80 cells against a memset of the same 184320
// pixel bytes, and the time from a PgDn key to the rendered frame of the next
// page, through the PC layer on the headless machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/window.h"
#include "common/state.h"
#include "frame/startup.h"
#include "host/render.h"
#include "host/window.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "reader/commands.h"
#include "reader/viewer.h"
#include "screen/font.h"
#include "screen/vesa.h"

namespace {

constexpr int Pages = 400;
constexpr size_t PageBytes = 18 * 80 * 8 * 16;  // 184320

std::filesystem::path benchFolder;

void removeBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder, ignored);
}

// Lines of 80 characters, with a colour code and a link on every line so the
// markup paths are part of the work.
std::vector<uint8_t> pageArticle() {
    std::string text = "Benchmark\r\n";
    for (int line = 0; line < 18 * Pages; ++line) {
        std::string row = "\xEF" "2";
        for (int c = 0; c < 60; ++c) row += static_cast<char>('A' + (line + c) % 26);
        row += "\xEF'X.TXT'";
        for (int c = 0; c < 20; ++c) row += static_cast<char>('a' + (line * 3 + c) % 26);
        row += "\xEF\xEF";
        text += row + "\r\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

void prepareMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    char folder[] = "/tmp/kt11-bench-page-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    benchFolder = folder;
    std::atexit(removeBenchFolder);
    std::filesystem::current_path(folder);
    pc::resetMachineForTest();
    pc::useVirtualClock(true);  // the 50 ms page pause is by design, not drawing time
    ktb::BuiltIssue issue = ktb::assemble({{"FOMENU.TXT", {'M', '\r', '\n'}}, {"PAGE.TXT", pageArticle()}});
    std::ofstream(kt::DataFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(issue.dataFile.data()), std::streamsize(issue.dataFile.size()));
    ktb::installDirectory(issue);
    if (pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile) != pc::DosOk) std::abort();
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    kt::allocateBuffer(kt::articleBufferAddress, kt::articleBuffer);
    kt::enterGraphicsMode();
    kt::restoreUiColours();

    // The article open at its first page, as viewArticle leaves it.
    kt::openArticle = kt::findEntry("PAGE.TXT");
    kt::bodyStart = static_cast<int32_t>(std::strlen("Benchmark\r\n")) + 1;
    kt::pageCount = kt::ArchiveDirectory[kt::openArticle].pages;
    kt::textColour = 100;
    kt::selectedLink = 1;
    kt::highlightCountdown = -1;
}

void toFirstPage() {
    kt::moveToBodyStart();
    kt::currentPage = 1;
}

// Back to the first page without reading the window again: the window
// already holds the body from its start, and a page drawn after PgDn or PgUp
// refills only when the reader leaves it (here once every 17 pages or so).
// The refill of the first-page command is file reading, not drawing.
void toFirstPageInWindow() {
    kt::articlePosition = kt::bodyStart;
    kt::windowIndex = 1;
    kt::currentPage = 1;
    kt::textColour = 100;
}

// Some pages before the first timing, so that the first benchmark of a run
// does not pay for the processor coming up to speed.
void warmUp() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int i = 0; i < 5000; ++i) {
        toFirstPageInWindow();
        kt::drawPage();
    }
}

void BM_DrawFullPage(benchmark::State& state) {
    prepareMachine();
    toFirstPage();
    warmUp();
    pc::resetWindowMoves();
    for (auto _ : state) {
        toFirstPageInWindow();
        kt::drawPage();
        benchmark::DoNotOptimize(pc::videoMemory()[116 * 640 + 12]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
    // Bound by the drawing rules: a row-by-row cell on a bank's line changes
    // the window on its way up.
    state.counters["windowMovesPerPage"] = double(pc::windowMoves()) / double(state.iterations());
}
BENCHMARK(BM_DrawFullPage);

// The same on the path of a processor without AVX2 (two cells a store).
void BM_DrawFullPageWithoutQuadStores(benchmark::State& state) {
    prepareMachine();
    toFirstPage();
    warmUp();
    kt::useQuadStores(false);
    for (auto _ : state) {
        toFirstPageInWindow();
        kt::drawPage();
        benchmark::DoNotOptimize(pc::videoMemory()[116 * 640 + 12]);
    }
    kt::useQuadStores(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
}
BENCHMARK(BM_DrawFullPageWithoutQuadStores);

// The same drawing while a sound device is open and its thread mixes
// (SDL's dummy driver): interrupts go off for every glyph.
void BM_DrawFullPageWithSoundDeviceOpen(benchmark::State& state) {
    prepareMachine();
    toFirstPage();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const bool open = host::windowAudioOpen(44100, 2, 16, [](uint8_t* bytes, int frames) {
        std::memset(bytes, 0, size_t(frames) * 4);
    });
    if (!open) {
        state.SkipWithError("no sound device could be opened");
        return;
    }
    for (auto _ : state) {
        toFirstPageInWindow();
        kt::drawPage();
        benchmark::DoNotOptimize(pc::videoMemory()[116 * 640 + 12]);
    }
    host::windowAudioClose();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
}
BENCHMARK(BM_DrawFullPageWithSoundDeviceOpen);

void BM_MemsetPageBytes(benchmark::State& state) {
    std::vector<uint8_t> screen(PageBytes);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(screen.data(), value++, screen.size());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PageBytes));
}
BENCHMARK(BM_MemsetPageBytes);

// PgDn in the BIOS buffer, the command loop takes it and moves, the page is
// drawn, and the host renders the frame it would present.
void BM_KeyToPresentedPage(benchmark::State& state) {
    prepareMachine();
    toFirstPage();
    kt::drawPage();
    host::Picture frame;
    std::string result;
    uint16_t page = 0, link = 0;
    for (auto _ : state) {
        if (kt::currentPage >= Pages - 1) {
            toFirstPage();
            kt::drawPage();
        }
        pc::pushKey({0, 0x51});
        kt::runCommandLoop(result, page, link);
        kt::drawPage();
        host::renderScreen(&frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    if (!result.empty()) state.SkipWithError("the command loop left the article");
}
BENCHMARK(BM_KeyToPresentedPage);

// The frame rendering alone, to see what of the key-to-frame time is drawing.
void BM_RenderFrameOnly(benchmark::State& state) {
    prepareMachine();
    host::Picture frame;
    for (auto _ : state) {
        host::renderScreen(&frame);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_RenderFrameOnly);

} // namespace
