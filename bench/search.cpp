// The whole-issue search, from the data file and from the XMS copy, against
// one memchr pass over the same article bytes held in host memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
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

void searchIn(benchmark::State& state, bool xms) {
    prepareMachine();
    if (xms && !copied) {
        bench_machine::QuietStdout quiet;
        kt::LowMemoryMode = true;
        kt::xmsAllowed = true;
        kt::copyArchiveToXms();
        copied = !kt::LowMemoryMode;
        if (!copied) {
            state.SkipWithError("no XMS copy");
            return;
        }
    }
    kt::LowMemoryMode = !xms;
    for (auto _ : state) {
        kt::searchIssue(Term);
        benchmark::DoNotOptimize(kt::ArchiveDirectory[kt::EntryCount].size);
    }
    if (summaryHits() != expectedHits) state.SkipWithError("the search found other hits than the plain rule");
    state.counters["hits"] = expectedHits;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(articleBytes.size()));
}

void BM_SearchFromDataFile(benchmark::State& state) { searchIn(state, false); }
void BM_SearchFromXmsCopy(benchmark::State& state) { searchIn(state, true); }

// The reference: the same bytes, already plain in host memory, scanned once
// with memchr for the term's first letter.
void BM_MemchrPassOverTheSameBytes(benchmark::State& state) {
    prepareMachine();
    for (auto _ : state) {
        size_t found = 0;
        const uint8_t* p = articleBytes.data();
        const uint8_t* end = p + articleBytes.size();
        while (const void* hit = std::memchr(p, 'z', size_t(end - p))) {
            ++found;
            p = static_cast<const uint8_t*>(hit) + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(articleBytes.size()));
}

BENCHMARK(BM_MemchrPassOverTheSameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFromXmsCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFromDataFile)->Unit(benchmark::kMicrosecond);

} // namespace
