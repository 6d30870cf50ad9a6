// A name with Hungarian letters from the sources to the disk: ktbuild reads
// articles/ÁRVÍZ.TXT and lists it, the reader follows a link to it and shows
// it, and KIMENT writes ÁRVÍZ.TXT into the folder under that very name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/export.h"
#include "common/state.h"
#include "pc/dos.h"
#include "ktbuild/source.h"
#include "reader/viewer.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace {

namespace fs = std::filesystem;
using NamesEndToEnd = fixture::IssueMachineTest;

const std::string Arviz = "\x8FRV\x8DZ.TXT";  // ÁRVÍZ.TXT in the program's bytes

void writeSource(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(NamesEndToEnd, AnArticleNamedArvizIsBuiltShownAndWrittenUnderItsName) {
    const fs::path sources = workDir() / "forras";
    writeSource(sources / "MANIFEST", "FOMENU.TXT\nÁRVÍZ.TXT\nIMPRESUM.TXT\n");
    writeSource(sources / "articles" / "FOMENU.TXT", "Főmenü\n∩'ÁRVÍZ.TXT'Az árvízről∩∩\n");
    writeSource(sources / "articles" / "ÁRVÍZ.TXT", "Árvíz a Tiszán\nA víz elöntötte a falut.\n");
    writeSource(sources / "articles" / "IMPRESUM.TXT", "Impresszum\nKORVENTA 11\n");

    std::vector<ktb::Diagnostic> faults;
    ktb::LoadedIssue loaded = ktb::loadIssue(sources.string(), &faults);
    std::vector<ktb::Diagnostic> more = ktb::checkIssueListed(loaded.files, loaded.modules, false, loaded.sources);
    faults.insert(faults.end(), more.begin(), more.end());
    for (const ktb::Diagnostic& d : faults) ADD_FAILURE() << ktb::formatDiagnostic(d);
    ASSERT_EQ(loaded.files.size(), 3u);
    ASSERT_EQ(loaded.files[1].name, Arviz);
    fixture::installIssue(loaded.files);
    fixture::openIssue(false);
    kt::enterGraphicsMode();

    // The link on the menu names it in the program's bytes; the viewer opens it.
    key("Enter");
    uint16_t page = 0, link = 0;
    std::string target;
    machine_test::runToEnd([&] { target = kt::viewArticle("FOMENU.TXT", page, link); });
    EXPECT_EQ(target, Arviz);
    machine_test::runToEnd([&] { kt::viewArticle(target, page, link); });
    EXPECT_NE(kt::headerText.find("\x8Frv\xA1z a Tisz\xA0n"), std::string::npos) << kt::headerText;
    EXPECT_EQ(kt::pageCount, 1);

    // KIMENT, in a run of its own: the host file carries the name as UTF-8.
    pc::dosCloseAll();
    fixture::openIssue(false);
    EXPECT_EQ(fixture::runUntilEnd([] { kt::exportAllArticles(); }), 0);
    EXPECT_TRUE(fs::exists(workDir() / "ÁRVÍZ.TXT"));
    EXPECT_EQ(readFile("ÁRVÍZ.TXT"), "Impresszum\r\nKORVENTA 11\r\nA v\xA1z el\x94nt\x94tte a falut.\r\n");
}

} // namespace
