// What the reader cannot use, ktbuild refuses with file:line; what it can,
// ktbuild takes; and a build that fails leaves the last one as it was.
// Each case runs the ktbuild command on a copy of the demo issue changed in
// one place.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ktbuild/articles.h"
#include "ktbuild/checks.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"
#include "ktbuild/source.h"

namespace {

namespace fs = std::filesystem;

// Runs the built ktbuild command on throwaway copies of the demo issue and compares its exit
// status and standard error with what is expected. Each refusal case breaks a fresh copy in one
// place, so the message found can be traced to that change. Two tests also call the library
// directly, for the archive size limit and for byte order marks. The last test compares the output
// folders before and after a failed build, then builds again to show that the change does reach
// the outputs.
const fs::path Demo = fs::path(KT11_SOURCE_DIR) / "issue";
const fs::path Tool = fs::path(KT11_BINARY_DIR) / "ktbuild";

std::string readText(const fs::path& path) {
    // Binary mode keeps line ends and zero bytes as they are, which the comparisons of whole
    // output files rely on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // The string is written by its length, so modules and pictures with zero bytes inside go
    // through whole.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The line of MANIFEST that lists name (1-based), or 0.
int manifestLine(const fs::path& issue, const std::string& name) {
    std::istringstream in(readText(issue / "MANIFEST"));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.rfind(name, 0) == 0) return n;
    return 0;
}

// Gives each test its own work folder with a copy of the demo issue inside. Output folders,
// captured output and files moved out of the issue lie beside the copy in work, so they never
// become part of the issue being checked.
class KtbuildRefusals : public ::testing::Test {
protected:
    fs::path work, issue;

    void SetUp() override {
        // Skipping here also skips the test body, and work is still empty at that point.
        if (!fs::exists(Tool) || !fs::exists(Demo / "MANIFEST")) GTEST_SKIP() << "no ktbuild or demo issue";
        work = fs::temp_directory_path() /
               ("ktbuild-refusals-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        issue = work / "issue";
        fs::copy(Demo, issue, fs::copy_options::recursive);
    }
    void TearDown() override {
        // An empty path means that SetUp skipped before it made a folder, so there is nothing to
        // remove.
        if (!work.empty()) fs::remove_all(work);
    }

    // Runs ktbuild; its exit status, standard error in *err.
    int ktbuild(const std::string& arguments, std::string* err) {
        const fs::path errPath = work / "err.txt";
        const std::string command = "'" + Tool.string() + "' " + arguments + " > '" + (work / "out.txt").string() +
                                    "' 2> '" + errPath.string() + "'";
        // system returns a wait status, not the exit code. A command ended by a signal gives -1
        // here, which matches neither the 0 nor the 1 that the tests expect.
        const int raw = std::system(command.c_str());
        *err = readText(errPath);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    int check(std::string* err) { return ktbuild("check '" + issue.string() + "'", err); }
};

TEST_F(KtbuildRefusals, TheDemoIssueItselfPasses) {
    std::string err;
    EXPECT_EQ(check(&err), 0) << err;
}

TEST_F(KtbuildRefusals, EachFaultIsRefusedAtItsFileAndLine) {
    // The expected text is a function because it can only be worked out after change has run: some
    // cases look up the line number in the MANIFEST that change has just rewritten.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::function<std::string(const fs::path&)> expected;  // a line of standard error
    };
    const Case cases[] = {
        {"a module no player takes",
         [](const fs::path& i) { writeText(i / "music/KT#11_02.MOD", std::string(4000, 'x')); },
         [](const fs::path& i) {
             return (i / "music/KT#11_02.MOD").string() + ": has no S3M or MOD header that the sound kit's players take";
         }},
        {"a module whose header passes but that the player does not load",
         [](const fs::path& i) {
             // The pieces add up to 4000 bytes: a 20-byte title, 31 sample headers of 30 bytes,
             // the song length 1 at offset 950, 129 zero bytes and the M.K. tag at 1080, where a
             // MOD carries it. The tag is therefore right, but the FF bytes make every sample
             // claim far more data than the file holds.
             writeText(i / "music/KT#11_02.MOD", std::string(20, '\0') + std::string(930, '\xFF') + '\x01' +
                                                    std::string(129, '\0') + "M.K." + std::string(2916, '\0'));
         },
         [](const fs::path& i) {
             return (i / "music/KT#11_02.MOD").string() + ": is not a module that the sound kit can load";
         }},
        {"a module shorter than its header",
         [](const fs::path& i) { writeText(i / "music/KT#11_02.MOD", std::string(1083, 'M')); },
         [](const fs::path& i) {
             return (i / "music/KT#11_02.MOD").string() + ": is 1083 bytes; the reader reads a module's first 1084 to know it";
         }},
        {"an article that is a symbolic link",
         [](const fs::path& i) {
             // The article is moved out rather than deleted, so the link still leads to a readable
             // file and being a link is its only fault.
             fs::rename(i / "articles/HELP.TXT", i.parent_path() / "HELP.TXT");
             fs::create_symlink(i.parent_path() / "HELP.TXT", i / "articles/HELP.TXT");
         },
         [](const fs::path& i) {
             return (i / "articles/HELP.TXT").string() + ": is a symbolic link; an issue's sources must be files of their own";
         }},
        {"a folder of the sources that is a symbolic link",
         [](const fs::path& i) {
             // The link is the folder, yet the fault is expected at a module reached through it.
             fs::rename(i / "music", i.parent_path() / "music");
             fs::create_directory_symlink(i.parent_path() / "music", i / "music");
         },
         [](const fs::path& i) {
             return (i / "music/KT#11_01.MOD").string() + ": is a symbolic link; an issue's sources must be files of their own";
         }},
        {"a name that is not 8.3",
         [](const fs::path& i) {
             std::string m = readText(i / "MANIFEST");
             // The old name is 12 characters long. The file is renamed together with its MANIFEST
             // line, so the two still agree and only the form of the name is wrong.
             m.replace(m.find("11-01-28.TXT"), 12, "11-01-28.TEXT");
             writeText(i / "MANIFEST", m);
             fs::rename(i / "articles/11-01-28.TXT", i / "articles/11-01-28.TEXT");
         },
         [](const fs::path& i) {
             return (i / "MANIFEST").string() + ":" + std::to_string(manifestLine(i, "11-01-28.TEXT")) +
                    ": name '11-01-28.TEXT' is not an 8.3 name";
         }},
        {"a name with a character DOS refuses",
         [](const fs::path& i) {
             std::string m = readText(i / "MANIFEST");
             // The plus sign keeps the 8.3 shape, so this case gets past the length rule and tests
             // the characters alone.
             m.replace(m.find("11-01-28.TXT"), 12, "11+01-28.TXT");
             writeText(i / "MANIFEST", m);
             fs::rename(i / "articles/11-01-28.TXT", i / "articles/11+01-28.TXT");
         },
         [](const fs::path& i) {
             return (i / "MANIFEST").string() + ":" + std::to_string(manifestLine(i, "11+01-28.TXT")) +
                    ": name '11+01-28.TXT' holds a character that cannot stand in a DOS name";
         }},
        {"a picture of four planes",
         [](const fs::path& i) {
             ktb::Picture p;
             p.width = 4, p.height = 2;
             p.pixels.assign(8, 120);
             std::vector<uint8_t> pcx = ktb::encodePcx(p);
             // The encoder writes one plane, so the count at byte 65 is changed afterwards. The
             // demo's PNG source for the same picture is removed, leaving the PCX as the only
             // PARTI.PCX.
             pcx[65] = 4;
             fs::remove(i / "pictures/PARTI.PCX.png");
             writeText(i / "pictures/PARTI.PCX", std::string(pcx.begin(), pcx.end()));
         },
         [](const fs::path& i) {
             return (i / "pictures/PARTI.PCX").string() +
                    ": not a 256-colour PCX (version 5, 8 bits, 1 plane): version 5, 8 bits, 4 planes";
         }},
        {"a picture of one bit a pixel",
         [](const fs::path& i) {
             ktb::Picture p;
             p.width = 4, p.height = 2;
             p.pixels.assign(8, 120);
             std::vector<uint8_t> pcx = ktb::encodePcx(p);
             // Byte 3 holds the bits per pixel; version and planes stay right, as the expected
             // message shows.
             pcx[3] = 1;
             fs::remove(i / "pictures/PARTI.PCX.png");
             writeText(i / "pictures/PARTI.PCX", std::string(pcx.begin(), pcx.end()));
         },
         [](const fs::path& i) {
             return (i / "pictures/PARTI.PCX").string() +
                    ": not a 256-colour PCX (version 5, 8 bits, 1 plane): version 5, 1 bits, 1 planes";
         }},
        {"a picture larger than the screen",
         [](const fs::path& i) {
             ktb::Picture big;
             // One pixel wider than the 640 allowed, while the height is well within its limit.
             big.width = 641, big.height = 2;
             big.pixels.assign(641 * 2, 120);
             const std::vector<uint8_t> pcx = ktb::encodePcx(big);
             fs::remove(i / "pictures/PARTI.PCX.png");
             writeText(i / "pictures/PARTI.PCX", std::string(pcx.begin(), pcx.end()));
         },
         [](const fs::path& i) {
             return (i / "pictures/PARTI.PCX").string() + ": is 641x2; the reader shows no picture larger than its 640x480 screen";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases may have moved HELP.TXT or the music folder into work, so those go too;
        // otherwise a later move would meet the old ones. remove_all deletes a symbolic link
        // itself and not what it points to.
        fs::remove_all(issue);
        fs::remove_all(work / "HELP.TXT");
        fs::remove_all(work / "music");
        fs::copy(Demo, issue, fs::copy_options::recursive);
        c.change(issue);
        std::string err;
        EXPECT_EQ(check(&err), 1);
        // The line end is part of the search, so a message that goes on after the expected text
        // does not pass. Other lines may stand around it.
        EXPECT_NE(err.find(c.expected(issue) + "\n"), std::string::npos) << err.substr(0, 2000);
    }
}

// The XMS limit at the library: an archive of 64767 KB in whole KB is one too many.
TEST(KtbuildXmsLimit, TheEntryThatCrossesTheLimitIsNamedAtItsManifestLine) {
    // Together the two files hold 64766 KB and 1023 bytes, the most that still counts as 64766
    // whole KB.
    std::vector<ktb::IssueFile> files = {{"EGY.DAT", std::vector<uint8_t>(size_t(40000) * 1024 + 1023, 1)},
                                         {"KETTO.DAT", std::vector<uint8_t>(size_t(24766) * 1024, 2)}};
    ktb::IssueSources sources;
    sources.manifest = "MANIFEST";
    sources.lines = {3, 4};
    sources.paths = {"files/EGY.DAT", "files/KETTO.DAT"};
    sources.unread = {false, false};
    EXPECT_TRUE(ktb::checkIssueListed(files, {}, false, sources).empty()) << "64766 KB fits";

    // One more KB brings the sum to 64767. The fault falls on the second file because the count
    // passes the limit there, not at the 40000 KB of the first.
    files[1].bytes.resize(files[1].bytes.size() + 1024);
    const std::vector<ktb::Diagnostic> faults = ktb::checkIssueListed(files, {}, false, sources);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(ktb::formatDiagnostic(faults[0]),
              "MANIFEST:4: with 'KETTO.DAT' the archive reaches 64767 KB; its copy into extended memory takes 768 KB "
              "more in a 16-bit count of KB, so the archive holds at most 64766 KB");
}

TEST_F(KtbuildRefusals, AByteOrderMarkIsNoCharacterOfTheArticle) {
    const std::string help = readText(issue / "articles/HELP.TXT");
    // The mark goes in front of both an article and the MANIFEST, since the command reads both.
    // The library call below then shows that the article comes out byte for byte as it does
    // without the mark.
    writeText(issue / "articles/HELP.TXT", "\xEF\xBB\xBF" + help);
    writeText(issue / "MANIFEST", "\xEF\xBB\xBF" + readText(issue / "MANIFEST"));
    std::string err;
    EXPECT_EQ(check(&err), 0) << err.substr(0, 2000);
    std::vector<ktb::Diagnostic> faults;
    EXPECT_EQ(ktb::articleFromSource("\xEF\xBB\xBF" + help, "HELP.TXT", &faults),
              ktb::articleFromSource(help, "HELP.TXT", &faults));
    EXPECT_TRUE(faults.empty());
}

TEST_F(KtbuildRefusals, ABuildThatFailsHalfWayLeavesThePreviousOutputsAsTheyWere) {
    const fs::path out = work / "out", gen = work / "gen";
    const std::string build = "build '" + issue.string() + "' '" + out.string() + "' '" + gen.string() + "'";
    std::string err;
    ASSERT_EQ(ktbuild(build, &err), 0) << err;
    // Keeps the whole contents by path, so a file that is rewritten, lost or added by the failed
    // build will show.
    std::map<fs::path, std::string> before;
    for (const fs::path& folder : {out, gen})
        for (const auto& e : fs::directory_iterator(folder)) before[e.path()] = readText(e.path());
    ASSERT_GE(before.size(), 4u);

    // A changed article, and the last output that cannot be written: the data
    // file, the modules and directory.cpp are made, directory.tsv is not.
    writeText(issue / "articles/HELP.TXT", readText(issue / "articles/HELP.TXT") + "Egy új sor.\n");
    // A folder under the temporary name makes opening it as a file fail, even for a root user whom
    // write permissions would not stop.
    fs::create_directory(gen / "directory.tsv.ktbuild-new");
    EXPECT_EQ(ktbuild(build, &err), 1);
    EXPECT_NE(err.find((gen / "directory.tsv").string() + ": cannot write; nothing of this build is kept"),
              std::string::npos)
        << err;
    // Must go before the second listing, where it would count as a leftover, and before the last
    // build, which needs the name.
    fs::remove(gen / "directory.tsv.ktbuild-new");

    std::map<fs::path, std::string> after;
    for (const fs::path& folder : {out, gen})
        for (const auto& e : fs::directory_iterator(folder)) after[e.path()] = readText(e.path());
    EXPECT_EQ(after.size(), before.size()) << "no temporary file is left";
    // Looking up a path that is gone yields an empty string, so a lost output is reported as
    // changed.
    for (const auto& [path, bytes] : before) EXPECT_TRUE(after[path] == bytes) << path << " changed";

    // And once it can write, the new build replaces them all.
    ASSERT_EQ(ktbuild(build, &err), 0) << err;
    // The added line must reach the data file. This also proves that the outputs stayed the same
    // above because the build was dropped, not because the change made no difference.
    EXPECT_NE(readText(out / "KT#11.DAT"), before[out / "KT#11.DAT"]);
}

} // namespace
