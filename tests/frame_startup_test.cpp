// The start-up of the built reader, end to end: build/kt11 on a copy of
// build/issue, headless on the virtual clock, its console mirrored to stdout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

const std::string Banner = "KORVENTA #11 - magyar lemezújság, 11. szám";
const std::string NoXmsLine = "Nincs (elég) XMS! \"Kis-memória\" üzemmód... ";
const std::string CopyPrefix = "Az adatok feltöltése az XMS memóriába: [";

struct ReaderRun {
    int status = -1;
    std::string out;
};

class StartUpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!reader_run::readerBuilt()) GTEST_SKIP() << "build/kt11 and build/issue are not built";
        work = reader_run::makeWorkFolder("e2e");
        ASSERT_FALSE(work.empty());
        std::ofstream(work / "empty.script") << "# nothing: the first wait for input ends the run\n";
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    void copyIssue(bool withDataFile) { reader_run::copyIssue(work, withDataFile); }

    ReaderRun runReader(const std::map<std::string, std::string>& env, const std::string& arguments = "") {
        const std::vector<std::pair<std::string, std::string>> pairs(env.begin(), env.end());
        ReaderRun r;
        r.status = reader_run::runReader(work, work / "empty.script", arguments, pairs).status;
        r.out = reader_run::readText(work / "out.txt");
        return r;
    }

    // The directory's total in whole KB per entry, and the data file's length.
    void readDirectory(uint32_t* totalKb, uint64_t* fileBytes) {
        *totalKb = 0;
        *fileBytes = 36;
        for (const reader_run::DirectoryRow& row : reader_run::readDirectoryTable()) {
            *totalKb += uint32_t(row.size / 1024);
            *fileBytes += row.size;
        }
    }

    fs::path work;
};

TEST_F(StartUpEndToEnd, NoVesaPrintsOnlyTheErrorLine) {
    copyIssue(true);
    const ReaderRun r = runReader({{"KT11_VESA", "0"}});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, "HIBA: Nem találtam VESA SVGA-t (Tölts be egy drivert, pl. UNIVBE)\n");
}

TEST_F(StartUpEndToEnd, TheTemporariesOfAnInterruptedRunGoAtTheNextStart) {
    copyIssue(true);
    fs::create_directories(work / "c" / "KT#11");
    const fs::path leftovers[] = {work / "run" / ".kt11-KT#11.CFG-Ab12Cd", work / "c" / "KT#11" / ".kt11-KT#11.CFG-x0Y1z2"};
    for (const fs::path& p : leftovers) std::ofstream(p) << "half a record";
    // Even a run that ends at its first check starts by clearing them.
    EXPECT_EQ(runReader({{"KT11_VESA", "0"}}).status, 5);
    for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(work / "run" / "KT#11.DAT"));
}

TEST_F(StartUpEndToEnd, MissingDataFileAfterTheBanner) {
    copyIssue(false);
    const ReaderRun r = runReader({});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, Banner + "\n\nHIBA: Hiányzik a .DAT file!\n");
}

TEST_F(StartUpEndToEnd, TooLittleMemoryForTheBuffers) {
    copyIssue(true);
    const std::string error2 = "HIBA: Nincs elég memória! (Úgy 250K kellene...)\n";
    for (const char* bytes : {"30000", "30001", "45000"}) {
        const ReaderRun r = runReader({{"KT11_DOS_FREE", bytes}});
        EXPECT_EQ(r.status, 2) << bytes;
        EXPECT_EQ(r.out, Banner + "\n\n" + error2) << bytes;
    }
    // Both buffers with their control blocks: past the memory test.
    const ReaderRun enough = runReader({{"KT11_DOS_FREE", "200000"}});
    EXPECT_NE(enough.status, 2);
    EXPECT_EQ(enough.out.find(error2), std::string::npos);
}

TEST_F(StartUpEndToEnd, XmsNeedMustBeSmallerThanTheFreeSize) {
    copyIssue(true);
    uint32_t totalKb = 0;
    uint64_t fileBytes = 0;
    readDirectory(&totalKb, &fileBytes);
    ASSERT_GT(totalKb, 0u);
    const uint32_t need = totalKb + 768;

    const ReaderRun refused = runReader({{"KT11_XMS_KB", std::to_string(need)}});
    EXPECT_NE(refused.out.find("\n" + NoXmsLine + "\n"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find(CopyPrefix), std::string::npos);

    // The bar's dots as the copy makes them: one a change of the rounded share.
    int dots = 0, shown = 0;
    for (uint64_t position = 0;;) {
        const uint64_t count = std::min<uint64_t>(30000, fileBytes - position);
        position += count;
        const int progress = int(std::lround(double(position / 1024) / totalKb * 25));
        if (progress != shown) ++dots, shown = progress;
        if (count != 30000) break;
    }
    // The row as it ends up: the dots go over the 27 blanks and the "]",
    // then "Kész! " two columns further on, over whatever the bar left there.
    std::vector<std::string> cells(28, " ");
    cells[27] = "]";
    const char* done[] = {"K", "é", "s", "z", "!", " "};
    cells.resize(std::max<size_t>(cells.size(), size_t(dots) + 8), " ");
    for (int i = 0; i < dots; ++i) cells[size_t(i)] = ".";
    for (int i = 0; i < 6; ++i) cells[size_t(dots + 2 + i)] = done[i];
    std::string expected = CopyPrefix;
    for (const std::string& c : cells) expected += c;

    const ReaderRun copied = runReader({{"KT11_XMS_KB", std::to_string(need + 1)}});
    EXPECT_NE(copied.out.find("\n" + expected + "\n"), std::string::npos) << copied.out;
    EXPECT_EQ(copied.out.find(NoXmsLine), std::string::npos);
    RecordProperty("progress_dots", dots);
}

TEST_F(StartUpEndToEnd, NoXmsSwitchPrintsNothingOfTheCopy) {
    copyIssue(true);
    for (const char* arguments : {"NOXMS", "/noxms", "xnoxmsnosoundx", "alma -NoXms"}) {
        for (const char* xmsKb : {"65535", "100"}) {
            const ReaderRun r = runReader({{"KT11_XMS_KB", xmsKb}}, arguments);
            EXPECT_EQ(r.out.find("XMS"), std::string::npos) << arguments << " " << xmsKb << ":\n" << r.out;
            EXPECT_EQ(r.out.rfind(Banner + "\n\n", 0), 0u) << arguments;
        }
    }
    // Without the switch the same machine copies.
    const ReaderRun r = runReader({{"KT11_XMS_KB", "65535"}}, "NOSOUN");
    EXPECT_NE(r.out.find(CopyPrefix), std::string::npos);
}

} // namespace
