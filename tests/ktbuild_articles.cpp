// Article sources: the code page view and its round trip.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ktbuild/articles.h"
#include "ktbuild/ktbuild.h"

namespace {

// Each char is converted to uint8_t, so letters above 7Fh keep their code page value even where
// char is signed.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(KtbuildArticleSource, HungarianLettersAndTheEscapeTakeTheirBytes) {
    std::vector<ktb::Diagnostic> faults;
    auto bytes = ktb::articleFromSource("őŐűŰÁÍÓÚ§áéö∩0", "a.TXT", &faults);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x93, 0xA7, 0x96, 0x98, 0x8F, 0x8D, 0x95, 0x97, 0x9D, 0xA0, 0x82, 0x94,
                                           0xEF, '0'}));
}

TEST(KtbuildArticleSource, LineEndsBecomeCrLfAndTheLastLineKeepsItsForm) {
    std::vector<ktb::Diagnostic> faults;
    // A bare LF gains its CR, while a source line that already ends in CR LF, as in the next case,
    // gets no second one.
    EXPECT_EQ(ktb::articleFromSource("T\nab\n", "a", &faults), bytesOf("T\r\nab\r\n"));
    EXPECT_EQ(ktb::articleFromSource("T\r\nab", "a", &faults), bytesOf("T\r\nab"));
    EXPECT_EQ(ktb::articleFromSource("", "a", &faults), bytesOf(""));
    EXPECT_TRUE(faults.empty());
}

TEST(KtbuildArticleSource, EveryByteHasItsOwnCharacterAndRoundTrips) {
    std::set<char32_t> seen;
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) {
        char32_t c = ktb::characterOfByte(uint8_t(b));
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
        uint8_t back = 0;
        // The assertion stops the test here, so back is compared only after it has been filled in.
        ASSERT_TRUE(ktb::byteOfCharacter(c, &back)) << b;
        EXPECT_EQ(back, b);
    }
    // Every byte, with lone CRs and LFs and a CR LF pair among them.
    std::vector<uint8_t> all;
    for (int b = 0; b < 256; ++b) all.push_back(uint8_t(b));
    // The tail after FFh holds a lone CR, x, two lone LFs, a lone CR, one CR LF pair and a closing
    // lone CR. Only the pair may turn into a line end; the others must come back as single bytes.
    all.insert(all.end(), {0x0D, 'x', 0x0A, 0x0A, 0x0D, 0x0D, 0x0A, 0x0D});
    std::vector<ktb::Diagnostic> faults;
    EXPECT_EQ(ktb::articleFromSource(ktb::articleToSource(all), "a", &faults), all);
    EXPECT_TRUE(faults.empty());
}

TEST(KtbuildArticleSource, LoneCrAndLfAreWrittenAsTheirGlyphs) {
    // The literals are split after AA and 99 because b and c are hex digits and would be read as
    // part of the escape.
    EXPECT_EQ(ktb::articleToSource(bytesOf("a\rb\nc\r\n")), "a\xE2\x99\xAA" "b\xE2\x97\x99" "c\n");
}

struct BadSource {
    const char* source;
    int line;
    const char* message;
};

TEST(KtbuildArticleSource, CharactersWithoutABytePointAtTheirLine) {
    const BadSource cases[] = {
        {"Title\nfine\nbad \xE2\x82\xAC sign\n", 3, "U+20AC has no byte"},  // €
        {"Title\n\tindented\n", 2, "U+0009 has no byte"},
        {"T\nx\xC3", 2, "malformed UTF-8"},
        {"T\n\xED\xA0\x80\n", 2, "malformed UTF-8"},  // a surrogate
        {"T\rx\n", 1, "a CR without LF"},
    };
    for (const BadSource& c : cases) {
        std::vector<ktb::Diagnostic> faults;
        ktb::articleFromSource(c.source, "issue/articles/X.TXT", &faults);
        // Exactly one fault is expected for each source, and the assertion also guards the
        // faults[0] accesses below.
        ASSERT_EQ(faults.size(), 1u) << c.source;
        EXPECT_EQ(faults[0].file, "issue/articles/X.TXT");
        EXPECT_EQ(faults[0].line, c.line) << c.source;
        EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].message;
    }
}

TEST(KtbuildArticleSource, UpperCasingMapsTheNineHungarianLettersOnce) {
    EXPECT_EQ(ktb::upperCaseByte('a'), 'A');
    EXPECT_EQ(ktb::upperCaseByte(0x93), 0xA7);
    EXPECT_EQ(ktb::upperCaseByte(0x96), 0x98);
    // Bytes that are already upper case map to themselves, so a second pass changes nothing.
    EXPECT_EQ(ktb::upperCaseByte(0xA7), 0xA7);
    EXPECT_EQ(ktb::upperCaseByte(0x8F), 0x8F);
    EXPECT_EQ(ktb::upperCaseByte('#'), '#');
}

} // namespace
