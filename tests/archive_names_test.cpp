// Name operations of the archive: upper-casing with the Hungarian letters,
// the extension, and the look-up in the directory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "archive/archive.h"
#include "common/state.h"
#include "support/fixture_issue.h"

namespace {

// The nine accented letters of the program's code page, lower to upper.
const std::map<uint8_t, uint8_t> Accented = {
    {0xA0, 0x8F}, {0x82, 0x90}, {0x93, 0xA7}, {0xA3, 0x97}, {0x94, 0x99},
    {0xA1, 0x8D}, {0x96, 0x98}, {0xA2, 0x95}, {0x81, 0x9A},
};

// The expected value is worked out separately for each byte: 'a' to 'z' lose 32, the accented
// letters follow the table and the rest stay, so 0xA0 gives 0x8F while 0x8F remains 0x8F.
TEST(UpperCaseChar, MapsEveryByteOnceAndOnlyLettersChange) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int c = 0; c < 256; ++c) {
        const uint8_t byte = static_cast<uint8_t>(c);
        uint8_t expected = byte;
        if (byte >= 'a' && byte <= 'z') expected = static_cast<uint8_t>(byte - 32);
        if (auto it = Accented.find(byte); it != Accented.end()) expected = it->second;
        EXPECT_EQ(kt::upperCaseChar(byte), expected) << "byte " << c;
        // A capital is never a source: mapping twice changes nothing more.
        EXPECT_EQ(kt::upperCaseChar(kt::upperCaseChar(byte)), expected) << "byte " << c;
    }
}

// The last row gives its length explicitly, so the zero byte belongs to the name and the letter
// after it must be converted too.
TEST(UpperCaseName, CasesFromTheIssue) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"11-03-02.txt", "11-03-02.TXT"},
        {"fomenu.txt", "FOMENU.TXT"},
        {"KT#11_01.mod", "KT#11_01.MOD"},
        {"\x93\x96", "\xA7\x98"},          // ő ű
        {"\xA7\x98\x8F", "\xA7\x98\x8F"},  // capitals stay
        {"_exit", "_EXIT"},
        {"", ""},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        std::string name = c.in;
        kt::upperCaseName(name);
        EXPECT_EQ(name, c.out) << c.in;
    }
}

// The rule counts characters and does not look for a dot: "_OPTIONS" gives "ONS". A name shorter
// than three characters comes back whole.
TEST(ExtensionOf, LastThreeCharacters) {
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {
        {"KT#11_01.MOD", "MOD"}, {"_EXIT", "XIT"},      {"_OPTIONS", "ONS"},
        {"11-03-02.TXT", "TXT"}, {"MENUKEP.PCX", "PCX"}, {"ZENE.S3M", "S3M"},
        {"ABC", "ABC"},          {"AB", "AB"},           {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::extensionOf(c.name), c.extension) << c.name;
}

// The demo issue's directory order, every file a few bytes.
class FindEntry : public ::testing::Test {
protected:
    void SetUp() override { ktb::installDirectory(ktb::assemble(fixture::manifestIssue())); }
    // The directory is global, so its entries would otherwise still be there for whatever test
    // runs next.
    void TearDown() override { std::memset(kt::ArchiveDirectory, 0, sizeof kt::ArchiveDirectory); }
};

// Pins the position of each name in the demo issue; a change in the directory order shows up here.
TEST_F(FindEntry, FixedNamesAtTheirPlaces) {
    struct Case {
        const char* name;
        int entry;
    } cases[] = {
        {"FOMENU.TXT", 369}, {"SEARCH.TXT", 370}, {"BOOKMARK.TXT", 366}, {"HELP.TXT", 49},
        {"ZENEINK.TXT", 30}, {"IMPRESUM.TXT", 367}, {"MENUKEP.PCX", 2},   {"FOCIM.PCX", 5},
        {"VLLOGO.PCX", 22},  {"BIZTOS.PCX", 25},   {"OPTIO.PCX", 26},    {"OPTICSU.PCX", 23},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::findEntry(c.name), c.entry) << c.name;
}

// Result 0 stands for "not found". Case, a missing last letter and a space at either end all
// prevent a match, so a caller with a lower-case name has to convert it first, as the last lines
// do.
TEST_F(FindEntry, ExactComparisonOnly) {
    const char* missing[] = {"fomenu.txt", "FOMENU.TX", "FOMENU.TXT ", " FOMENU.TXT", "KILEP.TXT",
                             "_EXIT", "_OPTIONS", "KT#11_01.MOD"};
    for (const char* name : missing) EXPECT_EQ(kt::findEntry(name), 0) << name;
    std::string lower = "fomenu.txt";
    kt::upperCaseName(lower);
    EXPECT_EQ(kt::findEntry(lower), 369);
}

// Entry 300 lies before the original at 369, so the lowest index must be the one returned.
TEST_F(FindEntry, FirstOfTwoEqualNamesWins) {
    std::strcpy(kt::ArchiveDirectory[300].name, "FOMENU.TXT");
    EXPECT_EQ(kt::findEntry("FOMENU.TXT"), 300);
}

} // namespace
