// Decoding and drawing a full-screen picture from the archive (header, 30000-
// byte blocks, banked writes, palette) against a memcpy of the screen's
// 307200 bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "archive/xms.h"
#include "common/state.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/pcx.h"
#include "screen/vesa.h"
#include "support/bench_machine.h"

namespace {

constexpr size_t ScreenBytes = 640 * 480;

// A backdrop-like picture: bands of flat colour (long runs) with noisy
// detail (single pixels, some above C0h) in between.
ktb::Picture benchPicture() {
    ktb::Picture p;
    p.width = 640;
    p.height = 480;
    p.pixels.resize(ScreenBytes);
    // The seed is fixed, so each call builds the same pixels; fullScreenPicture relies on that
    // when it makes the picture again to compare.
    uint32_t noise = 12345;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t v;
            // Blocks of 80x60 pixels alternate like a chessboard. At x=100, y=70 the sum is 1+1,
            // even, so the pixel is flat with value 10+70/20 = 13; at x=100, y=10 it is 1+0, odd,
            // and the pixel is noisy.
            if ((x / 80 + y / 60) % 2 == 0) {
                v = uint8_t(10 + y / 20);
            } else {
                noise = noise * 1103515245u + 12345u;
                // About one noisy pixel in four lands in 180..239; the others follow x through
                // 50..89.
                v = uint8_t((noise >> 16) % 4 == 0 ? 180 + (noise >> 20) % 60 : 50 + x % 40);
            }
            p.pixels[size_t(y) * 640 + x] = v;
        }
    // The value wraps after 255, so colour 85 gets the bytes 255, 0, 1.
    for (int i = 0; i < 768; ++i) p.palette[i] = uint8_t(i);
    return p;
}

void openBenchIssue(bool withXms) {
    // enterBenchFolder remembers a single folder for removal, so calling it again would leave the
    // earlier one on disk.
    static bool folderMade = false;
    if (!folderMade) {
        bench_machine::enterBenchFolder("picture");
        folderMade = true;
    }
    // The issue is opened anew on each call, with or without XMS, so nothing of the previous mode
    // may remain.
    pc::resetMachineForTest();
    std::vector<ktb::IssueFile> files(1);
    files[0].name = "KEP.PCX";
    files[0].bytes = ktb::encodePcx(benchPicture());
    fuzz_machine::openIssue(files, withXms);
    kt::displayState = {};
    kt::enterGraphicsMode();
}

void BM_MemcpyScreen(benchmark::State& state) {
    std::vector<uint8_t> from(ScreenBytes, 7), to(ScreenBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), ScreenBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ScreenBytes));
}
BENCHMARK(BM_MemcpyScreen);

void fullScreenPicture(benchmark::State& state, bool withXms) {
    openBenchIssue(withXms);
    kt::showFullScreenPicture("KEP.PCX");
    // One untimed drawing is checked first, so a wrong picture is never timed. Only the pixels are
    // compared, not the palette.
    if (std::memcmp(pc::videoMemory(), benchPicture().pixels.data(), ScreenBytes) != 0) {
        state.SkipWithError("the picture was not drawn as encoded");
        return;
    }
    for (auto _ : state) {
        kt::showFullScreenPicture("KEP.PCX");
        benchmark::ClobberMemory();
    }
    // The rate counts pixels drawn, not encoded bytes read, which puts it on the same scale as
    // BM_MemcpyScreen.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ScreenBytes));
}

void BM_FullScreenPictureFromDataFile(benchmark::State& state) { fullScreenPicture(state, false); }
BENCHMARK(BM_FullScreenPictureFromDataFile);

void BM_FullScreenPictureFromXms(benchmark::State& state) { fullScreenPicture(state, true); }
BENCHMARK(BM_FullScreenPictureFromXms);

// The inline form: line by line at a place, with the palette's upper entries.
void BM_PlacedPictureFromDataFile(benchmark::State& state) {
    openBenchIssue(false);
    for (auto _ : state) {
        kt::drawPictureAt("KEP.PCX", 0, 0, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ScreenBytes));
}
BENCHMARK(BM_PlacedPictureFromDataFile);

} // namespace
