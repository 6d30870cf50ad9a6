// ktbuild text: the program's code page to UTF-8, line ends for Linux, and
// the command's files, output and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "ktbuild/text.h"
#include "support/reader_run.h"

namespace {

namespace fs = std::filesystem;

TEST(KtbuildText, BytesToUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        // The nine Hungarian letters at the program's places, and the others of CP437.
        {"\x93\x8d\x95\x96\x97\x98\x9d\xa7\x8f", "őÍÓűÚŰ§ŐÁ"},
        {"\x82\xa0\xa1\xa2\xa3\x94\x81\x99\x9a\x90", "éáíóúöüÖÜÉ"},
        {"\xc9\xcd\xbb\xb0\xdb", "╔═╗░█"},
        // CR LF, a lone CR and a lone LF are each one line end; a tab stays.
        {"a\r\nb\rc\nd\te", "a\nb\nc\nd\te"},
        {"\r\n\r\n", "\n\n"},
        // Other control bytes show as the screen shows them; the markup escape is ∩.
        {std::string("\x01\x1a\x00", 3), "☺→␀"},
        {"\xef" "0", "∩0"},
        {"", ""},
    };
    for (const auto& [bytes, utf8] : cases) EXPECT_EQ(ktb::programTextToUtf8(bytes), utf8);
}

class KtbuildTextCommand : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kt11 text-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::ofstream(dir / "A.TXT", std::ios::binary) << "\x9A" "dv\x94zl\x81nk\r\n";
        std::ofstream(dir / "B.TXT", std::ios::binary) << "\x8f" "ll\x93\r\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    int ktbuild(const std::string& arguments) {
        std::string command = "cd '" + dir.string() + "' && '" KT11_BINARY_DIR "/ktbuild' text " + arguments +
                              " > out.txt 2> err.txt";
        int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string read(const std::string& name) { return reader_run::readText(dir / name); }
    fs::path dir;
};

TEST_F(KtbuildTextCommand, StandardOutputOrAFileAndTheOriginalUntouched) {
    EXPECT_EQ(ktbuild("A.TXT B.TXT"), 0);
    EXPECT_EQ(read("out.txt"), "Üdvözlünk\nÁllő\n");
    EXPECT_EQ(ktbuild("-o 'twin out.txt' A.TXT"), 0);
    EXPECT_EQ(read("twin out.txt"), "Üdvözlünk\n");
    EXPECT_EQ(read("out.txt"), "");
    EXPECT_EQ(read("A.TXT"), "\x9A" "dv\x94zl\x81nk\r\n");
    // A name that looks like an option, after --.
    std::ofstream(dir / "-x.TXT", std::ios::binary) << "x";
    EXPECT_EQ(ktbuild("-- -x.TXT"), 0);
    EXPECT_EQ(read("out.txt"), "x");
}

TEST_F(KtbuildTextCommand, Errors) {
    EXPECT_EQ(ktbuild("MISSING.TXT"), 1);
    EXPECT_NE(read("err.txt").find("cannot read MISSING.TXT"), std::string::npos);
    EXPECT_EQ(ktbuild("."), 1);
    // An output that cannot be written leaves nothing behind.
    EXPECT_EQ(ktbuild("-o nofolder/x.txt A.TXT"), 1);
    EXPECT_NE(read("err.txt").find("cannot write nofolder/x.txt"), std::string::npos);
    EXPECT_EQ(ktbuild(""), 2);
    EXPECT_EQ(ktbuild("-o"), 2);
    EXPECT_EQ(ktbuild("-q A.TXT"), 2);
}

} // namespace
