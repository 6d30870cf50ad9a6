// The brightness through a restart, end to end: build/kt11 headless on the
// virtual clock, changed with the viewer's "[" and "]", then on the options
// screen with its keys and its knob, saved at the normal end and read by the
// next run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/options.h"
#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!reader_run::readerBuilt()) GTEST_SKIP() << "build/kt11 and build/issue are not built";
        work = reader_run::makeWorkFolder("e2e-settings");
        ASSERT_FALSE(work.empty());
        reader_run::copyIssue(work);
    }
    void TearDown() override {
        if (!work.empty()) fs::remove_all(work);
    }

    // Runs the reader on a script that ends with the exit confirmed, so the
    // normal shutdown writes the settings file; the exit status.
    int runReader(const std::string& script) {
        const fs::path scriptFile = work / "input.script";
        // The intro passes on its own on the virtual clock; the box still
        // polls the mouse once after the key that confirms.
        std::ofstream(scriptFile) << "wait 20000\n" << script << "\nwait 300\nkey Esc\nwait 500\nkey \"i\"\nwait 500\n";
        return reader_run::runReader(work, scriptFile).status;
    }

    std::string settingsFile() const { return reader_run::readText(work / "run" / "KT#11.CFG"); }

    fs::path work;
};

TEST_F(SettingsEndToEnd, BrightnessFromKeysAndKnobSurvivesARestart) {
    // Viewer: 180 -> 184; options: "]" -> 186, then the knob from where 186
    // puts it to x 500.
    const int knob = kt::knobPositionForGrey(186);
    const int dragged = kt::greyForKnobPosition(500);
    ASSERT_NE(dragged, 186);
    std::ostringstream first;
    first << "key \"]\"\nwait 100\nkey \"]\"\nwait 100\nkey \"o\"\nwait 500\nkey \"]\"\nwait 100\n"
          << "move " << knob + 2 << " 300\nwait 100\npress left\nwait 100\nmove 500 300\nwait 100\n"
          << "release left\nwait 100\nkey \"q\"";
    ASSERT_EQ(runReader(first.str()), 0) << reader_run::readText(work / "err.txt");
    std::string bytes = settingsFile();
    ASSERT_EQ(bytes.size(), 772u);
    EXPECT_EQ(uint8_t(bytes[0]), 0);
    EXPECT_EQ(uint8_t(bytes[1]), dragged);

    // The next run starts from it: one "[" steps down from the saved level.
    ASSERT_EQ(runReader("key \"[\""), 0) << reader_run::readText(work / "err.txt");
    bytes = settingsFile();
    ASSERT_EQ(bytes.size(), 772u);
    EXPECT_EQ(uint8_t(bytes[1]), dragged - 2);
    EXPECT_FALSE(fs::exists(work / "c" / "KT#11")) << "a writable folder keeps the file beside the issue";
}

TEST_F(SettingsEndToEnd, OptionsKeysAloneWithoutAMouse) {
    const std::string script = "key \"o\"\nwait 500\nkey \"[\"\nwait 100\nkey \"[\"\nwait 100\nkey \"q\"";
    ASSERT_EQ(setenv("KT11_MOUSE", "0", 1), 0);
    const int status = runReader(script);
    unsetenv("KT11_MOUSE");
    ASSERT_EQ(status, 0) << reader_run::readText(work / "err.txt");
    EXPECT_EQ(uint8_t(settingsFile()[1]), 176);
}

} // namespace
