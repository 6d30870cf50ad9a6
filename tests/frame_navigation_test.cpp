// The navigation loop's branches and the back-history it pops. The loop is
// driven by history entries that name command words, so the pages between
// are not needed (the options screen answers no search; the exit box is
// confirmed with the key I).
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "common/state.h"
#include "frame/navigation.h"
#include "music/music.h"
#include "reader/history.h"
#include "screen/pointer.h"
#include "support/fixture_issue.h"

namespace {

using fixture::IssueMachineTest;

class NavigationLoop : public IssueMachineTest {};

TEST_F(NavigationLoop, ModuleTargetWithSoundOffOnlyPops) {
    for (const char* module : {"KT#11_02.MOD", "KT#11_03.S3M"}) {
        SCOPED_TRACE(module);
        kt::soundEnabled = false;
        kt::musicVolume = 40;
        kt::historyDepth = 0;
        kt::pushHistory("_EXIT", 7, 3);
        kt::Target = module;
        key("I");
        kt::runNavigationLoop();
        EXPECT_EQ(kt::Target, "_EXIT");
        EXPECT_EQ(kt::targetPage, 7);
        EXPECT_EQ(kt::targetLink, 3);
        EXPECT_EQ(kt::historyDepth, 0);
        EXPECT_FALSE(kt::musicPlaying);
        EXPECT_EQ(kt::musicVolume, 40);
    }
}

TEST_F(NavigationLoop, PictureTargetReleasesTheButtonsAndPops) {
    fixture::installIssue(fixture::smallIssue());
    fixture::openIssue(false);
    for (int b = 1; b <= kt::ButtonCount; ++b) kt::buttonPressed[b] = (b % 2) == 1;
    kt::pushHistory("_EXIT", 2, 5);
    kt::Target = "NINCSILYEN.PCX";  // not in the directory: nothing to show or wait for
    key("I");
    kt::runNavigationLoop();
    for (int b = 1; b <= kt::ButtonCount; ++b) EXPECT_FALSE(kt::buttonPressed[b]) << b;
    EXPECT_EQ(kt::targetPage, 2);
    EXPECT_EQ(kt::targetLink, 5);
    EXPECT_EQ(kt::historyDepth, 0);
}

TEST_F(NavigationLoop, OtherExtensionIsExtractedThenPops) {
    auto files = fixture::smallIssue();
    files.insert(files.begin() + 1, {"ADAT.ZIP", fixture::patternBytes(40001, 77)});
    ktb::BuiltIssue issue = fixture::installIssue(files);
    fixture::openIssue(false);
    kt::pushHistory("_EXIT", 1, 1);
    kt::Target = "ADAT.ZIP";
    key("I");
    kt::runNavigationLoop();
    EXPECT_EQ(fixture::readHostFile("ADAT.ZIP"), fixture::plainBytes(issue, "ADAT.ZIP"));
    EXPECT_EQ(kt::historyDepth, 0);
    EXPECT_EQ(kt::targetPage, 1);
}

TEST_F(NavigationLoop, OptionsWithoutASearchPopsBackToThePageLeft) {
    kt::soundEnabled = false;
    kt::pushHistory("_EXIT", 9, 4);
    kt::pushHistory("_OPTIONS", 3, 2);
    kt::Target = "ZENE.MOD";
    // The options screen drops keys typed before it opened: leave it with a
    // key given once it waits, then confirm the exit.
    script("wait 1\nwait 1\nkey \"q\"\nwait 5\nkey \"I\"\nwait 5");
    kt::runNavigationLoop();
    // The module popped "_OPTIONS"; the options screen answered no search,
    // so the loop popped again and the exit ended it.
    EXPECT_EQ(kt::Target, "_EXIT");
    EXPECT_EQ(kt::targetPage, 9);
    EXPECT_EQ(kt::targetLink, 4);
    EXPECT_EQ(kt::historyDepth, 0);
}

TEST(History, TwentyEntriesTheOldestDroppedWhenFull) {
    kt::historyDepth = 0;
    for (int i = 1; i <= 21; ++i) kt::pushHistory("P" + std::to_string(i) + ".TXT", uint16_t(i), uint8_t(i + 100));
    EXPECT_EQ(kt::historyDepth, 20);
    std::string name;
    uint16_t page = 0, link = 0;
    for (int i = 21; i >= 2; --i) {
        kt::popHistory(name, page, link);
        EXPECT_EQ(name, "P" + std::to_string(i) + ".TXT");
        EXPECT_EQ(page, i);
        EXPECT_EQ(link, i + 100);
    }
    EXPECT_EQ(kt::historyDepth, 0);
    // Empty: nothing is taken and the values stay.
    kt::popHistory(name, page, link);
    EXPECT_EQ(name, "P2.TXT");
    EXPECT_EQ(page, 2);
    EXPECT_EQ(kt::historyDepth, 0);
}

TEST(History, NamesAreCutToTwelveCharacters) {
    kt::historyDepth = 0;
    kt::pushHistory("ABCDEFGHIJKLMNOP", 65535, 255);
    std::string name;
    uint16_t page = 0, link = 0;
    kt::popHistory(name, page, link);
    EXPECT_EQ(name, "ABCDEFGHIJKL");
    EXPECT_EQ(page, 65535);
    EXPECT_EQ(link, 255);
}

} // namespace
