// The issue's modules as the reader meets them: it reads the first 1084
// bytes and asks the S3M player (signature at 44) before the MOD player
// (signature at 1080), so a file must carry exactly its own signature.
// Then as a listener meets them: played once through by libopenmpt, the
// sound kit's player.

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks the issue's four modules first as raw bytes, then by playing them. Each test takes a
// ModuleCase, loads the file with readModule and asserts its size before reading fields; a file
// that cannot be opened gives an empty vector and fails there. The s3m flag picks the expected
// signature and the layout branch, with be16 for MOD fields and le16 and le32 for S3M ones.
std::vector<uint8_t> readModule(const std::string& name) {
  std::ifstream in(std::string(KT11_SOURCE_DIR) + "/issue/music/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size test comes first, so a short file gives false and is not read past its end.
bool hasAt(const std::vector<uint8_t>& data, size_t at, const char* sig) {
  const std::string s(sig);
  return data.size() >= at + s.size() && std::equal(s.begin(), s.end(), data.begin() + at);
}

// These readers do no range check; callers assert the size first. Bytes 12 34 give 0x1234 here and
// 0x3412 in le16.
unsigned be16(const std::vector<uint8_t>& d, size_t at) { return d[at] << 8 | d[at + 1]; }
unsigned le16(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; }
uint32_t le32(const std::vector<uint8_t>& d, size_t at) { return le16(d, at) | uint32_t(le16(d, at + 2)) << 16; }

struct ModuleCase {
  const char* name;
  bool s3m;
};

// Lets gtest print the file name for a parameter in its messages.
std::ostream& operator<<(std::ostream& os, const ModuleCase& c) { return os << c.name; }

class MusicFile : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(MusicFile, CarriesOnlyItsOwnSignature) {
  const auto data = readModule(GetParam().name);
  ASSERT_GE(data.size(), 1084u) << GetParam().name << " missing or shorter than the header read";
  EXPECT_EQ(hasAt(data, 44, "SCRM"), GetParam().s3m);
  EXPECT_EQ(hasAt(data, 1080, "M.K."), !GetParam().s3m);
}

TEST_P(MusicFile, LayoutMatchesItsHeader) {
  const auto data = readModule(GetParam().name);
  ASSERT_GE(data.size(), 1084u);
  if (!GetParam().s3m) {
    // Song length, orders, then 64x4x4-byte patterns and the samples.
    const unsigned songLength = data[950];
    ASSERT_GE(songLength, 1u);
    ASSERT_LE(songLength, 128u);
    // Scans all 128 order slots, not just songLength of them, because the highest number found
    // there sets how many patterns are stored: 11 means 12 patterns, or 12 * 1024 bytes.
    const unsigned patterns = 1 + *std::max_element(data.begin() + 952, data.begin() + 952 + 128);
    size_t samples = 0;
    for (int i = 0; i < 31; ++i) {
      const size_t at = 20 + 30 * i;
      // Lengths count 16-bit words, so 0x0100 stands for 512 bytes.
      samples += 2 * size_t(be16(data, at + 22));
      EXPECT_LE(data[at + 25], 64) << "sample " << i + 1 << " volume";
      // A repeat length of 0 or 1 word means no loop. Start, repeat and sample length are all in
      // words, so they compare directly.
      if (be16(data, at + 28) > 1) {
        EXPECT_LE(be16(data, at + 26) + be16(data, at + 28), be16(data, at + 22))
            << "loop of sample " << i + 1 << " runs past its end";
      }
    }
    // Exact equality, so trailing bytes fail as well as a cut-off sample.
    EXPECT_EQ(data.size(), 1084 + patterns * 1024 + samples);
  } else {
    EXPECT_EQ(data[28], 0x1A);
    EXPECT_EQ(data[29], 16) << "type: Scream Tracker 3 module";
    const unsigned orders = le16(data, 32), instruments = le16(data, 34), patterns = le16(data, 36);
    ASSERT_GE(instruments, 1u);
    ASSERT_GE(patterns, 1u);
    // The 96-byte header is followed by one byte per order, then two-byte pointers, instruments
    // before patterns.
    const size_t pointers = 96 + orders;
    ASSERT_LE(pointers + 2 * (instruments + patterns), data.size());
    for (unsigned i = 0; i < orders; ++i) {
      const unsigned o = data[96 + i];
      // 255 ends the song and 254 is a marker that is skipped; other values must name a stored
      // pattern.
      EXPECT_TRUE(o == 255 || o == 254 || o < patterns) << "order " << i;
    }
    for (unsigned i = 0; i < instruments; ++i) {
      // Pointers count 16-byte units: 0x0010 means offset 256.
      const size_t at = 16 * size_t(le16(data, pointers + 2 * i));
      ASSERT_LE(at + 80, data.size());
      EXPECT_TRUE(hasAt(data, at + 76, "SCRS")) << "instrument " << i + 1;
      // The sample pointer has 24 bits, high byte first and then a little-endian word: 1 and
      // 0x0002 give 0x10002 * 16 = 1048608.
      const size_t sample = 16 * (size_t(data[at + 13]) << 16 | le16(data, at + 14));
      EXPECT_LE(sample + le32(data, at + 16), data.size()) << "sample " << i + 1;
    }
    for (unsigned i = 0; i < patterns; ++i) {
      const size_t at = 16 * size_t(le16(data, pointers + 2 * (instruments + i)));
      ASSERT_LE(at + 2, data.size());
      EXPECT_LE(at + le16(data, at), data.size()) << "pattern " << i;
    }
  }
}

// At least three minutes in one pass (every pattern reached, no second song
// hidden behind a stop), and on the way no second of silence and no sample
// at full scale.
TEST_P(MusicFile, PlaysThreeMinutesWithoutGapOrClipping) {
  const auto data = readModule(GetParam().name);
  ASSERT_FALSE(data.empty()) << GetParam().name;
  int error = 0;
  openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr, nullptr,
                                                           nullptr, &error, nullptr, nullptr);
  ASSERT_NE(mod, nullptr) << "libopenmpt error " << error;
  EXPECT_EQ(openmpt_module_get_num_subsongs(mod), 1);
  const double seconds = openmpt_module_get_duration_seconds(mod);
  EXPECT_GE(seconds, 180.0) << GetParam().name;

  constexpr int rate = 11025;
  // Integer division gives 5512 frames, a hair under half a second; 180 s therefore asks for 360
  // windows.
  std::vector<float> left(rate / 2), right(rate / 2);  // half a second
  int quiet = 0, longestQuiet = 0, quietAt = 0, windows = 0;
  size_t fullScale = 0;
  // Returns 0 once the song has ended. The last window may be short, so the sums use frames, not
  // the buffer size.
  while (size_t frames = openmpt_module_read_float_stereo(mod, rate, left.size(), left.data(), right.data())) {
    double sum = 0;
    for (size_t i = 0; i < frames; ++i) {
      for (const float x : {left[i], right[i]}) {
        sum += double(x) * x;
        if (std::fabs(x) >= 1.0f) ++fullScale;
      }
    }
    ++windows;
    if (std::sqrt(sum / (2.0 * frames)) < 0.003) {  // under -50 dB
      // windows already counts this one: with windows 5 and 6 quiet, 6 - 2 = 4 windows came
      // before, so the silence starts at 2.0 s.
      if (++quiet > longestQuiet) longestQuiet = quiet, quietAt = windows - quiet;
    } else {
      quiet = 0;
    }
  }
  openmpt_module_destroy(mod);
  EXPECT_GE(windows / 2.0, 180.0) << "what was played";
  // One quiet window is allowed; two in a row, about a second, fail.
  EXPECT_LE(longestQuiet, 1) << "silence from " << quietAt / 2.0 << " s";
  EXPECT_EQ(fullScale, 0u) << "samples at full scale";
}

// Test names may not hold the '#' and '.' of the file names, so they are numbered from Module1.
INSTANTIATE_TEST_SUITE_P(Issue, MusicFile,
                         ::testing::Values(ModuleCase{"KT#11_01.MOD", false}, ModuleCase{"KT#11_02.MOD", false},
                                           ModuleCase{"KT#11_03.S3M", true}, ModuleCase{"KT#11_04.S3M", true}),
                         [](const auto& info) { return "Module" + std::to_string(info.index + 1); });

}  // namespace
