// The start-up copy of the data file into XMS (read, unscramble, move in
// 30000-byte blocks) against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "archive/xms.h"
#include "frame/startup.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xms.h"

namespace {

// An issue of the demo's size: 370 files, about 2.7 MB.
std::vector<ktb::IssueFile> benchIssue() {
    std::vector<ktb::IssueFile> files;
    for (int i = 0; i < 370; ++i) {
        std::vector<uint8_t> bytes(size_t(3000 + (i * 7919) % 12000));
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 31 + i);
        files.push_back({"F" + std::to_string(i) + ".TXT", bytes});
    }
    return files;
}

size_t dataFileBytes = 0;
std::filesystem::path benchFolder;

void removeBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder, ignored);
}

void prepareMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    char folder[] = "/tmp/kt11-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    benchFolder = folder;
    std::atexit(removeBenchFolder);
    std::filesystem::current_path(folder);
    pc::resetMachineForTest();
    ktb::BuiltIssue issue = ktb::assemble(benchIssue());
    dataFileBytes = issue.dataFile.size();
    std::ofstream(kt::DataFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(issue.dataFile.data()), std::streamsize(issue.dataFile.size()));
    ktb::installDirectory(issue);
    if (pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile) != pc::DosOk) std::abort();
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    kt::allocateBuffer(kt::articleBufferAddress, kt::articleBuffer);
}

// The copy prints its progress line on the console, which is mirrored to
// stdout; keep it out of the report.
struct QuietStdout {
    int saved;
    QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void BM_StartUpCopyIntoXms(benchmark::State& state) {
    prepareMachine();
    QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        pc::setXmsDriver(true, 65535);  // a fresh driver: every block given back
        uint32_t position = 0;
        pc::dosSeek(kt::dataFile, 0, pc::SeekFrom::Start, &position);
        kt::LowMemoryMode = true;
        kt::xmsAllowed = true;
        state.ResumeTiming();
        kt::copyArchiveToXms();
        benchmark::DoNotOptimize(kt::xmsPosition);
    }
    if (kt::LowMemoryMode || kt::xmsPosition != dataFileBytes) state.SkipWithError("the copy did not happen");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dataFileBytes));
}
BENCHMARK(BM_StartUpCopyIntoXms)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
    prepareMachine();
    std::vector<uint8_t> from(dataFileBytes, 0x5A), to(dataFileBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dataFileBytes));
}
BENCHMARK(BM_MemcpyOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
