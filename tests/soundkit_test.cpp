// The sound kit on its own: which headers its players take, the SOUND.CFG
// record, and what its mixer writes through KT11_AUDIO=wav: rate, format,
// loudness, the master volume and the hold while interrupts are off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/state.h"
#include "pc/host.h"
#include "music/music.h"
#include "pc/machine.h"
#include "pc/soundkit/soundkit.h"
#include "pc/timer.h"
#include "support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace kit = pc::soundkit;

// Tests the kit from two sides: bytes made by hand go straight to the header checks and the
// settings calls, and modules are played into a wav file that is read back and measured. For the
// second kind, play writes SOUND.CFG, starts the sound and loads a module, pc::delay moves the
// clock on so that the mixer runs, and readWav hands the result to rms or a peak search. The audio
// setting and the machine outlast a single play, so the loops that play several cases reset the
// machine and set the output again first.
std::vector<uint8_t> header(const char* at1080, uint8_t songLength = 1) {
    std::vector<uint8_t> h(kit::HeaderBytes, 0);
    h[950] = songLength;
    std::memcpy(h.data() + 1080, at1080, 4);
    return h;
}

// The defaults are the values that pass, so a case changes just the byte it wants refused.
std::vector<uint8_t> s3m(const char* at44, uint8_t eof = 0x1A, uint8_t type = 16) {
    std::vector<uint8_t> h(kit::HeaderBytes, 0);
    h[28] = eof, h[29] = type;
    std::memcpy(h.data() + 44, at44, 4);
    return h;
}

// A module that sounds: sample 1 a square wave of the given amplitude (up to
// 127), every channel striking it on row 0 of the one pattern. Digital
// Tracker files carry four more bytes after the signature.
std::vector<uint8_t> squareModule(const std::string& signature, int channels, int amplitude = 64) {
    // 1084 is 20 bytes of title, 31 sample headers of 30, the song length at 950, one more byte,
    // 128 order entries and the signature at 1080. The zeroed orders point at pattern 0.
    std::vector<uint8_t> f(1084, 0);
    std::memcpy(f.data(), "negyszog", 8);
    const unsigned words = 2048;
    uint8_t* sample = f.data() + 20;
    // Lengths in a MOD are counted in 16-bit words, high byte first: 2048 words is 08 00 and
    // stands for 4096 bytes of sample.
    sample[22] = uint8_t(words >> 8), sample[23] = uint8_t(words);
    sample[25] = 64;  // volume
    sample[28] = uint8_t(words >> 8), sample[29] = uint8_t(words);  // loops over all of it
    f[950] = 1;
    std::memcpy(f.data() + 1080, signature.data(), 4);
    if (signature.compare(0, 3, "FA0") == 0) f.insert(f.end(), {0x00, 0x40, 0x00, 0x00});
    for (int row = 0; row < 64; ++row)
        for (int c = 0; c < channels; ++c) {
            // Period 428 is 0x1AC, split into 01 and AC, and 0x10 in the third byte selects sample
            // 1. The later rows are empty, so the looped sample keeps sounding.
            const uint16_t period = row == 0 ? 428 : 0;
            f.insert(f.end(), {uint8_t(period >> 8), uint8_t(period), uint8_t(row == 0 ? 0x10 : 0), 0});
        }
    // The level changes after 32 samples, so one wave takes 64 and the 4096 bytes hold 64 whole
    // waves: the loop closes without a jump in phase.
    for (unsigned i = 0; i < 2 * words; ++i) f.push_back(uint8_t(i / 32 % 2 ? amplitude : -amplitude));
    return f;
}

// The table marks the edges of the checks: a channel count of 0 or one with a leading zero is
// refused, while 33 and 99 pass; the song length must lie in 1 to 128.
TEST(SoundKitHeaders, EachPlayerTakesOnlyItsOwnSignatures) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool s3m, mod;
    } cases[] = {
        {"M.K.", header("M.K."), false, true},
        {"M!K!", header("M!K!"), false, true},
        {"FLT4", header("FLT4"), false, true},
        {"FLT8", header("FLT8"), false, true},
        {"1CHN", header("1CHN"), false, true},
        {"6CHN", header("6CHN"), false, true},
        {"8CHN", header("8CHN"), false, true},
        {"0CHN", header("0CHN"), false, false},
        {"10CH", header("10CH"), false, true},
        {"32CH", header("32CH"), false, true},
        {"33CH", header("33CH"), false, true},
        {"99CN", header("99CN"), false, true},
        {"TDZ1", header("TDZ1"), false, true},
        {"TDZ0", header("TDZ0"), false, false},
        {"FA09", header("FA09"), false, false},
        {"FLT3", header("FLT3"), false, false},
        {"CD41", header("CD41"), false, false},
        {"09CH", header("09CH"), false, false},
        {"m.k.", header("m.k."), false, false},
        {"M.K. with song length 0", header("M.K.", 0), false, false},
        {"M.K. with song length 128", header("M.K.", 128), false, true},
        {"M.K. with song length 129", header("M.K.", 129), false, false},
        {"SCRM", s3m("SCRM"), true, false},
        {"SCRM without 1Ah", s3m("SCRM", 0), false, false},
        {"SCRM of type 17", s3m("SCRM", 0x1A, 17), false, false},
        {"scrm", s3m("scrm"), false, false},
        {"zeros", std::vector<uint8_t>(kit::HeaderBytes, 0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::s3mHeader(c.bytes.data()), c.s3m) << c.what;
        EXPECT_EQ(kit::modHeader(c.bytes.data()), c.mod) << c.what;
    }
    // Both signatures: each player says yes; the caller's order decides.
    std::vector<uint8_t> both = s3m("SCRM");
    std::memcpy(both.data() + 1080, "M.K.", 4);
    both[950] = 4;
    EXPECT_TRUE(kit::s3mHeader(both.data()));
    EXPECT_TRUE(kit::modHeader(both.data()));
}

class SoundKit : public machine_test::MachineTest {};

TEST_F(SoundKit, SettingsRecordIsSevenLittleEndianWords) {
    kit::setDefaults();
    ASSERT_EQ(kit::saveSettings("SOUND.CFG"), kit::KitOk);
    // Five words of -1, then 44100 as 44 AC and a 0. The explicit length keeps the zero bytes, at
    // which a plain literal would end.
    EXPECT_EQ(readFile("SOUND.CFG"), std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x44\xac\x00\x00", 14));
    fs::remove(workDir() / "SOUND.CFG");  // one file on the host, in whatever case
    writeFile("sound.cfg", std::string("\x02\x00\x01\x00\x30\x05\x0b\x00\x03\x00\x11\x2b\x05\x00", 14));
    ASSERT_EQ(kit::loadSettings("SOUND.CFG"), kit::KitOk);
    const kit::SoundSettings& s = kit::settings();
    EXPECT_EQ(s.device, 2);
    EXPECT_EQ(s.cardType, 1);
    EXPECT_EQ(s.port, 0x530);
    EXPECT_EQ(s.irq, 11);
    EXPECT_EQ(s.dma, 3);
    EXPECT_EQ(uint16_t(s.mixingRate), 11025);
    EXPECT_EQ(s.outputMode, 5);
    // One byte short of the 14, so the load has to report a read error rather than take part of a
    // record.
    writeFile("SOUND.CFG", std::string(13, '\0'));
    EXPECT_EQ(kit::loadSettings("sound.cfg"), kit::KitFileRead);
    EXPECT_EQ(kit::freeMemory(pc::FarPtr{0x1234, 0}), kit::KitInvalidBlock);
}

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<uint8_t> data;
    size_t frames() const { return channels && bits ? data.size() / size_t(channels * bits / 8) : 0; }
    // Brings both formats to one scale: 8-bit samples are unsigned around 128, so 0 becomes
    // -32768, and the 16-bit cast turns the bytes FF FF into -1.
    int sample(size_t i) const {  // signed, 16-bit scale
        return bits == 8 ? (int(data[i]) - 128) * 256 : int16_t(data[2 * i] | data[2 * i + 1] << 8);
    }
    // The range is in frames but the loop walks single samples, so frames 100 to 200 in stereo are
    // samples 200 to 399. An empty range gives 0; toFrame must not exceed frames(), as sample does
    // no check.
    double rms(size_t fromFrame, size_t toFrame) const {
        double sum = 0;
        size_t n = 0;
        for (size_t i = fromFrame * size_t(channels); i < toFrame * size_t(channels); ++i, ++n)
            sum += double(sample(i)) * sample(i);
        return n ? std::sqrt(sum / double(n)) : 0;
    }
};

Wav readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wav w;
    // A missing or foreign file gives an empty Wav, whose zero rate and frame count fail the
    // callers' checks.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 36, "data", 4)) return w;
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + size_t(i)];
        return v;
    };
    w.channels = int(le(22, 2)), w.rate = int(le(24, 4)), w.bits = int(le(34, 2));
    const uint32_t size = le(40, 4);
    EXPECT_EQ(size, b.size() - 44) << "data size in the header";
    w.data.assign(b.begin() + 44, b.end());
    return w;
}

class SoundOutput : public machine_test::MachineTest {
protected:
    void SetUp() override {
        machine_test::MachineTest::SetUp();
        fs::copy_file(fs::path(KT11_SOURCE_DIR) / "issue" / "music" / "KT#11_01.MOD", workDir() / "KT#11_01.MOD");
        host::setAudioSetting("wav:" + (workDir() / "out.wav").string());
        kt::soundEnabled = true, kt::musicPlaying = false, kt::musicVolume = 0;
    }
    void TearDown() override {
        host::setAudioSetting("none");
        machine_test::MachineTest::TearDown();
    }
    void play(uint16_t rate, int16_t mode) {
        const int16_t words[7] = {3, -1, -1, -1, -1, int16_t(rate), mode};
        std::string cfg;
        for (int16_t w : words) cfg += char(uint16_t(w) & 0xFF), cfg += char(uint16_t(w) >> 8);
        writeFile("SOUND.CFG", cfg);
        // The record must be on disk first, since the sound takes its rate and mode from it when
        // it starts.
        kt::startSound();
        kt::musicPlaying = kt::playModule("KT#11_01.MOD");
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(kt::musicPlaying);
    }
};

TEST_F(SoundOutput, ModuleIsHeardAtTheConfiguredRateAndFormat) {
    struct Case {
        uint16_t rate;
        int16_t mode;
        int channels, bits;
    } cases[] = {{22050, 10, 2, 16}, {11025, 5, 1, 8}, {16000, 6, 2, 8}, {32000, 9, 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        pc::resetMachineForTest();
        host::setAudioSetting("wav:" + (workDir() / "out.wav").string());
        kt::soundEnabled = true;
        play(c.rate, c.mode);
        pc::delay(1500);
        kt::stopMusic();
        const Wav w = readWav(workDir() / "out.wav");
        EXPECT_EQ(w.rate, c.rate);
        EXPECT_EQ(w.channels, c.channels);
        EXPECT_EQ(w.bits, c.bits);
        // In step with the clock: 1.5 s of frames, give or take a poll.
        EXPECT_NEAR(double(w.frames()), 1.5 * c.rate, c.rate * 0.01);
        EXPECT_GT(w.rms(0, w.frames()), 500.0) << "the module is not heard";
    }
}

TEST_F(SoundOutput, MasterVolumeScalesAtOnceAndZeroIsSilence) {
    play(22050, 10);
    kt::setMusicVolume(64);
    pc::delay(1000);
    kt::setMusicVolume(0);
    pc::delay(1000);
    kt::setMusicVolume(32);
    pc::delay(1000);
    kt::stopMusic();
    const Wav w = readWav(workDir() / "out.wav");
    ASSERT_NEAR(double(w.frames()), 3 * 22050.0, 300);
    // One second is 22050 frames. The later windows start 300 frames, about 14 ms, after the
    // change, because the new volume lands only to within a poll of the clock.
    const double loud = w.rms(100, 22050), quiet = w.rms(22050 + 300, 44100), half = w.rms(44100 + 300, 66000);
    EXPECT_GT(loud, 500.0);
    EXPECT_EQ(quiet, 0.0);
    EXPECT_GT(half, 100.0);
    EXPECT_LT(half, loud);
}

TEST_F(SoundOutput, InterruptsOffHoldTheMixerAndTheFileCatchesUp) {
    play(22050, 10);
    pc::delay(100);
    const uint64_t before = kit::mixedFrames();
    EXPECT_GT(before, 0u);
    pc::disableInterrupts();
    pc::delay(500);
    EXPECT_EQ(kit::mixedFrames(), before);
    pc::enableInterrupts();
    pc::delay(1);
    // 100 + 500 + 1 ms have passed on the clock, so about 13252 frames are due: the 500 ms held
    // back are mixed within the one millisecond after interrupts return.
    EXPECT_NEAR(double(kit::mixedFrames()), 0.601 * 22050, 30);
    kt::stopMusic();
    // After the stop the file goes on in silence, in step with the clock.
    pc::delay(400);
    host::setAudioSetting("none");
    const Wav w = readWav(workDir() / "out.wav");
    EXPECT_NEAR(double(w.frames()), 1.001 * 22050, 30);
    // Starts at frame 13450, some 200 after the stop at 601 ms, so the last of the music stays
    // outside.
    EXPECT_EQ(w.rms(size_t(0.61 * 22050), w.frames()), 0.0);
}

TEST_F(SoundOutput, NoneAndTheSilentDeviceWriteNothing) {
    host::setAudioSetting("none");
    play(22050, 10);
    pc::delay(200);
    EXPECT_EQ(kit::mixedFrames(), 0u);
    EXPECT_FALSE(fs::exists(workDir() / "out.wav"));
}

// Every signature of the table, with 4, 6 and 8 channels: the kit takes the
// header, libopenmpt loads it and it is heard.
TEST_F(SoundOutput, EveryModSignatureOfTheLibraryPlays) {
    struct Case {
        std::string signature;
        int channels;
    } cases[] = {
        {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"FEST", 4}, {"PATT", 4}, {"NSMS", 4}, {"LARD", 4},
        {std::string("M\0\0\0", 4), 4}, {"FLT4", 4}, {"EXO4", 4}, {"FA04", 4}, {"TDZ4", 4}, {"4CHN", 4},
        {"6CHN", 6}, {"CD61", 6}, {"FA06", 6}, {"FLT6", 6}, {"TDZ6", 6},
        {"8CHN", 8}, {"CD81", 8}, {"OKTA", 8}, {"OCTA", 8}, {"FA08", 8}, {"FLT8", 8}, {"EXO8", 8}, {"TDZ8", 8},
        {std::string("8\0\0\0", 4), 8}, {"10CH", 10}, {"12CN", 12},
    };
    for (const Case& c : cases) {
        // c_str() ends at the first zero byte, so the signatures padded with zeros show up as M
        // and 8 in the trace.
        SCOPED_TRACE(testing::Message() << "'" << c.signature.c_str() << "', " << c.channels << " channels");
        pc::resetMachineForTest();
        host::setAudioSetting("wav:" + (workDir() / "out.wav").string());
        kt::soundEnabled = true;
        const std::vector<uint8_t> bytes = squareModule(c.signature, c.channels);
        writeFile("NEGYSZOG.MOD", std::string(bytes.begin(), bytes.end()));
        play(22050, 10);
        // play starts the sound with the fixture's own module; it is stopped without a delay so
        // that the square module follows nearly from the start of the file.
        kt::stopMusic();
        EXPECT_TRUE(kt::playModule("NEGYSZOG.MOD"));
        kt::musicPlaying = true;
        pc::delay(300);
        kt::stopMusic();
        const Wav w = readWav(workDir() / "out.wav");
        // The first module's part lies before; the square is heard after it.
        EXPECT_GT(w.rms(w.frames() - 22050 / 5, w.frames()), 1000.0);
    }
}

// A module louder than the output: at full volume it meets the clip, at
// half volume it is the same wave at half height, not the clipped one halved.
TEST_F(SoundOutput, TheVolumeScalesBeforeTheClip) {
    const std::vector<uint8_t> bytes = squareModule("M.K.", 4, 127);
    writeFile("HANGOS.MOD", std::string(bytes.begin(), bytes.end()));
    auto peakAt = [&](uint8_t volume, double* rms) {
        pc::resetMachineForTest();
        host::setAudioSetting("wav:" + (workDir() / "out.wav").string());
        kt::soundEnabled = true;
        play(22050, 10);
        kt::stopMusic();
        kt::musicPlaying = kt::playModule("HANGOS.MOD");
        kt::setMusicVolume(volume);
        pc::delay(500);
        kt::stopMusic();
        const Wav w = readWav(workDir() / "out.wav");
        int peak = 0;
        for (size_t i = 0; i < w.frames() * 2; ++i) peak = std::max(peak, std::abs(w.sample(i)));
        *rms = w.rms(w.frames() - 22050 / 4, w.frames());
        return peak;
    };
    double fullRms = 0, halfRms = 0, quarterRms = 0;
    const int full = peakAt(64, &fullRms), half = peakAt(32, &halfRms), quarter = peakAt(16, &quarterRms);
    // Only a module that clips can tell the two orders apart: with a true peak of 40000, scaling
    // first gives 20000 at half volume, while halving the clipped wave gives 16383. The next check
    // asks for more than 18383.
    EXPECT_GE(full, 32767) << "the module must be louder than the output for this test";
    // Unclipped at half volume: higher than the clipped peak halved.
    EXPECT_GT(half, 32767 / 2 + 2000);
    // Neither of these two clips, so twice the quarter must match the half; 4 steps leave room for
    // rounding.
    EXPECT_NEAR(double(half), 2.0 * quarter, 4.0);
    EXPECT_NEAR(halfRms, 2.0 * quarterRms, halfRms * 0.01);
}

} // namespace
