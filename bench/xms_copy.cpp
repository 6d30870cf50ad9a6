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
#include "common/state.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xms.h"
#include "support/bench_machine.h"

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

void prepareMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    bench_machine::enterBenchFolder("xms-copy");
    pc::resetMachineForTest();
    ktb::BuiltIssue issue = ktb::assemble(benchIssue());
    dataFileBytes = issue.dataFile.size();
    fuzz_machine::writeIssue(issue);
    fuzz_machine::openDataFile();
}

void BM_StartUpCopyIntoXms(benchmark::State& state) {
    prepareMachine();
    // The copy prints its progress line on the console.
    bench_machine::QuietStdout quiet;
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
