// Extraction of archive files to disk, and F2 while a picture is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/state.h"
#include "archive/export.h"
#include "host/script.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "support/fixture_issue.h"
#include "support/machine_fixture.h"

namespace {

// Copies files out of a small built issue and compares them byte for byte with what was put in,
// then tests the wait that runs while a picture is shown. install() must come first, since it
// builds and opens the issue the calls read from. The waits take their input from a script, and
// how the run ended tells a normal return from a program end.
ktb::IssueFile file(const std::string& name, std::vector<uint8_t> bytes) {
    ktb::IssueFile f;
    f.name = name;
    f.bytes = std::move(bytes);
    return f;
}

class ExtractTest : public machine_test::MachineTest {
protected:
    ktb::BuiltIssue issue;

    // The mouse is off unless a case turns it on, so by default only keys can end a wait.
    void SetUp() override {
        MachineTest::SetUp();
        kt::mousePresent = false;
    }

    // The sizes surround the 30000-byte block: 94321 bytes are three blocks and 4321, 60000 are
    // two blocks with no rest, and URES.TXT has no bytes at all.
    void install(bool xms) {
        issue = fixture::installIssue({
            file("ELSO.TXT", fixture::articleBytes("Első", 4)),
            file("HAROM.PCX", fixture::patternBytes(3 * 30000 + 4321, 7)),   // three blocks and a rest
            file("KETTO.MOD", fixture::patternBytes(2 * 30000, 9)),          // an exact multiple
            file("KICSI.PCX", fixture::patternBytes(17, 3)),                  // only a rest
            file("URES.TXT", {}),
            file("FOMENU.TXT", fixture::articleBytes("Főmenü", 3)),
        });
        fixture::openIssue(xms);
    }
};

TEST_F(ExtractTest, FilesAreExactCopiesInBothReadModes) {
    for (bool xms : {false, true}) {
        SCOPED_TRACE(xms ? "from XMS" : "from the data file");
        install(xms);
        ASSERT_EQ(kt::LowMemoryMode, !xms);
        for (const char* name : {"HAROM.PCX", "KETTO.MOD", "KICSI.PCX", "ELSO.TXT", "URES.TXT"}) {
            SCOPED_TRACE(name);
            kt::extractFile(name);
            // Tells an empty file from none at all, which matters for URES.TXT.
            ASSERT_TRUE(std::filesystem::exists(name));
            EXPECT_TRUE(fixture::readHostFile(name) == fixture::plainBytes(issue, name));
        }
        // Otherwise the XMS pass could succeed on copies the first pass made.
        for (const char* name : {"HAROM.PCX", "KETTO.MOD", "KICSI.PCX", "ELSO.TXT", "URES.TXT"})
            std::filesystem::remove(name);
        pc::resetMachineForTest();
    }
}

TEST_F(ExtractTest, NamesAreUpperCasedAndAnOldFileIsReplaced) {
    install(false);
    // Longer than the 94321 bytes of the picture, so an old tail would show up.
    writeFile("HAROM.PCX", std::string(200000, 'x'));
    kt::extractFile("harom.pcx");
    EXPECT_TRUE(fixture::readHostFile("HAROM.PCX") == fixture::plainBytes(issue, "HAROM.PCX"));
}

TEST_F(ExtractTest, ANameNotInTheDirectoryWritesNothing) {
    install(false);
    kt::extractFile("NINCS.PCX");
    EXPECT_FALSE(std::filesystem::exists("NINCS.PCX"));
}

TEST_F(ExtractTest, F2OnAPictureWritesItAndTheWaitGoesOn) {
    install(false);
    // Keys already waiting are thrown away; F2 writes the picture; then any
    // other key ends the wait.
    pc::pushKey({'q', 0x10});
    script("wait 10\nkey F2\nwait 10\nkey \"x\"\n");
    const auto status = machine_test::runToEnd([] { kt::waitOnPicture("harom.pcx"); });
    EXPECT_FALSE(status.has_value());
    EXPECT_TRUE(fixture::readHostFile("HAROM.PCX") == fixture::plainBytes(issue, "HAROM.PCX"));
    // Nothing may be left over: had F2 ended the wait, the second wait and the x would still be in
    // the script.
    EXPECT_EQ(host::scriptCommandsLeft(), 0u);
    EXPECT_TRUE(pc::keyboardIdle());
}

TEST_F(ExtractTest, TheWaitEndsAtAnyOtherKeyOrAMouseButton) {
    install(false);
    struct Case {
        const char* what;
        const char* input;
        bool mouse;
    };
    const Case cases[] = {
        {"an ordinary key", "key Enter\n", false},
        {"another extended key", "key F1\n", false},
        {"the left button", "press left\n", true},
        {"the right button", "press right\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("HAROM.PCX");
        // Drops what the previous case left unread, such as its trailing wait.
        host::clearScript();
        if (c.mouse) {
            pc::setMouseInstalled(true);
            ASSERT_TRUE(pc::mouseReset());
        }
        kt::mousePresent = c.mouse;
        // The trailing wait keeps the input from running out at the status call that sees the button.
        script(std::string("wait 10\n") + c.input + "wait 100\n");
        const auto status = machine_test::runToEnd([] { kt::waitOnPicture("HAROM.PCX"); });
        EXPECT_FALSE(status.has_value());
        EXPECT_FALSE(std::filesystem::exists("HAROM.PCX"));
        // Releases the button, or it would still be down when the next case starts to wait.
        pc::hostMouseButtons(0);
    }
    // Without a mouse driver a button is no answer: the input runs out instead.
    kt::mousePresent = false;
    pc::setMouseInstalled(false);
    host::clearScript();
    script("wait 10\npress left\n");
    EXPECT_EQ(machine_test::runToEnd([] { kt::waitOnPicture("HAROM.PCX"); }), 70);
}

TEST_F(ExtractTest, ExportingTheWholeIssueEndsTheProgram) {
    install(false);
    // A status of 0, not an empty result: the call ends the program and does not return.
    EXPECT_EQ(machine_test::runToEnd([] { kt::exportAllArticles(); }), 0);
}

} // namespace
