// The editor's warnings: unreachable entries, lines the screen cuts off,
// bytes that show as nothing; each at its source and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ktbuild/editor.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::string cells(int n) { return std::string(size_t(n), 'x'); }

std::vector<ktb::Diagnostic> warningsOf(const std::vector<ktb::IssueFile>& files) {
    ktb::IssueSources sources;
    for (const ktb::IssueFile& f : files) sources.paths.push_back("src/" + f.name);
    return ktb::editorWarnings(files, sources);
}

std::vector<std::string> unreachable(const std::vector<ktb::Diagnostic>& warnings) {
    std::vector<std::string> names;
    for (const ktb::Diagnostic& d : warnings)
        if (d.message.rfind("unreachable", 0) == 0) names.push_back(d.file);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EditorReach, FollowsLinksAndPictureCodesFromTheMenuAndTheReadersOwnEntries) {
    // The menu reaches A (upper-cased, with a page), A shows a picture and
    // links B; C and D only link each other; HELP.TXT and the buttons are the
    // reader's own, and what HELP.TXT links is reached through it.
    const std::vector<ktb::IssueFile> files = {
        {"FOMENU.TXT", bytesOf("Menu\r\n\xEF'a.txt:3'A\xEF\xEF\r\n")},
        {"A.TXT", bytesOf("A\r\n\xEF\"kep.pcx\"\xEF'B.TXT'B\xEF\xEF\r\n")},
        {"B.TXT", bytesOf("B\r\nno links\r\n")},
        {"KEP.PCX", bytesOf("not looked at here")},
        {"C.TXT", bytesOf("C\r\n\xEF'D.TXT'D\xEF\xEF\r\n")},
        {"D.TXT", bytesOf("D\r\n\xEF'C.TXT'C\xEF\xEF\r\n")},
        {"HELP.TXT", bytesOf("Help\r\n\xEF'E.TXT'E\xEF\xEF\r\n")},
        {"E.TXT", bytesOf("E\r\n")},
        {"GOMB3BE.PCX", bytesOf("button")},
        {"LONE.PCX", bytesOf("picture nobody links")},
    };
    EXPECT_EQ(unreachable(warningsOf(files)), (std::vector<std::string>{"src/C.TXT", "src/D.TXT", "src/LONE.PCX"}));
}

TEST(EditorReach, AnIssueWhereAllIsLinkedHasNoWarning) {
    const std::vector<ktb::IssueFile> files = {
        {"FOMENU.TXT", bytesOf("Menu\r\n\xEF'A.TXT'A\xEF\xEF \xEF'_EXIT'Ki\xEF\xEF\r\n")},
        {"A.TXT", bytesOf("A\r\n\xEF'FOMENU.TXT'vissza\xEF\xEF\r\n")},
    };
    EXPECT_TRUE(warningsOf(files).empty());
}

TEST(EditorWidth, CountsCellsAsTheViewerDrawsThem) {
    // Colour codes, link heads, link ends, picture codes and 1Ah take no cell;
    // an escape before any other byte shows that byte.
    struct Case {
        std::string line;
        bool cut;
    } cases[] = {
        {cells(78), false},
        {cells(79), true},
        {"\xEF" "4" + cells(76) + "\xEF" "0ab", false},
        {"\xEF'FOMENU.TXT:12'" + cells(78) + "\xEF\xEF", false},
        {"\xEF\"KEP.PCX\"" + cells(78), false},
        {"\xEFq" + cells(78), true},
        {cells(70) + "\xEF'FOMENU.TXT'" + cells(9) + "\xEF\xEF", true},
    };
    for (const Case& c : cases) {
        const std::vector<ktb::IssueFile> files = {
            {"FOMENU.TXT", bytesOf("Menu\r\nfirst\r\n" + c.line + "\r\nlast")},
            {"KEP.PCX", bytesOf("x")},
        };
        std::vector<ktb::Diagnostic> cut;
        for (const ktb::Diagnostic& d : warningsOf(files))
            if (d.message.find("cells") != std::string::npos) cut.push_back(d);
        ASSERT_EQ(cut.size(), c.cut ? 1u : 0u) << c.line;
        if (c.cut) {
            EXPECT_EQ(cut[0].file, "src/FOMENU.TXT");
            EXPECT_EQ(cut[0].line, 3);  // the title is line 1
        }
    }
}

TEST(EditorWidth, ALastLineWithoutItsEndIsMeasuredToo) {
    const std::vector<ktb::IssueFile> files = {{"FOMENU.TXT", bytesOf("Menu\r\nshort\r\n" + cells(80))}};
    const std::vector<ktb::Diagnostic> w = warningsOf(files);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].line, 3);
    EXPECT_NE(w[0].message.find("80 cells"), std::string::npos);
}

TEST(EditorGlyphs, BytesThatShowAsNothingAreNamedOncePerLine) {
    const std::vector<ktb::IssueFile> files = {
        {"FOMENU.TXT", bytesOf(std::string("Menu\r\nszép\xFFnap\xFF!\r\nrendben\r\nnyíl\x1A ") + '\0' + "\r\n")},
    };
    std::vector<std::pair<int, std::string>> got;
    for (const ktb::Diagnostic& d : warningsOf(files)) got.push_back({d.line, d.message.substr(0, 7)});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{2, "byte FF"}, {4, "a zero "}, {4, "byte 1A"}}));
}

} // namespace
