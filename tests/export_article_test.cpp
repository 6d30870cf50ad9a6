// One article to plain text: the masthead, the body without its heading and
// markup, then the pictures it shows; long articles in both read modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/state.h"
#include "archive/export.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/viewer.h"
#include "support/fixture_issue.h"

namespace {

namespace fs = std::filesystem;

// Runs the article export on an issue built for the test and checks the host files it leaves
// behind. install() builds and opens the issue in one of two read modes, the test calls
// kt::exportArticle, and the written file is compared with the masthead followed by an expected
// text given by hand. Pictures are compared with the bytes the built issue holds for them. The
// markup rules sit in one table of bodies and results, which also supplies articles to other
// tests.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The masthead carries markup of its own: it is written as stored.
const std::string Masthead = "Impresszum\r\n\xEF" "1KORVENTA\xEF" "0 11. sz\xA0m\r\n\xEF'FOMENU.TXT'vissza\xEF\xEF\r\n";

// Body text and what the export makes of it.
struct MarkupCase {
    const char* name;
    const char* what;
    // Starts after the heading: article() puts the title and its line end in front.
    std::string body;
    std::string expected;
};

// Many literals are cut after \xEF because a hex escape takes every hex digit that follows: \xEF0a
// in one piece would be a single, too large escape. The table is a local static, so it is built on
// the first call and the returned reference stays valid.
const std::vector<MarkupCase>& markupCases() {
    static const std::vector<MarkupCase> cases = {
        {"PLAIN.TXT", "ordinary text, line ends and control bytes stay", "egy\r\nk\x82t\x1A h\xA0rom\r\n\x01\x7F",
         "egy\r\nk\x82t\x1A h\xA0rom\r\n\x01\x7F"},
        {"PAIR.TXT", "0xEF 0xEF pairs are dropped", "a\xEF\xEF" "b\xEF\xEF\xEF\xEF" "c", "abc"},
        {"COLOUR.TXT", "every colour code 0..5 is dropped",
         "\xEF" "0a\xEF" "1b\xEF" "2c\xEF" "3d\xEF" "4e\xEF" "5f\xEF" "1\xEF" "2g", "abcdefg"},
        {"NOCOLOUR.TXT", "0xEF before a digit that is no colour keeps the digit", "x\xEF" "6\xEF" "9y", "x69y"},
        {"LINK.TXT", "link heads go, link texts stay",
         "L\xA0sd \xEF'CIKK.TXT:3'ezt a cikket\xEF\xEF \xC9s \xEF'_EXIT'kil\x82p\xEF\xEF!\r\n",
         "L\xA0sd ezt a cikket \xC9s kil\x82p!\r\n"},
        {"LINKCOL.TXT", "a colour code inside a link text is dropped too",
         "\xEF'X.TXT: 12'r\xEF" "3\xE9sz\xEF\xEF.", "r\xE9sz."},
        {"LETTER.TXT", "0xEF before an ordinary byte keeps that byte", "\xEF" "Abc \xEF \xEF\r\n", "Abc  \r\n"},
        {"CHAIN.TXT", "the kept byte may itself start markup",
         "\xEF\xEF\xEF" "1q \xEFZ\xEF" "2w \xEF\xEF\xEF'A.TXT'e\xEF\xEF", "q Zw e"},
        {"PICTURE.TXT", "a picture reference leaves no trace in the text", "k\xEF\"kep1.pcx\"\xE9p", "k\xE9p"},
        {"LONEEND.TXT", "a lone 0xEF at the very end is dropped", "abc\xEF", "abc"},
        {"OPENLINK.TXT", "a link head that never closes takes the rest", "a\xEF'NINCS.TXT v\x82ge", "a"},
        {"NOBODY.TXT", "an article that is only its heading", "", ""},
    };
    return cases;
}

// Lets other tests reuse a case's expected text. An unknown name records a failure and yields an
// empty string; the ASSERT macros cannot be used here because the function returns a value.
std::string expectedOf(const std::string& name) {
    for (const MarkupCase& c : markupCases())
        if (name == c.name) return c.expected;
    ADD_FAILURE() << "no markup case " << name;
    return std::string();
}

// The CR LF after the title ends the heading, so the export has a place to cut; with an empty body
// the file is just the title line.
ktb::IssueFile article(const std::string& name, const std::string& title, const std::string& body) {
    return {name, bytesOf(title + "\r\n" + body)};
}

// writeFile is made public here because the prepare functions of the last test call it through a
// reference to this class.
class ExportArticleTest : public fixture::IssueMachineTest {
public:
    using MachineTest::writeFile;

protected:
    ktb::BuiltIssue issue;

    std::vector<ktb::IssueFile> baseFiles() {
        std::vector<ktb::IssueFile> files;
        // 31000 bytes is more than one 30000-byte window, so this picture cannot be copied in one
        // go; KEP2 with its 700 bytes can.
        files.push_back({"KEP1.PCX", fixture::patternBytes(31000, 5)});
        files.push_back({"KEP2.PCX", fixture::patternBytes(700, 11)});
        files.push_back({"IMPRESUM.TXT", bytesOf(Masthead)});
        for (const MarkupCase& c : markupCases()) files.push_back(article(c.name, "C\xA1m: a heading", c.body));
        files.push_back({"HEADONLY.TXT", bytesOf("Csak c\xA1m, sorv\x82g n\x82lk\xA3l")});
        files.push_back(
            article("TWICE.TXT", "K\x82t k\x82p", "\xEF\"KEP1.PCX\"egy\r\n\xEF\"kep2.pcx\"\xEF\"Kep1.Pcx\"ketto\r\n"));
        std::string many;
        // For i = 1 this adds a reference to P1.PCX and then the text "1 ", so without its markup
        // the body reads "1 2 ... 22 ".
        for (int i = 1; i <= 22; ++i) many += "\xEF\"P" + std::to_string(i) + ".PCX\"" + std::to_string(i) + " ";
        files.push_back(article("MANY.TXT", "Sok k\x82p", many));
        for (int i = 1; i <= 22; ++i)
            files.push_back({"P" + std::to_string(i) + ".PCX", fixture::patternBytes(50, uint8_t(i))});
        files.push_back(article("FOMENU.TXT", "F\x93men\x81", "menu\r\n"));
        return files;
    }

    // The flag check proves that the issue opened in the mode asked for: without XMS the
    // low-memory mode must be on. A failed assertion leaves only this function, and the calling
    // test runs on.
    void install(const std::vector<ktb::IssueFile>& files, bool xms) {
        issue = fixture::installIssue(files);
        fixture::openIssue(xms);
        ASSERT_EQ(kt::LowMemoryMode, !xms);
    }

    std::vector<uint8_t> masthead() const { return fixture::plainBytes(issue, "IMPRESUM.TXT"); }
};

TEST_F(ExportArticleTest, MastheadThenTheBodyWithoutHeadingAndMarkup) {
    install(baseFiles(), false);
    for (const MarkupCase& c : markupCases()) {
        SCOPED_TRACE(c.what);
        // -1 means the call returned normally; a program end would give its exit status.
        EXPECT_EQ(fixture::runUntilEnd([&] { kt::exportArticle(c.name); }), -1);
        const std::vector<uint8_t> written = fixture::readHostFile(c.name);
        EXPECT_TRUE(written == joined(masthead(), bytesOf(c.expected)))
            << std::string(written.begin(), written.end());
    }
    // Without a line end the whole article is its heading.
    kt::exportArticle("HEADONLY.TXT");
    EXPECT_TRUE(fixture::readHostFile("HEADONLY.TXT") == masthead());
}

TEST_F(ExportArticleTest, AnOldFileIsReplacedAndOnlyTheArticlesOwnPicturesAreWritten) {
    install(baseFiles(), false);
    // The old file is longer than the new text, so a tail left over from it would break the
    // comparison.
    writeFile("LINK.TXT", std::string(70000, 'x'));
    kt::exportArticle("LINK.TXT");
    EXPECT_TRUE(fixture::readHostFile("LINK.TXT") == joined(masthead(), bytesOf(expectedOf("LINK.TXT"))));
    EXPECT_FALSE(fs::exists("CIKK.TXT"));  // a link target is not written
    kt::exportArticle("PICTURE.TXT");
    EXPECT_TRUE(fixture::readHostFile("KEP1.PCX") == fixture::plainBytes(issue, "KEP1.PCX"));
    EXPECT_FALSE(fs::exists("KEP2.PCX"));
}

TEST_F(ExportArticleTest, APictureShownTwiceIsListedTwiceAndWrittenWhole) {
    install(baseFiles(), false);
    kt::exportArticle("TWICE.TXT");
    EXPECT_TRUE(fixture::readHostFile("TWICE.TXT") == joined(masthead(), bytesOf("egy\r\nketto\r\n")));
    // The names are upper-cased in the list, in the order met; the list is
    // empty once the pictures are out.
    EXPECT_EQ(kt::pictureCount, 0);
    // Entries count from 1, and they can still be read here although the count is back at 0.
    EXPECT_EQ(kt::pictures[1].name, "KEP1.PCX");
    EXPECT_EQ(kt::pictures[2].name, "KEP2.PCX");
    EXPECT_EQ(kt::pictures[3].name, "KEP1.PCX");
    // KEP1 is larger than a window: it is whole after its second writing.
    EXPECT_TRUE(fixture::readHostFile("KEP1.PCX") == fixture::plainBytes(issue, "KEP1.PCX"));
    EXPECT_TRUE(fixture::readHostFile("KEP2.PCX") == fixture::plainBytes(issue, "KEP2.PCX"));
}

TEST_F(ExportArticleTest, PicturesPastTheTwentiethAreNotWritten) {
    install(baseFiles(), false);
    kt::exportArticle("MANY.TXT");
    std::string text;
    // The text keeps all 22 numbers: references past the twentieth lose their markup too, only
    // their pictures are not written.
    for (int i = 1; i <= 22; ++i) text += std::to_string(i) + " ";
    EXPECT_TRUE(fixture::readHostFile("MANY.TXT") == joined(masthead(), bytesOf(text)));
    for (int i = 1; i <= 22; ++i) {
        const std::string name = "P" + std::to_string(i) + ".PCX";
        SCOPED_TRACE(name);
        if (i <= 20)
            EXPECT_TRUE(fixture::readHostFile(name) == fixture::plainBytes(issue, name));
        else
            EXPECT_FALSE(fs::exists(name));
    }
}

// A long article whose markup straddles the window ends; the expected text
// is built beside it.
struct LongArticle {
    // The heading belongs to the bytes, since positions count from the start of the article, but
    // not to the expected text.
    std::string bytes = "Hossz\xA3 cikk\r\n";
    std::string expected;

    void text(const std::string& s) {
        bytes += s;
        expected += s;
    }
    void markup(const std::string& s) { bytes += s; }
    // Plain lines until the next byte stands at the article position.
    void fillTo(size_t position) {
        // Positions count from 1: fillTo(30000) stops at 29999 bytes, and the next one added is
        // the 30000th. A position already reached adds nothing.
        int n = 0;
        while (bytes.size() + 1 < position) {
            const size_t left = position - 1 - bytes.size();
            std::string line = "sor " + std::to_string(++n) + " \x82s \xA0rv\xA1zt\x96r\x93 t\xFCk\xF6rf\xA1r\x82gp\r\n";
            // A line that would overshoot is replaced by exactly as many z as are left, without a
            // line end.
            if (line.size() > left) line = std::string(left, 'z');
            text(line);
        }
    }
};

LongArticle longArticle() {
    LongArticle a;
    a.fillTo(30000);
    a.markup("\xEF" "3");  // 0xEF the last byte of window 1, its digit the first of window 2
    a.text("harmincezer");
    // The reference takes positions 59995 to 60005, so "kep2" ends window 2 and ".pcx" opens
    // window 3.
    a.fillTo(59995);
    a.markup("\xEF\"kep2.pcx\"");  // the name runs over into window 3
    // The head takes 89990 to 90004, so window 3 ends after "FOMENU.TX".
    a.fillTo(89990);
    a.markup("\xEF'FOMENU.TXT:2'");  // a link head over the end of window 3
    a.text("link");
    a.fillTo(120000);
    a.markup("\xEF\xEF");  // the pair split between windows 4 and 5
    a.fillTo(150000);
    a.markup("\xEF");  // dropped: the kept byte is the first of window 6
    a.text("Q v\x82ge\r\n");
    return a;
}

TEST_F(ExportArticleTest, ALongArticleIsExportedWholeInBothReadModes) {
    const LongArticle a = longArticle();
    ASSERT_GT(a.bytes.size(), 150000u);
    ASSERT_GT(a.expected.size(), 2 * 30000u);  // the transfer buffer fills several times
    for (bool xms : {false, true}) {
        SCOPED_TRACE(xms ? "from XMS" : "from the data file");
        std::vector<ktb::IssueFile> files = baseFiles();
        files.insert(files.begin() + 1, {"HOSSZU.TXT", bytesOf(a.bytes)});
        install(files, xms);
        // The window holds another article when the export begins.
        kt::exportArticle("LINK.TXT");
        EXPECT_EQ(fixture::runUntilEnd([] { kt::exportArticle("HOSSZU.TXT"); }), -1);
        const std::vector<uint8_t> written = fixture::readHostFile("HOSSZU.TXT");
        const std::vector<uint8_t> expected = joined(masthead(), bytesOf(a.expected));
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        // The long article's only picture reference is the one split after position 60000, so this
        // file proves that the name was put together again.
        EXPECT_TRUE(fixture::readHostFile("KEP2.PCX") == fixture::plainBytes(issue, "KEP2.PCX"));
        for (const char* name : {"HOSSZU.TXT", "KEP2.PCX", "LINK.TXT"}) fs::remove(name);
        pc::resetMachineForTest();
    }
}

TEST_F(ExportArticleTest, AFailedFileOperationEndsTheProgramWithTheDosError) {
    struct Case {
        const char* what;
        void (*prepare)(ExportArticleTest&);
        int status;
    };
    const Case cases[] = {
        {"the output cannot be created over a read-only file",
         [](ExportArticleTest& t) {
             t.writeFile("PAIR.TXT", "r\x82gi");
             ASSERT_EQ(pc::dosSetAttributes("PAIR.TXT", pc::AttrReadOnly), pc::DosOk);
         },
         pc::DosAccessDenied},
        {"the data file cannot be positioned through a handle that is not open",
         [](ExportArticleTest&) { kt::dataFile = 200; }, pc::DosInvalidHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(baseFiles(), false);
        // Has to follow install(), because the second case overwrites the handle of the issue just
        // opened.
        c.prepare(*this);
        EXPECT_EQ(fixture::runUntilEnd([] { kt::exportArticle("PAIR.TXT"); }), c.status);
        // Lifts the read-only attribute of the first case before the file is deleted.
        pc::dosSetAttributes("PAIR.TXT", 0);
        fs::remove("PAIR.TXT");
        pc::resetMachineForTest();
    }
}

} // namespace
