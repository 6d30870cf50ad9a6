// Sources → data file → sources → the same data file, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/state.h"
#include "ktbuild/checks.h"
#include "ktbuild/datafile.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"
#include "ktbuild/source.h"
#include "ktbuild/unpack.h"

namespace fs = std::filesystem;

namespace {

// Builds small issue folders under the system's temporary directory, packs them, unpacks the
// result and compares bytes. writeFixtureIssue lays out the sources; buildFixture turns them into
// a data file with its directory table and modules beside it, which unpackCommand reads back into
// a source folder. The later tests go through buildCommand or the built tool, to pin exit codes,
// error texts and the real demo issue.
fs::path scratchFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("ktbuild_rt_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The temporary stream closes at the end of its statement, so the file is complete on return.
// Binary mode and the string's own length let PCX bytes, zeros included, pass unchanged.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failed read
// the caller goes on, with the test already marked as failed.
std::vector<uint8_t> contents(const fs::path& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ktb::readFileBytes(path.string(), &bytes)) << path;
    return bytes;
}

// A small issue folder with every kind of source.
void writeFixtureIssue(const fs::path& dir) {
    // The order gives the indices the tests use: CIKK.TXT is 1, KEP.PCX 2, FOTO.PCX 3. Comments
    // and the blank line must not count, which leaves six entries.
    writeText(dir / "MANIFEST", "# a fixture issue\n\nFOMENU.TXT\nCIKK.TXT   # with a comment\nKEP.PCX\nFOTO.PCX\nKESZ.PCX\n"
                                "SEARCH.TXT\n");
    writeText(dir / "articles/FOMENU.TXT",
              "Főmenü\n∩4Árvíztűrő tükörfúrógép∩0\n∩'CIKK.TXT:2'a cikk második oldala∩∩ ∩'ZENE.MOD'zene∩∩\n"
              "∩'FOTO.PCX'egy kép∩∩ ∩'_EXIT'kilépés∩∩\n");
    // After the title, 30 numbered lines and a last one make 31 body lines, enough for the page 2
    // that FOMENU.TXT links to. The last has no line end, which unpacking must reproduce.
    std::string cikk = "Cikk ∩ címmel\n";
    for (int i = 1; i <= 30; ++i) cikk += "sor " + std::to_string(i) + ": ☺ → ░▒▓ ŐőŰű\n";
    cikk += "∩\"KEP.PCX\"utolsó sor sorvég nélkül";
    writeText(dir / "articles/CIKK.TXT", cikk);
    writeText(dir / "articles/SEARCH.TXT", "Keresés\n");
    // KEP: indexed inline picture of odd width; FOTO: RGB; KESZ: a ready PCX.
    ktb::Picture kep;
    kep.width = 41;
    kep.height = 3;
    // The 123 pixels run from index 110 to 110 + 122 = 232, so the modulo does not wrap at this
    // size.
    for (int i = 0; i < 41 * 3; ++i) kep.pixels.push_back(uint8_t(110 + i % 146));
    // Entry k has red 3k mod 256; 3 and 256 share no factor, so all 256 entries differ.
    for (int i = 0; i < 768; ++i) kep.palette[size_t(i)] = uint8_t(i);
    fs::create_directories(dir / "pictures");
    ASSERT_TRUE(ktb::writeIndexedPng((dir / "pictures/KEP.PCX.png").string(), kep));
    ktb::RgbImage foto;
    foto.width = 20;
    foto.height = 10;
    // Pixel i is (i, 255 - i, 3i mod 256): red alone makes the 200 colours distinct, and they fit
    // a 256-entry palette.
    for (int i = 0; i < 200; ++i) foto.rgb.insert(foto.rgb.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    ASSERT_TRUE(ktb::writeRgbPng((dir / "pictures/FOTO.png").string(), foto));
    ktb::Picture kesz;
    kesz.width = 3;
    kesz.height = 3;
    // 0xC7 has both top bits set, which marks a run count in PCX, so such a pixel cannot be stored
    // as a bare byte.
    kesz.pixels.assign(9, 0xC7);
    std::vector<uint8_t> pcx = ktb::encodePcx(kesz);
    writeText(dir / "pictures/KESZ.PCX", std::string(pcx.begin(), pcx.end()));
    // A module the sound kit plays: the builder loads it to check.
    fs::create_directories(dir / "music");
    fs::copy_file(fs::path(KT11_SOURCE_DIR) / "issue" / "music" / "KT#11_01.MOD", dir / "music/ZENE.MOD");
    writeText(dir / "music/notes.txt", "not a module: left out");
}

// What `ktbuild build` does, for an issue that is not a full one.
ktb::BuiltIssue buildFixture(const fs::path& sources, const fs::path& out, ktb::LoadedIssue* issue) {
    std::vector<ktb::Diagnostic> faults;
    *issue = ktb::loadIssue(sources.string(), &faults);
    // With false the demands on a full issue are left out; the demo test passes true.
    std::vector<ktb::Diagnostic> more = ktb::checkIssueListed(issue->files, issue->modules, false, issue->sources);
    faults.insert(faults.end(), more.begin(), more.end());
    for (const ktb::Diagnostic& d : faults) ADD_FAILURE() << ktb::formatDiagnostic(d);
    ktb::BuiltIssue built = ktb::assemble(issue->files);
    fs::create_directories(out);
    EXPECT_TRUE(ktb::writeFileBytes((out / "KT#11.DAT").string(), built.dataFile));
    std::string table = ktb::directoryTable(built.entries);
    EXPECT_TRUE(ktb::writeFileBytes((out / "directory.tsv").string(), {table.begin(), table.end()}));
    // modulePaths[k] and modules[k] describe the same module. The copies go beside the data file
    // because unpackCommand is given only that file, the table and a target folder.
    for (size_t k = 0; k < issue->modulePaths.size(); ++k)
        fs::copy_file(issue->modulePaths[k], out / issue->modules[k], fs::copy_options::overwrite_existing);
    return built;
}

TEST(KtbuildRoundTrip, BuildUnpackBuildGivesTheSameDataFile) {
    fs::path dir = scratchFolder("fixture");
    writeFixtureIssue(dir / "issue");
    ktb::LoadedIssue first, second;
    ktb::BuiltIssue built = buildFixture(dir / "issue", dir / "out", &first);
    ASSERT_EQ(first.files.size(), 6u);
    ASSERT_EQ(first.modules, std::vector<std::string>{"ZENE.MOD"});
    EXPECT_EQ(built.entries[1].pages, 2);  // 31 body lines
    EXPECT_EQ(built.entries[1].name, std::string("CIKK.TXT"));

    ASSERT_EQ(ktb::unpackCommand((dir / "out/KT#11.DAT").string(), (dir / "out/directory.tsv").string(),
                                 (dir / "unpacked").string()),
              0);
    EXPECT_EQ(contents(dir / "unpacked/articles/CIKK.TXT"), contents(dir / "issue/articles/CIKK.TXT"));
    EXPECT_EQ(contents(dir / "unpacked/music/ZENE.MOD"), contents(dir / "issue/music/ZENE.MOD"));
    EXPECT_TRUE(fs::exists(dir / "unpacked/pictures/FOTO.PCX"));

    ktb::BuiltIssue again = buildFixture(dir / "unpacked", dir / "out2", &second);
    // The second build starts from the unpacked folder, where FOTO is a PCX and no longer a PNG,
    // and must still give the same bytes.
    EXPECT_EQ(again.dataFile, built.dataFile);
    EXPECT_EQ(contents(dir / "out2/directory.tsv"), contents(dir / "out/directory.tsv"));
    fs::remove_all(dir);
}

// Bytes that the checks refuse (a lone CR or LF, 1Ah, 00h) still survive
// unpacking and loading again.
TEST(KtbuildRoundTrip, EveryArticleByteSurvivesUnpackAndLoad) {
    fs::path dir = scratchFolder("bytes");
    // CR CR LF is the hard case, a lone CR just before a real line end; the final CR has nothing
    // after it. 0xEF is the markup escape.
    std::vector<uint8_t> odd = {'T', 0x0D, 0x0A, 'a', 0x0D, 'b', 0x0A, 0x0A, 0x1A, 0x00, 0xEF, 0x0D, 0x0D, 0x0A, 0x15, 0x9D, 0x0D};
    // Calls assemble directly, since checkIssueListed would refuse these bytes. EMPTY.TXT shows
    // that an entry of no bytes keeps its place.
    ktb::BuiltIssue built = ktb::assemble({{"ODD.TXT", odd}, {"EMPTY.TXT", {}}});
    fs::create_directories(dir / "out");
    ASSERT_TRUE(ktb::writeFileBytes((dir / "out/KT#11.DAT").string(), built.dataFile));
    std::string table = ktb::directoryTable(built.entries);
    ASSERT_TRUE(ktb::writeFileBytes((dir / "out/directory.tsv").string(), {table.begin(), table.end()}));
    ASSERT_EQ(ktb::unpackCommand((dir / "out/KT#11.DAT").string(), (dir / "out/directory.tsv").string(),
                                 (dir / "src").string()),
              0);
    std::vector<ktb::Diagnostic> faults;
    ktb::LoadedIssue loaded = ktb::loadIssue((dir / "src").string(), &faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_EQ(loaded.files.size(), 2u);
    EXPECT_EQ(loaded.files[0].bytes, odd);
    EXPECT_EQ(ktb::assemble(loaded.files).dataFile, built.dataFile);
    fs::remove_all(dir);
}

TEST(KtbuildRoundTrip, UnpackRefusesNamesOutsideItsFolder) {
    fs::path dir = scratchFolder("names");
    // One refused name must give one diagnostic and not stop the entry after it. From src, "../"
    // would lead to the path tested below.
    std::vector<ktb::Diagnostic> faults =
        ktb::unpackIssue({{"../ESCAPE.TXT", {'x'}}, {"OK.TXT", {'y'}}}, {}, (dir / "src").string());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "ESCAPE.TXT"));
    EXPECT_TRUE(fs::exists(dir / "src/articles/OK.TXT"));
    fs::remove_all(dir);
}

TEST(KtbuildRoundTrip, PicturesFromPngTakeTheirRoles) {
    fs::path dir = scratchFolder("roles");
    writeFixtureIssue(dir / "issue");
    ktb::LoadedIssue issue;
    buildFixture(dir / "issue", dir / "out", &issue);
    ktb::Picture kep, foto;
    std::string why;
    ASSERT_TRUE(ktb::decodePcx(issue.files[2].bytes, &kep, &why)) << why;
    ASSERT_TRUE(ktb::decodePcx(issue.files[3].bytes, &foto, &why)) << why;
    EXPECT_EQ(kep.width, 41);
    EXPECT_EQ(kep.pixels[0], 110);  // indices kept
    // PCX rows are padded to an even byte count, so the decoder must drop a byte per row: 41 * 3 =
    // 123, not 126.
    ASSERT_EQ(kep.pixels.size(), 123u);
    EXPECT_EQ(kep.pixels[122], 232);
    EXPECT_EQ(foto.width, 20);
    // FOTO's indices are free to change, so the colour is looked up through the palette: pixel 5
    // was written as (5, 250, 15).
    EXPECT_EQ(foto.palette[3 * foto.pixels[5]], 5);  // a picture alone keeps its exact colours (200 of them)
    EXPECT_EQ(foto.palette[3 * foto.pixels[5] + 2], 15);
    fs::remove_all(dir);
}

TEST(KtbuildCommand, ABadIssueWritesNothingAndFails) {
    fs::path dir = scratchFolder("bad");
    writeFixtureIssue(dir / "issue");
    writeText(dir / "issue/articles/CIKK.TXT", "Cím\n∩'NINCS.TXT'rossz∩∩\n");
    testing::internal::CaptureStderr();
    int status = ktb::buildCommand((dir / "issue").string(), (dir / "out").string(), (dir / "gen").string());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "gen"));
    EXPECT_NE(errors.find((dir / "issue/articles/CIKK.TXT").string() + ":2: link target 'NINCS.TXT'"), std::string::npos)
        << errors;
    // buildCommand applies the full-issue checks, so the small fixture also fails on its entry
    // count and missing modules. All the faults must be reported in one run.
    EXPECT_NE(errors.find("MANIFEST: 6 entries; the issue has exactly 370"), std::string::npos) << errors;
    EXPECT_NE(errors.find("no KT#11_01.MOD"), std::string::npos) << errors;
    fs::remove_all(dir);
}

TEST(KtbuildCommand, UsageErrorsExitWithTwo) {
    fs::path tool = fs::path(KT11_BINARY_DIR) / "ktbuild";
    if (!fs::exists(tool)) GTEST_SKIP() << "no " << tool;
    // build and unpack each get two of their three paths; the empty string runs the tool with no
    // command at all.
    for (const char* arguments : {"", " build", " build a b", " check", " unpack a b", " frobnicate x"}) {
        std::string command = tool.string() + arguments + " 2>/dev/null";
        int status = std::system(command.c_str());
        // std::system returns a wait status, and WEXITSTATUS has meaning only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
    }
}

// The demo issue itself, once all of it is there.
TEST(KtbuildRoundTrip, TheDemoIssueRoundTrips) {
    const std::string issue = std::string(KT11_SOURCE_DIR) + "/issue";
    std::vector<ktb::Diagnostic> faults;
    ktb::LoadedIssue loaded = ktb::loadIssue(issue, &faults);
    std::vector<ktb::Diagnostic> more = ktb::checkIssueListed(loaded.files, loaded.modules, true, loaded.sources);
    if (!faults.empty() || !more.empty()) GTEST_SKIP() << "the demo issue is not complete yet";
    fs::path dir = scratchFolder("demo");
    // Captured only to keep the commands' output out of the test log; the text is dropped below.
    testing::internal::CaptureStdout();
    ASSERT_EQ(ktb::buildCommand(issue, (dir / "out").string(), (dir / "gen").string()), 0);
    // buildCommand puts directory.tsv in the gen folder, unlike buildFixture, which writes it
    // beside the data file.
    ASSERT_EQ(ktb::unpackCommand((dir / "out/KT#11.DAT").string(), (dir / "gen/directory.tsv").string(),
                                 (dir / "src").string()),
              0);
    ASSERT_EQ(ktb::buildCommand((dir / "src").string(), (dir / "out2").string(), (dir / "gen2").string()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(contents(dir / "out2/KT#11.DAT"), contents(dir / "out/KT#11.DAT"));
    EXPECT_EQ(contents(dir / "gen2/directory.cpp"), contents(dir / "gen/directory.cpp"));
    fs::remove_all(dir);
}

} // namespace
