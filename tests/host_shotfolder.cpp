// F12's folder and names: the user's pictures folder from user-dirs.dirs,
// ~/Pictures otherwise, made when missing; a taken name gets a number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "host/shotfolder.h"

namespace {

namespace fs = std::filesystem;

class ShotFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt11-shots-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in pattern, so home must be taken
        // after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* v = std::getenv(name);
            // nullopt stands for a variable that was not set, which TearDown must remove and not
            // set to an empty text.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("HOME", home.c_str(), 1);
        // Without it, .config in the home folder is where the file is looked for.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (auto& [name, value] : saved)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        fs::remove_all(home);
    }
    // Each call writes the file anew, so the latest line is the one that counts. The comment line
    // above it must be skipped by the reader.
    void userDirs(const std::string& line, const fs::path& config) {
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << line << "\n";
    }
    fs::path home;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(ShotFolder, PicturesFolderFromUserDirs) {
    EXPECT_EQ(host::picturesFolder(), (home / "Pictures").string());
    userDirs("XDG_PICTURES_DIR=\"$HOME/Képek\"", home / ".config");
    EXPECT_EQ(host::picturesFolder(), (home / "Képek").string());
    // A path without $HOME is taken as it stands, but for its closing slash.
    userDirs("XDG_PICTURES_DIR=\"/srv/shots/\"", home / ".config");
    EXPECT_EQ(host::picturesFolder(), "/srv/shots");
    // Disabled (the home folder itself) falls back to ~/Pictures.
    userDirs("XDG_PICTURES_DIR=\"$HOME/\"", home / ".config");
    EXPECT_EQ(host::picturesFolder(), (home / "Pictures").string());
    // XDG_CONFIG_HOME moves the file.
    userDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "cfg");
    // The file in .config is still there and would give Pictures, so Bilder can come from cfg
    // alone.
    setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    EXPECT_EQ(host::picturesFolder(), (home / "Bilder").string());
}

TEST_F(ShotFolder, NamesByTimeMadeFolderAndNoOverwrite) {
    const fs::path folder = home / "Pictures" / "deep";
    std::tm t{};
    // Years count from 1900 and months from 0, so 11 is December and appears as 12 in the name.
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 22, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
    // Lets mktime find out whether summer time holds, so the hour is not shifted.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    std::string first = host::screenshotPath(folder.string(), when);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(first, (folder / "kt11-20261222-090507.png").string());
    std::ofstream(first) << "x";
    std::string second = host::screenshotPath(folder.string(), when);
    EXPECT_EQ(second, (folder / "kt11-20261222-090507-2.png").string());
    // A file where the folder should be: no path.
    std::ofstream(home / "file") << "x";
    EXPECT_EQ(host::screenshotPath((home / "file").string(), when), "");
}

} // namespace
