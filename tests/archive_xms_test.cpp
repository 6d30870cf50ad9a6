// The XMS layer: moves of odd length, the block size, and the start-up copy
// with its three outcomes and its progress line.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive.h"
#include "archive/scramble.h"
#include "common/state.h"
#include "archive/xms.h"
#include "frame/startup.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/xms.h"
#include "support/fixture_issue.h"

namespace {

using fixture::IssueMachineTest;

// Tests the moves between conventional and extended memory and the start-up copy built on them.
// XmsMoves fills a block with a known pattern and checks after each fetch or store which bytes
// changed, with kt::xmsStatus telling whether the move succeeded. The tests in between check the
// size sum and the unscrambling without any driver. StartUpCopy then sets the driver's free size
// around the need worked out from the directory, and judges the copy by its console line, the mode
// chosen and the memory left.
class XmsMoves : public IssueMachineTest {
protected:
    void SetUp() override {
        IssueMachineTest::SetUp();
        kt::LowMemoryMode = false;
        // The transfer buffer has to exist before the first store, which takes the pattern from
        // it.
        kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
        kt::allocateXms(64);
        ASSERT_EQ(kt::xmsStatus, 1);
        // A known pattern in the block.
        const auto pattern = fixture::patternBytes(30000, 9);
        std::memcpy(kt::TransferBuffer, pattern.data(), 30000);
        kt::storeToXms(kt::TransferBuffer, 30000, 0);
        ASSERT_EQ(kt::xmsStatus, 1);
        block = pattern;
    }
    // What the first 30000 bytes of the block held after SetUp. Stores made by a test are not
    // entered here, so it serves as the old state.
    std::vector<uint8_t> block;
};

// An XMS driver moves only even lengths, so an odd fetch needs special care at its last byte. The
// case of 29999 from 1 ends exactly at the end of the pattern.
TEST_F(XmsMoves, OddFetchChangesExactlyTheRequestedBytes) {
    struct Case {
        uint32_t length, position;
    } cases[] = {{101, 1000}, {1, 0}, {29999, 1}, {1025, 333}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.position));
        // Into conventional memory (the record points at the buffer itself) ...
        std::memset(kt::TransferBuffer, 0xEE, 30000);
        kt::fetchFromXms(kt::TransferBuffer, c.length, c.position);
        EXPECT_EQ(kt::xmsStatus, 1);
        EXPECT_TRUE(std::equal(kt::TransferBuffer, kt::TransferBuffer + c.length, block.begin() + c.position));
        EXPECT_TRUE(std::all_of(kt::TransferBuffer + c.length, kt::TransferBuffer + 30000, [](uint8_t b) { return b == 0xEE; }));
        // ... and into a buffer of the caller's own, exactly as long as asked.
        std::vector<uint8_t> mine(c.length + 3, 0xEE);
        kt::fetchFromXms(mine.data(), c.length, c.position);
        EXPECT_EQ(kt::xmsStatus, 1);
        EXPECT_TRUE(std::equal(mine.begin(), mine.begin() + c.length, block.begin() + c.position));
        EXPECT_EQ(mine[c.length], 0xEE);
    }
}

TEST_F(XmsMoves, OddStoreCarriesOneMoreByteThatTheNextStoreOverwrites) {
    for (int i = 0; i < 101; ++i) kt::TransferBuffer[i] = uint8_t(0x30 + i);
    // A marker just behind the 101 bytes, to be recognised if the move takes it along.
    kt::TransferBuffer[101] = 0x55;
    kt::storeToXms(kt::TransferBuffer, 101, 2000);
    ASSERT_EQ(kt::xmsStatus, 1);
    std::vector<uint8_t> back(104);
    kt::fetchFromXms(back.data(), 104, 2000);
    for (int i = 0; i < 101; ++i) ASSERT_EQ(back[i], uint8_t(0x30 + i));
    EXPECT_EQ(back[101], 0x55);  // the byte after the source went along
    EXPECT_EQ(back[102], block[2102]);
    EXPECT_EQ(back[103], block[2103]);

    kt::TransferBuffer[0] = 0x77;
    // Position 2101 is where the marker landed. Stores in ascending order repair the extra byte
    // this way; one made later at a lower position could damage what follows it.
    kt::storeToXms(kt::TransferBuffer, 1, 2101);
    kt::fetchFromXms(back.data(), 104, 2000);
    EXPECT_EQ(back[101], 0x77);
    EXPECT_EQ(back[100], uint8_t(0x30 + 100));

    // From a buffer outside conventional memory the requested bytes land too.
    const std::string line = "Keresett sor\r\n!";  // 15 bytes
    kt::storeToXms(reinterpret_cast<const uint8_t*>(line.data()), 15, 5001);
    ASSERT_EQ(kt::xmsStatus, 1);
    // Starts one byte early, so that back[0] shows whether the store at the odd position 5001
    // touched its neighbour.
    kt::fetchFromXms(back.data(), 17, 5000);
    EXPECT_EQ(back[0], block[5000]);
    EXPECT_EQ(std::string(back.begin() + 1, back.begin() + 16), line);
}

TEST_F(XmsMoves, FailedMoveCountsNoBytes) {
    ktb::installDirectory(ktb::assemble(fixture::smallIssue()));
    const int story = kt::findEntry("11-10-26.TXT");
    ASSERT_EQ(kt::readWindow(story, 0, kt::TransferBuffer), kt::WindowSize);
    // Takes the block away under the reader, so that the next move must fail.
    kt::freeXms();
    EXPECT_EQ(kt::xmsStatus, 1);
    EXPECT_EQ(kt::readWindow(story, 0, kt::TransferBuffer), 0u);
    EXPECT_EQ(kt::xmsStatus, 0);
    // The position stands a whole window past the start of the entry although no byte arrived, so
    // a caller has to go by the count.
    EXPECT_EQ(kt::xmsPosition, uint32_t(kt::ArchiveDirectory[story].offset) + kt::WindowSize);
}

// Rounding comes before adding: 0 + 1 + 1 + 100 = 102, whereas the sum of all bytes, 107118, would
// give 104.
TEST(ArchiveSizeKb, SumsEachSizeRoundedDown) {
    std::memset(kt::ArchiveDirectory, 0, sizeof kt::ArchiveDirectory);
    EXPECT_EQ(kt::archiveSizeKb(), 0);
    kt::ArchiveDirectory[1].size = 1023;
    kt::ArchiveDirectory[2].size = 1024;
    kt::ArchiveDirectory[3].size = 2047;
    kt::ArchiveDirectory[370].size = 103024;  // 100.6 KB
    EXPECT_EQ(kt::archiveSizeKb(), 0 + 1 + 1 + 100);
    std::memset(kt::ArchiveDirectory, 0, sizeof kt::ArchiveDirectory);
}

// The wide steps and the tails: every byte of the range taken back, none
// beside it touched, for every start and length up to past two wide steps.
TEST(Unscramble, EveryStartAndLengthChangesExactlyItsBytes) {
    uint8_t original[128];
    // The factor 37 is odd, so all 128 values differ and a byte that was moved would be noticed.
    for (int i = 0; i < 128; ++i) original[i] = uint8_t(i * 37 + 5);
    for (uint32_t start = 0; start < 16; ++start)
        for (uint32_t length = 0; length <= 80; ++length) {
            uint8_t bytes[128];
            // A fresh copy for each case, because unscrambling works in place and a second pass
            // over the same bytes would undo the first.
            std::memcpy(bytes, original, sizeof bytes);
            kt::unscramble(bytes + start, length);
            for (uint32_t i = 0; i < 128; ++i) {
                const bool inside = i >= start && i < start + length;
                ASSERT_EQ(bytes[i], inside ? original[i] ^ kt::ScrambleKey : original[i])
                    << "start " << start << ", length " << length << ", byte " << i;
            }
        }
}

// 40 files of 25000 bytes: 960 KB by the table, 976 KB of data file.
std::vector<ktb::IssueFile> megabyteIssue() {
    std::vector<ktb::IssueFile> files;
    // The file's number seeds its pattern, so that files differ and a part copied to the wrong
    // place does not pass.
    for (int i = 0; i < 40; ++i) files.push_back({"F" + std::to_string(i) + ".PCX", fixture::patternBytes(25000, uint8_t(i))});
    files.push_back({"SEARCH.TXT", fixture::articleBytes("Kereses", 2)});
    return files;
}

class StartUpCopy : public IssueMachineTest {
protected:
    void SetUp() override {
        IssueMachineTest::SetUp();
        issue = fixture::installIssue(megabyteIssue());
        // A file of 25000 bytes counts as 24 KB, so the 40 files give 960 and the need is 1728 KB;
        // the search page adds nothing.
        need = kt::archiveSizeKb() + 768;
    }
    std::string run() {
        fixture::openIssue(true);
        pc::flushConsoleMirror();
        return consoleOutput();
    }
    ktb::BuiltIssue issue;
    uint16_t need = 0;
};

TEST_F(StartUpCopy, RefusedWhenTheNeedIsNotSmallerThanTheFreeSize) {
    ASSERT_EQ(need, 960 + 768);
    // A free size equal to the need is still too small: 1728 is refused, and 1729 in the next test
    // is enough.
    pc::setXmsDriver(true, need);
    EXPECT_EQ(run(), "Nincs (elég) XMS! \"Kis-memória\" üzemmód... \n");
    EXPECT_TRUE(kt::LowMemoryMode);
    EXPECT_EQ(pc::xmsQueryFree().largestKb, need);  // nothing allocated
}

TEST_F(StartUpCopy, OneKilobyteMoreCopiesThePlainDataFile) {
    pc::setXmsDriver(true, need + 1);
    // 25 dots leave two of the 27 blanks, so "Kész! " lands on the "]".
    EXPECT_EQ(run(), "Az adatok feltöltése az XMS memóriába: [" + std::string(25, '.') + "  Kész! \n");
    EXPECT_FALSE(kt::LowMemoryMode);
    // Of 1729 KB one is left, so the block taken is exactly as large as the need.
    EXPECT_EQ(pc::xmsQueryFree().largestKb, 1);

    std::vector<uint8_t> copy(issue.dataFile.size());
    kt::fetchFromXms(copy.data(), uint32_t(copy.size()), 0);
    ASSERT_EQ(kt::xmsStatus, 1);
    // The file stays scrambled on disk while the copy holds plain bytes, hence the key on the
    // file's side.
    for (size_t i = 0; i < copy.size(); ++i) ASSERT_EQ(copy[i], issue.dataFile[i] ^ kt::ScrambleKey) << i;
}

TEST_F(StartUpCopy, SilentWithoutADriverOrWhenNotAllowed) {
    pc::setXmsDriver(false, 0);
    EXPECT_EQ(run(), "");
    EXPECT_TRUE(kt::LowMemoryMode);

    pc::resetMachineForTest();
    fixture::installIssue(megabyteIssue());
    kt::LowMemoryMode = true;
    kt::releaseXmsMoveRecord(false);
    ASSERT_EQ(pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile), pc::DosOk);
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    // The opening steps are done by hand here so that the permission can be withdrawn between them
    // and the copy.
    kt::xmsAllowed = false;
    kt::copyArchiveToXms();
    pc::flushConsoleMirror();
    EXPECT_EQ(consoleOutput(), "");
    EXPECT_TRUE(kt::LowMemoryMode);
    // The whole free size is still there, so a copy that is not allowed takes no memory even with
    // a driver present.
    EXPECT_EQ(pc::xmsQueryFree().largestKb, 65535);
}

} // namespace
