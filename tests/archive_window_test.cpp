// Windows of archive files and generated pages, from the data file and from
// the copy in extended memory, on fixture issues.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "archive/archive.h"
#include "common/state.h"
#include "archive/xms.h"
#include "frame/shutdown.h"
#include "frame/startup.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/xms.h"
#include "support/fixture_issue.h"

namespace {

using fixture::IssueMachineTest;

// Checks that archive reads, generated pages and the shutdown give the right bytes whether the
// program works on the data file or on its copy in extended memory. Each test installs a fixture
// issue, opens it in one of the two modes, and compares what arrives in kt::articleBuffer with the
// plain bytes of the fixture. The archive keeps a current position between calls, so the "next"
// reads depend on the read before them. The shutdown tests then look at the file on the host,
// which a low-memory run cuts and an XMS run leaves as it was.
struct WindowRead {
    std::string name;
    int32_t start;
};

// What a caller may use of each window: count and the bytes up to the
// entry's end.
std::vector<std::vector<uint8_t>> readWindows(const std::vector<WindowRead>& reads, std::vector<uint32_t>* counts) {
    std::vector<std::vector<uint8_t>> out;
    for (const WindowRead& r : reads) {
        const int entry = kt::findEntry(r.name);
        const uint32_t count = kt::readWindow(entry, r.start, kt::articleBuffer);
        counts->push_back(count);
        // A window may run on into the following files, so only the part up to the entry's end is
        // kept. The start must not lie past that end: the negative difference would turn into a
        // huge unsigned limit.
        const uint32_t usable = std::min<uint32_t>(count, kt::ArchiveDirectory[entry].size - r.start);
        out.emplace_back(kt::articleBuffer, kt::articleBuffer + usable);
    }
    return out;
}

class ArchiveWindows : public IssueMachineTest {};

// The starts lie on both sides of the window size of 30000, and some windows reach past the end of
// their file. Reading the same list in both modes allows a direct comparison at the end.
TEST_F(ArchiveWindows, SameWindowInBothModesGivesThePlainBytes) {
    const auto files = fixture::smallIssue();
    const std::vector<WindowRead> reads = {
        {"11-10-26.TXT", 0},     {"11-10-26.TXT", 1},     {"11-10-26.TXT", 29999},
        {"11-10-26.TXT", 30000}, {"11-10-26.TXT", 60001}, {"MENUKEP.PCX", 0},
        {"MENUKEP.PCX", 4999},   {"SEARCH.TXT", 0},       {"SEARCH.TXT", 105},
    };
    ktb::BuiltIssue issue = fixture::installIssue(files);
    // The window from 60001 is only worth comparing if the file still has bytes there.
    ASSERT_GT(issue.entries[2].size, 60001 + 100);

    fixture::openIssue(false);
    ASSERT_TRUE(kt::LowMemoryMode);
    std::vector<uint32_t> lowCounts;
    const auto low = readWindows(reads, &lowCounts);

    // The copy is made right after the data file is opened, so start afresh.
    pc::dosClose(kt::dataFile);
    pc::resetMachineForTest();
    kt::releaseXmsMoveRecord(false);
    // The issue is installed again after the reset and before the second opening, so that the XMS
    // run starts from the same files.
    fixture::installIssue(files);
    fixture::openIssue(true);
    ASSERT_FALSE(kt::LowMemoryMode);
    std::vector<uint32_t> xmsCounts;
    const auto xms = readWindows(reads, &xmsCounts);

    for (size_t i = 0; i < reads.size(); ++i) {
        const auto plain = fixture::plainBytes(issue, reads[i].name);
        const std::vector<uint8_t> expected(plain.begin() + reads[i].start, plain.end());
        const size_t want = std::min<size_t>(expected.size(), kt::WindowSize);
        SCOPED_TRACE(reads[i].name + " from " + std::to_string(reads[i].start));
        EXPECT_EQ(xmsCounts[i], kt::WindowSize);
        // The copy in extended memory always fills the window, also with bytes behind the entry.
        // From the data file the count may be smaller, but it must cover what is left of the
        // entry.
        EXPECT_GE(lowCounts[i], want);
        ASSERT_EQ(low[i].size(), want);
        EXPECT_TRUE(std::equal(low[i].begin(), low[i].end(), expected.begin()));
        // The low-memory bytes have just been compared with the plain ones, so equality here
        // proves the XMS bytes as well.
        EXPECT_EQ(low[i], xms[i]);
    }
    // Only at the end of the data file does a window come back short.
    EXPECT_EQ(lowCounts.back(), 1u);
}

// The parameter goes straight to openIssue: true asks for the XMS copy, false for work on the data
// file.
class BothModes : public IssueMachineTest, public ::testing::WithParamInterface<bool> {};

// The second read gets no entry and no start; it has to go on at 5 + 30000 = 30005 by the position
// the first one left.
TEST_P(BothModes, NextWindowContinuesAfterThePrevious) {
    ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
    fixture::openIssue(GetParam());
    const auto plain = fixture::plainBytes(issue, "11-10-26.TXT");
    const int entry = kt::findEntry("11-10-26.TXT");
    ASSERT_EQ(kt::readWindow(entry, 5, kt::articleBuffer), kt::WindowSize);
    EXPECT_TRUE(std::equal(kt::articleBuffer, kt::articleBuffer + 30000, plain.begin() + 5));
    ASSERT_EQ(kt::readNextWindow(kt::articleBuffer), kt::WindowSize);
    EXPECT_TRUE(std::equal(kt::articleBuffer, kt::articleBuffer + 30000, plain.begin() + 30005));

    // Short reads into a caller's own array, odd lengths included.
    std::vector<uint8_t> mine(777, 0xEE);
    ASSERT_EQ(kt::readArchiveBytes(entry, 100, mine.data(), 775), 775u);
    // Goes on at 100 + 775 = 875. Together the two reads fill 776 of the 777 bytes, and the last
    // 0xEE shows that nothing was written beyond them.
    ASSERT_EQ(kt::readNextArchiveBytes(mine.data() + 775, 1), 1u);
    EXPECT_TRUE(std::equal(mine.begin(), mine.begin() + 776, plain.begin() + 100));
    EXPECT_EQ(mine[776], 0xEE);
}

// A search page far larger than its built-in 106 bytes, written while other
// files are read between its lines, reads back whole.
TEST_P(BothModes, GeneratedSearchPageReadsBackWhole) {
    ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
    fixture::openIssue(GetParam());
    const int search = kt::findEntry("SEARCH.TXT");
    const int story = kt::findEntry("11-10-26.TXT");
    const auto storyBytes = fixture::plainBytes(issue, "11-10-26.TXT");

    std::string expected;
    kt::GeneratedPage page;
    kt::beginGeneratedPage(page, search);
    for (int i = 1; i <= 700; ++i) {
        // The number of stars runs from 80 to 86, so lines of odd and even length alternate and
        // the page is written at odd positions too.
        std::string line = "Talalat " + std::to_string(i) + std::string(80 + i % 7, '*');
        kt::writeGeneratedPage(page, line);
        // The page writer adds the line end itself, so the expected text needs it as well.
        expected += line + "\r\n";
        // Reading another file moves the archive's current position, so the page has to keep its
        // own place for the next line.
        ASSERT_EQ(kt::readWindow(story, i * 10, kt::articleBuffer), kt::WindowSize);
        ASSERT_EQ(kt::articleBuffer[0], storyBytes[i * 10]);
    }
    kt::endGeneratedPage(page, 39);
    // The shortest line takes 8 + 1 + 80 + 2 = 91 bytes, so 700 lines give at least 63700 and the
    // page needs a third window.
    ASSERT_GT(expected.size(), 2 * kt::WindowSize);
    EXPECT_EQ(kt::ArchiveDirectory[search].size, int32_t(expected.size()));
    EXPECT_EQ(kt::ArchiveDirectory[search].pages, 39);

    std::string back;
    uint32_t count = kt::readWindow(search, 0, kt::articleBuffer);
    while (back.size() < expected.size()) {
        // A count of zero would leave the text as short as it was and keep the loop running for
        // ever.
        ASSERT_GT(count, 0u);
        back.append(reinterpret_cast<char*>(kt::articleBuffer),
                    std::min<size_t>(count, expected.size() - back.size()));
        count = kt::readNextWindow(kt::articleBuffer);
    }
    EXPECT_EQ(back, expected);
}

// The bookmark page is rewritten in its room; what the old page had beyond
// the new size stays, and the next file is untouched.
TEST_P(BothModes, BookmarkPageRewrittenInItsOwnPlace) {
    ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
    fixture::openIssue(GetParam());
    const int bookmark = kt::findEntry("BOOKMARK.TXT");
    const auto old = fixture::plainBytes(issue, "BOOKMARK.TXT");
    kt::GeneratedPage page;
    kt::beginGeneratedPage(page, bookmark);
    kt::writeGeneratedPage(page, "Jelek");  // 7 bytes, odd
    kt::endGeneratedPage(page, 1);
    ASSERT_EQ(kt::ArchiveDirectory[bookmark].size, 7);

    // The room is as long as the old page, although the directory now says 7; readArchiveBytes
    // goes by the length it is given.
    std::vector<uint8_t> room(old.size());
    ASSERT_EQ(kt::readArchiveBytes(bookmark, 0, room.data(), uint32_t(room.size())), room.size());
    EXPECT_EQ(std::string(room.begin(), room.begin() + 7), "Jelek\r\n");
    // Byte 7 is left out of the comparison: a store of 7 bytes to extended memory may carry one
    // byte more.
    EXPECT_TRUE(std::equal(room.begin() + 8, room.end(), old.begin() + 8));

    const int impresum = kt::findEntry("IMPRESUM.TXT");
    const auto next = fixture::plainBytes(issue, "IMPRESUM.TXT");
    ASSERT_GE(kt::readWindow(impresum, 0, kt::articleBuffer), next.size());
    EXPECT_TRUE(std::equal(next.begin(), next.end(), kt::articleBuffer));
}

INSTANTIATE_TEST_SUITE_P(Modes, BothModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "XmsCopy" : "DataFile"; });

class ShutdownOfTheDataFile : public IssueMachineTest {};

TEST_F(ShutdownOfTheDataFile, LowMemoryRunEndsTwoBytesIntoTheSearchPage) {
    for (bool generate : {false, true}) {
        SCOPED_TRACE(generate ? "after a search page" : "without a search");
        pc::resetMachineForTest();
        ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
        fixture::openIssue(false);
        const int search = kt::findEntry("SEARCH.TXT");
        if (generate) {
            kt::GeneratedPage page;
            kt::beginGeneratedPage(page, search);
            for (int i = 0; i < 500; ++i) kt::writeGeneratedPage(page, "egy hosszabb talalati sor a keresesbol");
            kt::endGeneratedPage(page, 28);
            // The search page is the last entry, so its 500 lines of 40 bytes, 20000 in all, make
            // the data file grow.
            EXPECT_GT(fixture::readHostFile(kt::DataFileName).size(), issue.dataFile.size());
        }
        EXPECT_EQ(fixture::runUntilEnd([] { kt::shutDown(); }), 0);
        const auto after = fixture::readHostFile(kt::DataFileName);
        const size_t cut = size_t(issue.entries.back().offset) + 2;
        ASSERT_EQ(after.size(), cut);
        // After a search the two remaining bytes belong to the new page, so the comparison with
        // the original file holds only without one.
        if (!generate) EXPECT_TRUE(std::equal(after.begin(), after.end(), issue.dataFile.begin()));

        // The next run reads those 2 bytes of the search page from the data file.
        pc::resetMachineForTest();
        // Only the directory is put back, with the original sizes; the data file has to stay as
        // the shutdown cut it.
        ktb::installDirectory(issue);
        fixture::openIssue(false);
        EXPECT_EQ(kt::readWindow(search, 0, kt::articleBuffer), 2u);
    }
}

// Generated pages go into the copy here, so even two rewritten pages must leave no trace in the
// file.
TEST_F(ShutdownOfTheDataFile, XmsRunLeavesTheDataFileByteForByte) {
    ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
    fixture::openIssue(true);
    ASSERT_FALSE(kt::LowMemoryMode);
    for (const char* name : {"SEARCH.TXT", "BOOKMARK.TXT"}) {
        kt::GeneratedPage page;
        kt::beginGeneratedPage(page, kt::findEntry(name));
        for (int i = 0; i < 50; ++i) kt::writeGeneratedPage(page, "sor");
        kt::endGeneratedPage(page, 3);
    }
    // Taken while the copy still occupies its block, so the free size has to be larger after the
    // shutdown.
    const uint16_t freeBefore = pc::xmsQueryFree().largestKb;
    EXPECT_EQ(fixture::runUntilEnd([] { kt::shutDown(); }), 0);
    EXPECT_EQ(fixture::readHostFile(kt::DataFileName), issue.dataFile);
    // The block went back to the driver.
    EXPECT_GT(pc::xmsQueryFree().largestKb, freeBefore);
}

// The low-memory run must cut the file although it began as read-only, so the bit has to be lifted
// for the run and set again at its end.
TEST_F(ShutdownOfTheDataFile, ReadOnlyDataFileIsReadOnlyAgainAfterANormalEnd) {
    for (bool xms : {false, true}) {
        SCOPED_TRACE(xms ? "XMS copy" : "data file");
        pc::resetMachineForTest();
        pc::setXmsDriver(xms, 65535);
        ktb::BuiltIssue issue = fixture::installIssue(fixture::smallIssue());
        ASSERT_EQ(chmod(kt::DataFileName, 0444), 0);
        uint16_t attributes = 0;
        ASSERT_EQ(pc::dosGetAttributes(kt::DataFileName, &attributes), pc::DosOk);
        ASSERT_TRUE(attributes & pc::AttrReadOnly);

        // The fixture issue has no modules: without NOSOUND the start-up would wait for a key.
        pc::setCommandLine({"NOSOUND"});
        kt::startUp();
        EXPECT_EQ(kt::LowMemoryMode, !xms);
        EXPECT_TRUE(kt::savedDataFileAttributes & pc::AttrReadOnly);
        EXPECT_EQ(fixture::runUntilEnd([] { kt::shutDown(); }), 0);

        ASSERT_EQ(pc::dosGetAttributes(kt::DataFileName, &attributes), pc::DosOk);
        EXPECT_TRUE(attributes & pc::AttrReadOnly);
        struct stat info {};
        ASSERT_EQ(stat(kt::DataFileName, &info), 0);
        // None of the three write bits may be set, for owner, group or others.
        EXPECT_EQ(info.st_mode & 0222, 0u);
        const auto after = fixture::readHostFile(kt::DataFileName);
        EXPECT_EQ(after.size(), xms ? issue.dataFile.size() : size_t(issue.entries.back().offset) + 2);
        // Makes the file writable again so that the next pass can install its issue over it.
        chmod(kt::DataFileName, 0644);
    }
}

} // namespace
