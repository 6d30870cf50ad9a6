// Every way out of the built reader keeps the reader's data: the close button
// and each signal at each phase of a run, the sound kit's endings and a full
// disk under F2, each on a read-only data file with bookmarks in the settings.
// Also: script commands wait for the program, and a WAV output that cannot be
// made is refused before anything runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;
using reader_run::readText;

constexpr int SlotBytes = 77;

// A settings record whose bookmark `slot` points at `name`, page 1.
std::vector<uint8_t> settingsWithBookmark(int slot, const std::string& name) {
    std::vector<uint8_t> record(772, 0);
    record[1] = 180;  // the text brightness
    uint8_t* at = record.data() + 2 + slot * SlotBytes;
    at[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), at + 1);
    const std::string label = "Impresszum";
    at[13] = uint8_t(label.size());
    std::copy(label.begin(), label.end(), at + 14);
    at[74] = 1;  // page 1, little-endian
    return record;
}

std::string bookmarkName(const std::string& record, int slot) {
    if (record.size() != 772) return "";
    const size_t at = 2 + size_t(slot) * SlotBytes;
    return record.substr(at + 1, std::min<size_t>(uint8_t(record[at]), 12));
}

class Endings : public ::testing::Test {
protected:
    fs::path work;

    void SetUp() override {
        if (!reader_run::readerBuilt()) GTEST_SKIP() << "needs build/kt11 and the built issue";
    }
    void TearDown() override {
        if (!work.empty()) {
            std::error_code ignored;
            fs::permissions(data(), fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(work, ignored);
        }
    }

    fs::path run() const { return work / "run"; }
    fs::path data() const { return run() / "KT#11.DAT"; }

    // A fresh copy of the issue: the data file read-only, bookmark 2 kept
    // from an earlier run.
    void freshIssue() {
        if (!work.empty()) TearDown();
        work = reader_run::makeWorkFolder("endings");
        ASSERT_FALSE(work.empty());
        reader_run::copyIssue(work);
        const std::vector<uint8_t> record = settingsWithBookmark(2, "IMPRESUM.TXT");
        std::ofstream(run() / "KT#11.CFG", std::ios::binary)
            .write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        fs::permissions(data(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    reader_run::Result runScript(const std::string& script, const std::string& arguments,
                                 const std::vector<std::pair<std::string, std::string>>& env = {}) {
        std::ofstream(work / "script.txt") << script;
        return reader_run::runReader(work, work / "script.txt", arguments, env);
    }

    std::string out() const { return readText(work / "out.txt"); }
    std::string err() const { return readText(work / "err.txt"); }
    std::string settings() const { return readText(run() / "KT#11.CFG"); }

    static uint64_t searchPageOffset() {
        for (const auto& row : reader_run::readDirectoryTable())
            if (row.name == "SEARCH.TXT") return row.offset;
        return 0;
    }

    // The data file as a normal end leaves it: with NOXMS cut 2 bytes into
    // the search page, with the XMS copy as it was; read-only again either way.
    void expectDataFileAsAfterANormalEnd(bool noXms) {
        const uint64_t length = noXms ? searchPageOffset() + 2 : fs::file_size(reader_run::issuePath() / "KT#11.DAT");
        EXPECT_EQ(fs::file_size(data()), length);
        struct stat info {};
        ASSERT_EQ(stat(data().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0222, 0u) << "the read-only bit is back";
    }
};

// The reader's way to each phase; the request comes right after it.
struct Phase {
    const char* name;
    const char* script;
    const char* removed;  // a file of the issue taken away first, or ""
    bool readerRan;       // the navigation loop had started: bookmark 1 is set
};

const Phase Phases[] = {
    {"start-up, the missing-module prompt", "", "KT#11_01.MOD", false},
    {"the sound set-up screen", "", "SOUND.CFG", false},
    {"the intro", "wait 2000\n", "", false},
    {"the menu", "key Space\nkey Space\nkey Alt-1\n", "", true},
    {"the search prompt", "key Space\nkey Space\nkey Alt-1\nkey \"k\"\n", "", true},
    {"the exit fade", "key Space\nkey Space\nkey Alt-1\nkey Esc\nkey \"i\"\nwait 300\n", "", true},
};

struct Request {
    const char* command;
    int status;
};

const Request Requests[] = {
    {"signal INT\n", 128 + 2}, {"signal TERM\n", 128 + 15}, {"signal HUP\n", 128 + 1}, {"close\n", 0},
};

TEST_F(Endings, EverySignalAndTheCloseButtonAtEveryPhaseKeepTheData) {
    for (const Phase& phase : Phases) {
        for (const Request& request : Requests) {
            SCOPED_TRACE(std::string(phase.name) + ", " + request.command);
            freshIssue();
            if (*phase.removed) fs::remove(run() / phase.removed);
            const reader_run::Result r = runScript(std::string(phase.script) + request.command, "NOXMS");
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.status, request.status) << err();
            expectDataFileAsAfterANormalEnd(true);
            const std::string record = settings();
            EXPECT_EQ(bookmarkName(record, 2), "IMPRESUM.TXT") << "the earlier bookmark stays";
            if (phase.readerRan) EXPECT_EQ(bookmarkName(record, 1), "FOMENU.TXT") << "this run's bookmark is saved";
            // The shutdown ran to its end: the exit message is its last step.
            EXPECT_NE(out().find("WinErr: 815"), std::string::npos) << out();
        }
    }
}

TEST_F(Endings, ASecondSignalDuringTheFadeDoesNotCutIt) {
    freshIssue();
    const reader_run::Result r = runScript(
        "key Space\nkey Space\nkey Alt-1\nkey Esc\nkey \"i\"\nwait 300\nsignal TERM\nwait 100\nsignal INT\n", "NOXMS");
    EXPECT_EQ(r.status, 128 + 15) << "the first request counts";
    expectDataFileAsAfterANormalEnd(true);
    EXPECT_EQ(bookmarkName(settings(), 1), "FOMENU.TXT");
    EXPECT_NE(out().find("WinErr: 815"), std::string::npos);
}

TEST_F(Endings, ARealSignalFromOutsideWhileTheMenuWaits) {
    freshIssue();
    std::ofstream(work / "script.txt") << "key Space\nkey Space\nkey Alt-1\nshot \"" << (work / "ready.png").string()
                                       << "\"\nwait 100000000\n";
    // The reader in the background; two TERMs once it shows the menu.
    const std::string command =
        "cd '" + run().string() + "' && { env KT11_HOST=headless KT11_CLOCK=virtual KT11_AUDIO=none KT11_DRIVE_C='" +
        (work / "c").string() + "' KT11_SCRIPT='" + (work / "script.txt").string() + "' '" +
        reader_run::binaryPath().string() + "' NOXMS > '" + (work / "out.txt").string() + "' 2> '" +
        (work / "err.txt").string() + "' & pid=$!; for i in $(seq 600); do [ -f '" + (work / "ready.png").string() +
        "' ] && break; sleep 0.1; done; kill -TERM $pid; kill -TERM $pid; wait $pid; echo $? > '" +
        (work / "status").string() + "'; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readText(work / "status"), "143\n") << err();
    expectDataFileAsAfterANormalEnd(true);
    EXPECT_EQ(bookmarkName(settings(), 1), "FOMENU.TXT");
    EXPECT_EQ(bookmarkName(settings(), 2), "IMPRESUM.TXT");
}

// The sound kit's endings and a full disk under F2: the line on the text
// screen, a status that is not a success's, the data file and the settings.
TEST_F(Endings, FailuresShowTheirLineAndLoseNothing) {
    const std::string reading = "key Space\nkey Space\nkey Alt-1\n";
    struct Case {
        const char* what;
        std::string module2;  // replaces KT#11_02.MOD when not empty
        int16_t device;       // in SOUND.CFG
        std::string script;
        int status;
        std::string line;  // on the text screen, as UTF-8
        bool readerRan;
    } cases[] = {
        {"a module that no player recognises", std::string(4000, '\0'), 3, reading + "key F4\nkey Down\nkey Enter\n",
         107, " Unknown Module Format Error!", true},
        {"a module shorter than its header", std::string(1000, 'x'), 3, reading + "key F4\nkey Down\nkey Enter\n", 104,
         "Sound error: Unable to read file", true},
        {"a sound card that does not start", "", 9, reading, 108,
         "Sound error: A hangk\xc3\xa1rty\xc3\xa1t nem siker\xc3\xbclt fel\xc3\xa9leszteni.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshIssue();
        if (!c.module2.empty()) std::ofstream(run() / "KT#11_02.MOD", std::ios::binary) << c.module2;
        const uint8_t sound[14] = {uint8_t(c.device), 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x56, 10, 0};
        std::ofstream(run() / "SOUND.CFG", std::ios::binary).write(reinterpret_cast<const char*>(sound), 14);
        const reader_run::Result r = runScript(c.script, "NOXMS");
        EXPECT_EQ(r.status, c.status) << err();
        EXPECT_NE(out().find(c.line), std::string::npos) << out();
        expectDataFileAsAfterANormalEnd(true);
        EXPECT_EQ(bookmarkName(settings(), 2), "IMPRESUM.TXT");
        if (c.readerRan) EXPECT_EQ(bookmarkName(settings(), 1), "FOMENU.TXT");
    }
}

TEST_F(Endings, AFullDiskUnderF2) {
    freshIssue();
    // Files may not grow past 1 KB: the export of the welcome article (its
    // masthead is 965 bytes) runs out of room; the settings record fits.
    std::ofstream(work / "script.txt") << "key Space\nkey Space\nkey Enter\nkey Alt-1\nkey F2\n";
    const std::string command = "cd '" + run().string() +
                                "' && trap '' XFSZ && ulimit -f 1 && env KT11_HOST=headless KT11_CLOCK=virtual "
                                "KT11_AUDIO=none KT11_DRIVE_C='" + (work / "c").string() + "' KT11_SCRIPT='" +
                                (work / "script.txt").string() + "' '" + reader_run::binaryPath().string() +
                                "' > '" + (work / "out.txt").string() + "' 2> '" + (work / "err.txt").string() + "'";
    const int raw = std::system(("bash -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 29) << err();
    EXPECT_NE(out().find("HIBA: Nem siker\xc3\xbclt ki\xc3\xadrni a file-t: KOSZONTO.TXT (DOS hiba: 29)"),
              std::string::npos)
        << out();
    expectDataFileAsAfterANormalEnd(false);
    EXPECT_EQ(bookmarkName(settings(), 1), "KOSZONTO.TXT");
    EXPECT_EQ(bookmarkName(settings(), 2), "IMPRESUM.TXT");
}

// A shot right after a key shows the screen that answers it, as one taken
// once the program has stood still for a second does.
TEST_F(Endings, AShotRightAfterAKeyShowsItsAnswer) {
    freshIssue();
    struct Step {
        const char* keys;
        const char* name;
    } steps[] = {
        {"key Enter\n", "enter"},  // on the first link of the menu
        {"key Backspace\n", "backspace"},
        {"key Enter\nkey \"F\"\n", "f"},
        {"key \"O\"\n", "o"},
        {"key Esc\nkey Esc\n", "esc"},  // the options screen left, then the exit box
    };
    std::string script = "key Space\nkey Space\n";
    for (const Step& s : steps) {
        const std::string at = (work / s.name).string();
        script += std::string(s.keys) + "shot \"" + at + "-at-once.png\"\nwait 1000\nshot \"" + at + "-later.png\"\n";
    }
    script += "key \"i\"\n";
    const reader_run::Result r = runScript(script, "NOSOUND");
    EXPECT_EQ(r.status, 0) << err();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        reader_run::Shot now, later;
        ASSERT_TRUE(reader_run::readShot(work / (std::string(s.name) + "-at-once.png"), &now));
        ASSERT_TRUE(reader_run::readShot(work / (std::string(s.name) + "-later.png"), &later));
        EXPECT_TRUE(now.rgb == later.rgb);
    }
    // The steps really changed the screen: the exit box is not the menu.
    reader_run::Shot menu, box;
    ASSERT_TRUE(reader_run::readShot(work / "backspace-later.png", &menu));
    ASSERT_TRUE(reader_run::readShot(work / "esc-later.png", &box));
    EXPECT_FALSE(menu.rgb == box.rgb);
}

// A key given right after a shot in the missing-module prompt is not eaten by
// the prompt's flush of the keyboard: the prompt ends on it and the run goes on.
TEST_F(Endings, AKeyAfterAShotInAFlushingPromptIsKept) {
    freshIssue();
    fs::remove(run() / "KT#11_01.MOD");
    const reader_run::Result r = runScript("textshot \"" + (work / "prompt.txt").string() + "\"\nkey Enter\nwait 2000\nshot \"" +
                                               (work / "after.png").string() + "\"\nclose\n",
                                           "NOXMS");
    EXPECT_EQ(r.status, 0) << err();
    EXPECT_NE(readText(work / "prompt.txt").find("Valaki let\xc3\xb6r\xc3\xb6lte a MOD fileokat!"), std::string::npos);
    // The key ended the prompt: two seconds later the intro is on the graphics screen.
    reader_run::Shot after;
    ASSERT_TRUE(reader_run::readShot(work / "after.png", &after));
    EXPECT_EQ(after.width, 640);
    EXPECT_EQ(after.height, 480);
}

TEST_F(Endings, AWavFileThatCannotBeCreatedIsRefusedFirst) {
    freshIssue();
    const std::string path = (work / "no such folder" / "music.wav").string();
    const reader_run::Result r = runScript("close\n", "", {{"KT11_AUDIO", "wav:" + path}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(err().find(path), std::string::npos) << err();
    EXPECT_EQ(out(), "") << "nothing ran";
    struct stat info {};
    ASSERT_EQ(stat(data().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
}

} // namespace
