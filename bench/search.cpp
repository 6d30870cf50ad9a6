// The whole-issue search, from the data file and from the XMS copy, each
// against one memchr pass over the same article bytes read the same way.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "common/state.h"
#include "archive/xms.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xms.h"
#include "reader/search.h"
#include "screen/vesa.h"
#include "support/bench_machine.h"

namespace {

const char* const Term = "zene";

// An issue of the demo's shape and size: 338 searchable articles of
// Hungarian-looking text (about 1 MB), the fixed pages, and pictures.
std::vector<ktb::IssueFile> benchIssue() {
    const char* words[] = {"a",      "zene",   "z\x82n\x82", "lemez", "k\x94nyv", "j\xA0t\x82k", "program",
                           "sz\x82p", "\x9Aj",  "g\x82p",    "hang",  "Zen\x82t", "mondat",     "\x99t",
                           "k\x82p",  "r\x82gi", "j\x94v\x93", "az",   "\x82s",    "demo",        "olvas\xA2"};
    const int wordCount = int(sizeof words / sizeof words[0]);
    uint32_t seed = 11;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<ktb::IssueFile> files;
    for (int i = 1; i <= 370; ++i) {
        std::string name = "A" + std::to_string(i) + ".TXT";
        if (i <= 28) name = "P" + std::to_string(i) + ".PCX";
        if (i == 366) name = "IMPRESUM.TXT";
        if (i == 367) name = "KILEP.TXT";
        if (i == 368) name = "BOOKMARK.TXT";
        if (i == 370) name = "SEARCH.TXT";
        std::string text = "Cikk " + std::to_string(i) + "\r\n";
        const size_t length = 1500 + next() % 4200;
        while (text.size() < length) {
            std::string line;
            while (line.size() < 64) line += std::string(words[next() % wordCount]) + " ";
            text += line + "\r\n";
        }
        files.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    }
    return files;
}

std::vector<uint8_t> articleBytes;  // the searchable articles, plain, back to back
int expectedHits = 0;
bool copied = false;

// The match rule read plainly, once, to check what the timed runs found.
int plainHits(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    std::string term = Term;
    kt::upperCaseName(term);
    int hits = 0;
    size_t m = 0;
    for (size_t i = from; i < to; ++i) {
        if (kt::upperCaseChar(bytes[i]) == uint8_t(term[m])) {
            if (++m == term.size()) ++hits, m = 0;
        } else {
            m = 0;
        }
    }
    return hits;
}

void prepareMachine() {
    static bool done = false;
    if (done) return;
    done = true;
    bench_machine::enterBenchFolder("search");
    pc::resetMachineForTest();
    pc::setXmsDriver(true, 65535);
    ktb::BuiltIssue issue = ktb::assemble(benchIssue());
    fuzz_machine::writeIssue(issue);
    for (int e = 1; e <= kt::EntryCount; ++e) {
        if (!kt::searchableEntry(e)) continue;
        const kt::DirectoryEntry& d = kt::ArchiveDirectory[e];
        const size_t start = articleBytes.size();
        for (int32_t k = 0; k < d.size; ++k) articleBytes.push_back(issue.dataFile[size_t(d.offset + k)] ^ kt::ScrambleKey);
        expectedHits += plainHits(articleBytes, start, articleBytes.size());
    }
    fuzz_machine::openDataFile();
    kt::enterGraphicsMode();
    kt::restoreUiColours();
}

int summaryHits() {
    const int entry = kt::findEntry("SEARCH.TXT");
    std::vector<uint8_t> page(size_t(kt::ArchiveDirectory[entry].size));
    kt::readArchiveBytes(entry, 0, page.data(), uint32_t(page.size()));
    const std::string text(page.begin(), page.end());
    const std::string head = "\x99sszesen \xEF" "4";
    const size_t at = text.find(head);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + head.size());
}

// Each mode in its own benchmark and its own loop: the machine is put in
// that mode (the XMS copy made first where it is needed) before the loop.
void enterMode(benchmark::State& state, bool xms) {
    prepareMachine();
    if (xms && !copied) {
        bench_machine::QuietStdout quiet;
        kt::LowMemoryMode = true;
        kt::xmsAllowed = true;
        // The copy reads on from where the data file stands, as at start-up.
        uint32_t position = 0;
        pc::dosSeek(kt::dataFile, 0, pc::SeekFrom::Start, &position);
        kt::copyArchiveToXms();
        copied = !kt::LowMemoryMode;
        if (!copied) state.SkipWithError("no XMS copy");
    }
    kt::LowMemoryMode = !xms;
}

void searchIn(benchmark::State& state, bool xms) {
    enterMode(state, xms);
    for (auto _ : state) {
        kt::searchIssue(Term);
        benchmark::DoNotOptimize(kt::ArchiveDirectory[kt::EntryCount].size);
    }
    if (summaryHits() != expectedHits) state.SkipWithError("the search found other hits than the plain rule");
    state.counters["hits"] = expectedHits;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(articleBytes.size()));
}

// The reference: the same article bytes read the same way as the search
// reads them (window by window, from the data file with the unscrambling or
// from the XMS copy), each window scanned once with memchr for the term's
// first letter.
void memchrPassIn(benchmark::State& state, bool xms) {
    enterMode(state, xms);
    std::vector<uint8_t> window(kt::WindowSize);
    size_t expected = size_t(std::count(articleBytes.begin(), articleBytes.end(), uint8_t('z')));
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (int e = 1; e <= kt::EntryCount; ++e) {
            if (!kt::searchableEntry(e)) continue;
            const int32_t size = kt::ArchiveDirectory[e].size;
            for (int32_t start = 0; start < size; start += int32_t(kt::WindowSize)) {
                const uint32_t n = uint32_t(std::min<int32_t>(size - start, int32_t(kt::WindowSize)));
                kt::readArchiveBytes(e, start, window.data(), n);
                const uint8_t* p = window.data();
                const uint8_t* end = p + n;
                while (const void* hit = std::memchr(p, 'z', size_t(end - p))) {
                    ++found;
                    p = static_cast<const uint8_t*>(hit) + 1;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != expected) state.SkipWithError("the pass read other bytes than the articles");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(articleBytes.size()));
}

void BM_SearchFromDataFile(benchmark::State& state) { searchIn(state, false); }
void BM_MemchrPassReadFromDataFile(benchmark::State& state) { memchrPassIn(state, false); }
void BM_SearchFromXmsCopy(benchmark::State& state) { searchIn(state, true); }
void BM_MemchrPassReadFromXmsCopy(benchmark::State& state) { memchrPassIn(state, true); }

BENCHMARK(BM_MemchrPassReadFromDataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFromDataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemchrPassReadFromXmsCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFromXmsCopy)->Unit(benchmark::kMicrosecond);

} // namespace
