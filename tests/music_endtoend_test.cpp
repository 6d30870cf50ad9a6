// The built reader with music, end to end: build/kt11 headless on the
// virtual clock with KT11_AUDIO=wav and a SOUND.CFG naming Sound Blaster.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MusicEndToEnd : public ::testing::Test {
protected:
    fs::path work;
    void SetUp() override {
        const fs::path built = fs::path(KT11_BINARY_DIR);
        if (!fs::exists(built / "kt11") || !fs::exists(built / "issue" / "KT#11_01.MOD"))
            GTEST_SKIP() << "build/kt11 and build/issue are not built";
        std::string pattern = (fs::temp_directory_path() / "kt11-music-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        for (const auto& entry : fs::directory_iterator(built / "issue"))
            fs::copy_file(entry.path(), work / entry.path().filename());
        // Sound Blaster, every hardware value unset, 22050 Hz, 16-bit stereo.
        const char cfg[14] = {3, 0, -1, -1, -1, -1, -1, -1, -1, -1, 0x22, 0x56, 10, 0};
        std::ofstream(work / "SOUND.CFG", std::ios::binary).write(cfg, 14);
        // The intro, then Esc and "i" to the exit box's yes.
        std::ofstream(work / "script.txt") << "wait 20000\nwait 300\nkey Esc\nwait 500\nkey \"i\"\nwait 500\n";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!work.empty()) fs::remove_all(work, ignored);
    }
    int run(const std::string& arguments) {
        const std::string command = "cd '" + work.string() + "' && env KT11_HOST=headless KT11_CLOCK=virtual" +
                                    " KT11_AUDIO='wav:" + (work / "out.wav").string() + "' KT11_DRIVE_C='" +
                                    (work / "c").string() + "' KT11_SCRIPT=script.txt '" +
                                    (fs::path(KT11_BINARY_DIR) / "kt11").string() + "' " + arguments +
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MusicEndToEnd, FirstModulePlaysIntoTheWavUntilTheFadedEnd) {
    ASSERT_EQ(run(""), 0);
    std::ifstream in(work / "out.wav", std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(b.size(), 44u);
    ASSERT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
        return v;
    };
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), 22050u);
    EXPECT_EQ(le(34, 2), 16u);
    ASSERT_EQ(le(40, 4), b.size() - 44);
    const size_t frames = (b.size() - 44) / 4;
    // The script waits 21.3 s, the fade takes 0.95 s; the WAV begins with the first module.
    EXPECT_GT(frames, size_t(21 * 22050));
    auto rms = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t f = from; f < to; ++f) {
            const int16_t left = int16_t(le(44 + 4 * f, 2));
            sum += double(left) * left;
        }
        return std::sqrt(sum / double(to - from));
    };
    EXPECT_GT(rms(22050, 10 * 22050), 500.0) << "the first module is heard";
    // The end is the fade: its last tenth of a second is far quieter.
    EXPECT_LT(rms(frames - 2205, frames), rms(22050, 10 * 22050) / 8);
}

TEST_F(MusicEndToEnd, NoSoundWritesNoWav) {
    ASSERT_EQ(run("nosound"), 0);
    EXPECT_FALSE(fs::exists(work / "out.wav"));
    EXPECT_TRUE(fs::exists(work / "SOUND.CFG"));
}

} // namespace
