// The installed program: `cmake --install` into a DESTDIR whose path has a
// space in it, then the installed launcher, headless, on an empty
// XDG_DATA_HOME: a bookmark set in one run is there in the next, a refresh
// of the installed issue keeps what the reader wrote, the installed issue is
// never written, a lost user is told where the issue is, and exported
// articles get UTF-8 twins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;
using reader_run::readText;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Files of a folder with their contents.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = readText(entry.path());
    return files;
}

class InstalledLauncher : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "kt11 install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dest = root / "dest dir";
        const std::string command = "DESTDIR='" + dest.string() + "' cmake --install '" KT11_BINARY_DIR
                                    "' --prefix /opt/kt11 > '" + (root / "install.log").string() + "' 2>&1";
        installed = std::system(command.c_str()) == 0;
        prefix = dest / "opt" / "kt11";
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    void SetUp() override {
        ASSERT_TRUE(installed) << readText(root / "install.log");
        work = root / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(work / "data home");
        fs::create_directories(work / "home");
        fs::create_directories(work / "c");
    }

    fs::path userCopy() const { return work / "data home" / "kt11" / "issue11"; }
    fs::path issue() const { return prefix / "share" / "kt11" / "issue11"; }

    // The installed bin/kt11 with ARGUMENTS, from FOLDER, headless on the virtual clock.
    Outcome launch(const std::string& script, const std::string& arguments = "", const fs::path& folder = {}) {
        const fs::path scriptFile = work / "script.txt";
        std::ofstream(scriptFile) << script;
        std::string command = "cd '" + (folder.empty() ? work : folder).string() + "' && env HOME='" +
                              (work / "home").string() + "' XDG_DATA_HOME='" + (work / "data home").string() +
                              "' KT11_HOST=headless KT11_CLOCK=virtual KT11_AUDIO=none KT11_DRIVE_C='" +
                              (work / "c").string() + "' KT11_SCRIPT='" + scriptFile.string() + "' '" +
                              (prefix / "bin" / "kt11").string() + "' " + arguments + " > '" +
                              (work / "out.txt").string() + "' 2> '" + (work / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        Outcome r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(work / "out.txt");
        r.err = readText(work / "err.txt");
        return r;
    }

    static inline fs::path root, dest, prefix;
    static inline bool installed = false;
    fs::path work;
};

// Past the logo and the title, on the main menu.
const std::string Intro = "wait 12000\n";
const std::string Leave = "key Esc\nkey \"i\"\n";

TEST_F(InstalledLauncher, PutsEveryPartInItsPlace) {
    for (const char* file : {"bin/kt11", "bin/ktbuild", "libexec/kt11/kt11", "share/kt11/issue11/KT#11.DAT",
                             "share/kt11/issue11/KT#11_01.MOD", "share/kt11/issue11/SOUND.CFG",
                             "share/applications/kt11.desktop", "share/icons/hicolor/48x48/apps/kt11.png",
                             "share/icons/hicolor/256x256/apps/kt11.png", "share/man/man6/kt11.6",
                             "share/man/man1/ktbuild.1", "share/doc/kt11/LICENSE", "share/doc/kt11/NOTICE"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    const std::string desktop = readText(prefix / "share/applications/kt11.desktop");
    EXPECT_NE(desktop.find("Exec=kt11\n"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=kt11\n"), std::string::npos);
    // The first start goes to the intro: the sound device is detected, not asked for.
    const std::string sound = readText(issue() / "SOUND.CFG");
    ASSERT_EQ(sound.size(), 14u);
    EXPECT_EQ(int16_t(uint8_t(sound[0]) | uint8_t(sound[1]) << 8), -1);
    // Nothing of a reader's run in build/issue is installed.
    for (const auto& [name, bytes] : contents(issue()))
        EXPECT_TRUE(name == "KT#11.DAT" || name == "SOUND.CFG" || name.ends_with(".MOD") || name.ends_with(".S3M"))
            << name;
}

TEST_F(InstalledLauncher, ABookmarkSurvivesTheNextRunAndTheInstalledIssueStaysUnwritten) {
    const auto before = contents(issue());
    // Outcome 1: the first link (the welcome article), bookmark 3 on it.
    Outcome first = launch(Intro + "key Enter\nshot \"" + (work / "set.png").string() + "\"\nkey Alt-3\n" + Leave);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.find("HIBA"), std::string::npos) << first.out;
    // No set-up screen: the sound settings came with the copy.
    EXPECT_EQ(first.out.find("Configuration aborted"), std::string::npos);
    ASSERT_TRUE(fs::exists(userCopy() / "KT#11.CFG"));
    // Outcome 2: the digit goes to the bookmark, the same page as it was set on.
    Outcome second = launch(Intro + "key \"3\"\nshot \"" + (work / "back.png").string() + "\"\n" + Leave);
    ASSERT_EQ(second.status, 0) << second.err;
    reader_run::Shot set, back, menu;
    ASSERT_TRUE(reader_run::readShot(work / "set.png", &set));
    ASSERT_TRUE(reader_run::readShot(work / "back.png", &back));
    EXPECT_EQ(set.rgb, back.rgb) << "the bookmark did not lead back to the page";
    // Without the bookmark the digit does nothing: the main menu stays.
    fs::remove(userCopy() / "KT#11.CFG");
    ASSERT_EQ(launch(Intro + "key \"3\"\nshot \"" + (work / "menu.png").string() + "\"\n" + Leave).status, 0);
    ASSERT_TRUE(reader_run::readShot(work / "menu.png", &menu));
    EXPECT_NE(menu.rgb, set.rgb);
    EXPECT_EQ(contents(issue()), before);
}

TEST_F(InstalledLauncher, ARefreshReplacesTheIssueButKeepsWhatTheReaderWrote) {
    ASSERT_EQ(launch(Intro + "key Enter\nkey Alt-3\n" + Leave).status, 0);
    const std::string settings = readText(userCopy() / "KT#11.CFG");
    ASSERT_FALSE(settings.empty());
    // The reader's own choices and an exported article in the copy.
    const std::string sound("\x03\x00\xff\xff\xff\xff\xff\xff\xff\xff\x22\x56\x0a\x00", 14);
    std::ofstream(userCopy() / "SOUND.CFG", std::ios::binary) << sound;
    std::ofstream(userCopy() / "11-01-01.TXT", std::ios::binary) << "kimentve\r\n";
    // A new edition of the issue: a module changes.
    const fs::path module = issue() / "KT#11_02.MOD";
    std::string changed = readText(module);
    changed[20] ^= 0x20;  // a byte of the song's name
    fs::permissions(module, fs::perms::owner_write, fs::perm_options::add);
    std::ofstream(module, std::ios::binary) << changed;
    ASSERT_EQ(launch("", "NOSOUND KIMENT").status, 0);
    EXPECT_EQ(readText(userCopy() / "KT#11_02.MOD"), changed);
    EXPECT_EQ(readText(userCopy() / "KT#11.CFG"), settings);
    EXPECT_EQ(readText(userCopy() / "SOUND.CFG"), sound);
    // KIMENT wrote its articles into the copy; the next refresh leaves them,
    // even one the user has edited since.
    auto exported = contents(userCopy());
    ASSERT_GT(exported.size(), 100u);
    std::ofstream(userCopy() / "IMPRESUM.PCX", std::ios::binary) << "mine";
    std::ofstream(userCopy() / "11-01-01.TXT", std::ios::binary) << "edited";
    exported = contents(userCopy());
    changed[21] ^= 0x20;
    std::ofstream(module, std::ios::binary) << changed;
    ASSERT_EQ(launch(Intro + Leave, "NOSOUND").status, 0);
    EXPECT_EQ(readText(userCopy() / "KT#11_02.MOD"), changed);
    for (const auto& [name, bytes] : contents(userCopy())) {
        if (name.ends_with(".TXT") || name.ends_with(".PCX") || name == "SOUND.CFG") {
            EXPECT_EQ(bytes, exported.at(name)) << name;
        }
    }
}

TEST_F(InstalledLauncher, AFolderArgumentSwitchesAndALostUser) {
    // A folder with the issue: the reader runs there and the copy is not made.
    fs::create_directories(work / "my issue");
    for (const auto& entry : fs::directory_iterator(issue()))
        fs::copy_file(entry.path(), work / "my issue" / entry.path().filename());
    ASSERT_EQ(launch(Intro + Leave, "'" + (work / "my issue").string() + "' /nosound").status, 0);
    EXPECT_TRUE(fs::exists(work / "my issue" / "KT#11.CFG"));
    EXPECT_FALSE(fs::exists(userCopy()));
    // A relative folder works the same.
    ASSERT_EQ(launch(Intro + Leave, "'my issue' NOXMS", work).status, 0);
    // A folder without the issue: the reader's own line, then where the issue is.
    fs::create_directories(work / "empty");
    Outcome lost = launch("", "empty", work);
    EXPECT_EQ(lost.status, 3);
    EXPECT_NE(lost.out.find("HIBA: Hi\xc3\xa1nyzik a .DAT file!"), std::string::npos) << lost.out;
    EXPECT_NE(lost.err.find("the issue is in " + fs::weakly_canonical(issue()).string() + ";"), std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find("kt11"), std::string::npos);
}

TEST_F(InstalledLauncher, TheBuiltReaderPointsToTheBuiltIssue) {
    fs::create_directories(work / "elsewhere");
    const std::string command = "cd '" + (work / "elsewhere").string() +
                                "' && KT11_HOST=headless KT11_AUDIO=none '" KT11_BINARY_DIR "/kt11' > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 3);
    const std::string err = readText(work / "elsewhere" / "err.txt");
    EXPECT_NE(err.find("the issue is in " KT11_BINARY_DIR "/issue; start it with make run"), std::string::npos) << err;
}

TEST_F(InstalledLauncher, HelpAndVersion) {
    Outcome help = launch("", "--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"NOSOUND", "NOXMS", "SETUP", "KIMENT", "--export-utf8", "KT11_SCALE", "KT11_AUDIO",
                             "XDG_DATA_HOME", "könyvjelző", "bookmark", "Alt+Enter", "F12"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_FALSE(fs::exists(userCopy()));
    Outcome version = launch("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kt11 ", 0), 0u) << version.out;
}

TEST_F(InstalledLauncher, ExportedArticlesGetUtf8Twins) {
    // F2 on the welcome article, then leave.
    Outcome run = launch(Intro + "key Enter\nkey F2\n" + Leave, "--export-utf8");
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path exported, twin;
    for (const auto& entry : fs::directory_iterator(userCopy())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".utf8.txt")) twin = entry.path();
        else if (name.ends_with(".TXT")) exported = entry.path();
    }
    ASSERT_FALSE(exported.empty());
    ASSERT_EQ(twin, fs::path(exported).replace_extension(".utf8.txt"));
    const std::string bytes = readText(exported), text = readText(twin);
    // The export is the program's bytes (ü is 81h there, lines end in CR LF); the twin is UTF-8.
    EXPECT_NE(bytes.find("\x9A" "dv\x94zl\x81nk"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_NE(text.find("Üdvözlünk"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Without the switch no twin is made.
    fs::remove(twin);
    ASSERT_EQ(launch(Intro + "key Enter\nkey F2\n" + Leave).status, 0);
    EXPECT_FALSE(fs::exists(twin));
}

} // namespace
