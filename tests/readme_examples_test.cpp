// The README's examples, as they stand in README.md: every ```sh block runs
// in a folder that looks like this checkout after a build (the sources and
// `build`), with a fresh home folder and the headless host, and must succeed.
// `make test` is left out: it is the run this test belongs to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

struct Block {
    int line = 0;  // where it starts in README.md
    std::string text;
};

std::vector<Block> shellBlocks(const std::string& readme) {
    std::vector<Block> blocks;
    std::istringstream in(readme);
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (!open && line == "```sh") {
            blocks.push_back({number, ""});
            open = &blocks.back();
        } else if (open && line == "```") {
            open = nullptr;
        } else if (open) {
            // The command before any comment.
            std::string command = line.substr(0, line.find('#'));
            while (!command.empty() && command.back() == ' ') command.pop_back();
            if (command != "make test") open->text += line + "\n";
        }
    }
    return blocks;
}

TEST(ReadmeExamples, EveryShellBlockRuns) {
    const std::string readme = reader_run::readText(fs::path(KT11_SOURCE_DIR) / "README.md");
    const std::vector<Block> blocks = shellBlocks(readme);
    // The two commands, the install, the UTF-8 conversion, the headless run.
    ASSERT_GE(blocks.size(), 4u);
    EXPECT_NE(blocks[0].text.find("make run"), std::string::npos) << "the README begins with make run";

    std::string pattern = (fs::temp_directory_path() / "kt11 readme-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern, checkout = root / "checkout", home = root / "home";
    fs::create_directories(checkout);
    fs::create_directories(home);
    for (const auto& entry : fs::directory_iterator(KT11_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name == ".git" || name.rfind("build", 0) == 0) continue;
        fs::create_directory_symlink(entry.path(), checkout / name);
    }
    fs::create_directory_symlink(KT11_BINARY_DIR, checkout / "build");
    // What a reader started without its own script does here: past the intro, then out.
    std::ofstream(root / "leave.txt") << "wait 12000\nkey Esc\nkey \"i\"\n";

    int index = 0;
    for (const Block& block : blocks) {
        const fs::path script = root / ("block" + std::to_string(++index) + ".sh");
        std::ofstream(script) << "set -e\n" << block.text;
        const std::string command =
            "cd '" + checkout.string() + "' && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u KT11_DRIVE_C -u BUILD " +
            "HOME='" + home.string() + "' PATH=\"" + home.string() + "/.local/bin:$PATH\" " +
            "KT11_HOST=headless KT11_CLOCK=virtual KT11_AUDIO=none KT11_SCRIPT='" + (root / "leave.txt").string() +
            "' sh '" + script.string() + "' > '" + (root / "out.txt").string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        EXPECT_EQ(status, 0) << "README.md line " << block.line << ":\n"
                             << block.text << "--- output:\n" << reader_run::readText(root / "out.txt");
    }
    // What the examples promise.
    EXPECT_TRUE(fs::exists(home / ".local/bin/kt11"));
    EXPECT_TRUE(fs::exists(home / ".local/share/kt11/issue11/KT#11.DAT"));
    reader_run::Shot menu;
    ASSERT_TRUE(reader_run::readShot(checkout / "menu.png", &menu));
    EXPECT_EQ(menu.width, 640);
    EXPECT_EQ(menu.height, 480);
    const std::string text = reader_run::readText(checkout / "fomenu.txt");
    EXPECT_NE(text.find("KORVENTA"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    fs::remove_all(root);
}

} // namespace
