// The PCX decoder and the three picture views, on fixture issues.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/state.h"
#include "host/headless.h"
#include "host/render.h"
#include "host/script.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/pcx.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace {

namespace fs = std::filesystem;
constexpr uint32_t ScreenBytes = 640u * 480u;

// --- making pictures ---

using Palette = std::array<uint8_t, 768>;

// Each colour component steps at its own rate, so swapped components or shifted entries show up:
// with seed 1, entry 2 is (7, 254, 15), the sums wrapping at 256.
Palette testPalette(uint8_t seed) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = uint8_t(i * 3 + seed);
        p[3 * i + 1] = uint8_t(255 - i + seed);
        p[3 * i + 2] = uint8_t(i * 7 + seed);
    }
    // Entry 0 is forced to black whatever the seed, because the picture target tests expect black
    // wherever a cleared screen shows around the picture.
    p[0] = p[1] = p[2] = 0;
    return p;
}

// Builds the 128-byte header with the smallest coordinates left at 0, so the largest are the size
// less one, low byte first: width 640 is stored as 639, the bytes 7Fh 02h. Neither size may be 0
// here, as the subtraction would wrap; the absurd sizes are patched in afterwards by their own
// test.
std::vector<uint8_t> pcxHeader(uint16_t width, uint16_t height) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = 8;
    h[8] = uint8_t(width - 1), h[9] = uint8_t((width - 1) >> 8);
    h[10] = uint8_t(height - 1), h[11] = uint8_t((height - 1) >> 8);
    h[65] = 1;
    // The bytes per line are rounded up to an even number, so 41 pixels take 42 bytes. encodeLines
    // adds that extra byte to the data under the same condition, and the two must agree.
    const uint16_t perLine = uint16_t(width + (width & 1));
    h[66] = uint8_t(perLine), h[67] = uint8_t(perLine >> 8);
    return h;
}

// The palette is the last 768 bytes, behind a 0Ch marker, so the file is 128 + encoded + 769 bytes
// long. Components are stored with eight bits; the tests shift them right by two before comparing
// with the DAC, which holds six.
std::vector<uint8_t> pcxFile(uint16_t width, uint16_t height, const std::vector<uint8_t>& encoded,
                             const Palette& palette) {
    std::vector<uint8_t> file = pcxHeader(width, height);
    file.insert(file.end(), encoded.begin(), encoded.end());
    file.push_back(0x0C);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// Runs within each line; a value above C0h always as a run; the fill byte of
// an odd width as a literal 0 after the line.
std::vector<uint8_t> encodeLines(const std::vector<uint8_t>& pixels, int width, int height) {
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = pixels.data() + size_t(y) * width;
        for (int x = 0; x < width;) {
            // A run stops at 63 because the code byte has only six bits for the count, and at the
            // line end because x + run stays below the width. Seventy equal pixels become FFh v,
            // then C7h v.
            int run = 1;
            while (x + run < width && run < 63 && line[x + run] == line[x]) ++run;
            // A lone C0h goes out as a plain byte, while a lone C1h needs the run code C1h before
            // it, or it would itself be read as a run of one.
            if (run > 1 || line[x] > 0xC0) out.push_back(uint8_t(0xC0 + run));
            out.push_back(line[x]);
            x += run;
        }
        if (width & 1) out.push_back(0);
    }
    return out;
}

// The divisor changes every 97 pixels, from 1 up to 5 and round again, which gives stretches of
// single pixels and of short runs. With seed 3, pixels 100 and 101 both have k = 50 and the value
// 61 (1853 modulo 256).
std::vector<uint8_t> patternPixels(int width, int height, uint8_t seed) {
    std::vector<uint8_t> p(size_t(width) * height);
    for (size_t i = 0; i < p.size(); ++i) {
        // Runs of a few equal pixels among single ones, values on both sides of C0h.
        const size_t k = i / (1 + (i / 97) % 5);
        p[i] = uint8_t(k * 37 + seed);
    }
    return p;
}

ktb::IssueFile file(const std::string& name, std::vector<uint8_t> bytes) {
    ktb::IssueFile f;
    f.name = name;
    f.bytes = std::move(bytes);
    return f;
}

// --- the fixture: a fresh headless PC in a folder of its own ---

class PictureTest : public ::testing::Test {
protected:
    fs::path previous;
    fs::path folder;

    void SetUp() override {
        // Tests call SetUp again for each of their cases, when the current folder is already the
        // test's own. Only the first call may record where to return to, or TearDown would go back
        // to the folder it is about to delete.
        if (previous.empty()) previous = fs::current_path();
        // The test name and the process id keep test processes that run side by side out of each
        // other's folders.
        folder = fs::temp_directory_path() /
                 ("kt11-screen-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
        pc::resetMachineForTest();
        host::clearScript();
        // The display state remembers the selected bank, so it is reset together with the machine,
        // and before the mode is entered, to keep the two in step.
        kt::displayState = {};
        kt::mousePresent = false;
        kt::enterGraphicsMode();
    }
    void TearDown() override {
        host::clearScript();
        pc::resetMachineForTest();
        // The process leaves the folder before it is removed, so that the next test does not start
        // in a folder that no longer exists.
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Adds an article to whatever pictures the test lists, then writes the issue into the current
    // folder's fixture and opens it. The flag chooses the read mode: with it set, LowMemoryMode is
    // expected to be off.
    void install(const std::vector<ktb::IssueFile>& files, bool xms = false) {
        std::vector<ktb::IssueFile> all = files;
        all.push_back(file("FOMENU.TXT", fixture::articleBytes("Fomenu", 3)));
        fixture::installIssue(all);
        fixture::openIssue(xms);
    }

    static void fillScreen(uint8_t colour) {
        for (uint16_t bank = 0; bank < 5; ++bank) {
            kt::selectWriteBank(bank);
            // The fifth bank holds only the screen's last 45056 bytes (307200 - 262144). Filling
            // it whole would write past the screen, which expectScreen reports as an error.
            std::memset(pc::videoWindow(), colour, bank < 4 ? 65536 : ScreenBytes - 4 * 65536);
        }
        kt::selectWriteBank(0);
    }

    static std::vector<uint8_t> screen() {
        return std::vector<uint8_t>(pc::videoMemory(), pc::videoMemory() + ScreenBytes);
    }

    // Compares byte by byte and stops after eight wrong pixels to keep the output readable. Video
    // memory behind the expected bytes must still be 0, so a decoder that runs on past the last
    // line is caught too.
    static void expectScreen(const std::vector<uint8_t>& expected) {
        const uint8_t* memory = pc::videoMemory();
        int wrong = 0;
        for (uint32_t a = 0; a < expected.size() && wrong < 8; ++a) {
            if (memory[a] != expected[a]) {
                ++wrong;
                ADD_FAILURE() << "at " << a << " (" << a % 640 << ", " << a / 640 << "): " << int(memory[a])
                              << " instead of " << int(expected[a]);
            }
        }
        for (uint32_t a = uint32_t(expected.size()); a < pc::VideoMemoryBytes; ++a)
            if (memory[a] != 0) {
                ADD_FAILURE() << "video memory written past the screen at " << a;
                break;
            }
    }

    // Values are given with eight bits and read back from the DAC with six, so a palette filled
    // with 8 reads as 2.
    static void setAllPalette(uint8_t value) {
        for (int i = 0; i < 256; ++i) kt::setPaletteEntry(uint8_t(i), value, value, value);
    }

    // Runs a picture view that waits; the script takes a screenshot while it
    // waits and then presses Esc.
    static host::Picture shotDuringWait(const std::function<void()>& view) {
        std::string error;
        // The script has to be queued before the view is called, because the view returns only
        // after the Esc at its end. The screenshot has a relative name and so lands in the test's
        // own folder.
        EXPECT_TRUE(host::appendScript("wait 5\nshot during.png\nwait 5\nkey Esc\n", "test", &error)) << error;
        view();
        host::Picture shot;
        EXPECT_TRUE(host::readPng("during.png", &shot, &error)) << error;
        return shot;
    }
};

// Returns a copy of the base screen with the picture laid over it, pixel (0, 0) at address y *
// lineBytes + x: (100, 50) is 32100. The picture must fit into the base, as no index is checked.
std::vector<uint8_t> placed(const std::vector<uint8_t>& base, const std::vector<uint8_t>& pixels, int width,
                            int height, uint32_t x, uint32_t y, uint32_t lineBytes = 640) {
    std::vector<uint8_t> screen = base;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) screen[(y + j) * lineBytes + x + i] = pixels[size_t(j) * width + i];
    return screen;
}

TEST_F(PictureTest, FullScreenPictureFillsBanksZeroToFourInOrder) {
    const auto pixels = patternPixels(640, 480, 3);
    const Palette palette = testPalette(1);
    install({file("KEP.PCX", pcxFile(640, 480, encodeLines(pixels, 640, 480), palette))});
    setAllPalette(255);
    pc::resetWindowMoves();

    // The name is given in small letters though the directory has it in capitals, so this also
    // covers a lookup that ignores case.
    kt::showFullScreenPicture("kep.pcx");

    expectScreen(pixels);
    // Offset 45055 of bank 4 is address 307199, the last pixel of the screen.
    EXPECT_EQ(pc::videoMemory()[4 * 65536 + 45055], pixels.back());
    // Bank 0 selected first, then one move into each of banks 1..4.
    EXPECT_EQ(pc::windowMoves(), 5u);
    EXPECT_EQ(kt::displayState.currentBank, 4);
    EXPECT_EQ(pc::windowPosition(0), 4u * 65536u);
    // The full-screen view loads all 256 entries, unlike drawPictureAt, which leaves the first 110
    // alone.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), palette[3 * i + k] >> 2) << i;
    EXPECT_EQ(kt::pictureWidth, 640);
    EXPECT_EQ(kt::pictureHeight, 480);
}

TEST_F(PictureTest, RunCodeAtTheEndOfABlockTakesItsValueFromTheNext) {
    // 640 x 60: 29999 single pixels (among them literal C0h), a run of five
    // whose length byte is the last of the first block, then the rest.
    std::vector<uint8_t> encoded, pixels;
    for (int i = 0; i < 29999; ++i) {
        // The remainder stays below C0h, so each of these bytes is one pixel and the encoded
        // position equals the pixel count. The C0h at 29998 is a literal right before the run
        // code.
        const uint8_t v = i == 1234 || i == 29998 ? 0xC0 : uint8_t(i % 0xC0);
        encoded.push_back(v);
        pixels.push_back(v);
    }
    encoded.push_back(0xC5);
    // This value opens the second block. A decoder that forgot the pending run at the block end
    // would take E7h for a run code of 39.
    encoded.push_back(0xE7);
    pixels.insert(pixels.end(), 5, 0xE7);
    while (pixels.size() < 640u * 60u) {
        const uint8_t v = uint8_t(pixels.size() % 101);
        encoded.push_back(v);
        pixels.push_back(v);
    }
    ASSERT_EQ(128 + 29999, 30127);  // the run code is byte 30000 of the encoded image
    install({file("BLOKK.PCX", pcxFile(640, 60, encoded, testPalette(0)))});

    kt::drawPictureAt("BLOKK.PCX", 0, 0, false);

    std::vector<uint8_t> expected(ScreenBytes, 0);
    std::copy(pixels.begin(), pixels.end(), expected.begin());
    expectScreen(expected);
    EXPECT_EQ(pc::videoMemory()[1234], 0xC0);
}

TEST_F(PictureTest, OddWidthSkipsOneByteAtEveryLineEndEvenInARun) {
    // W = 41 at (100, 50). Line 0 ends in the middle of a run (C5h 07h): the
    // byte after the run's value is skipped as the fill byte (EEh, which would
    // otherwise be a run code) and the run goes on at the start of line 1.
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 39; ++i) encoded.push_back(uint8_t(1 + i)), pixels.push_back(uint8_t(1 + i));
    encoded.push_back(0xC5);
    encoded.push_back(0x07);
    encoded.push_back(0xEE);  // skipped
    pixels.insert(pixels.end(), 5, 0x07);
    for (int i = 0; i < 38; ++i) encoded.push_back(uint8_t(50 + i)), pixels.push_back(uint8_t(50 + i));
    encoded.push_back(0xFF);  // fill byte of line 1, skipped
    for (int i = 0; i < 41; ++i) encoded.push_back(uint8_t(100 + i)), pixels.push_back(uint8_t(100 + i));
    encoded.push_back(0xFF);  // fill byte of line 2
    ASSERT_EQ(pixels.size(), 41u * 3u);
    install({file("KESKENY.PCX", pcxFile(41, 3, encoded, testPalette(0)))});
    fillScreen(0x33);
    pc::resetWindowMoves();

    kt::drawPictureAt("KESKENY.PCX", 100, 50, false);

    // Each line starts 599 bytes after the end of the one before.
    expectScreen(placed(std::vector<uint8_t>(ScreenBytes, 0x33), pixels, 41, 3, 100, 50));
}

struct PlacementCase {
    const char* what;
    uint16_t x, y, width, height;
};

TEST_F(PictureTest, PlacedPicturesKeepTheScreenAroundThem) {
    // The addresses explain the places: 102 * 640 + 255 is 65535, the last byte of bank 0, and the
    // edge between banks 1 and 2, address 131072, is pixel (512, 204), inside the 40 x 40 picture
    // at (500, 190).
    const PlacementCase cases[] = {
        {"36 wide at (20, 427): line skip 604", 20, 427, 36, 30},
        {"start at address 65535", 255, 102, 4, 2},
        {"across the bank 1/2 boundary", 500, 190, 40, 40},
        {"odd width 41", 300, 300, 41, 25},
        {"whole lines", 0, 0, 640, 110},
        {"bottom-right corner", 600, 470, 40, 10},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const auto pixels = patternPixels(c.width, c.height, uint8_t(c.x));
        install({file("DARAB.PCX", pcxFile(c.width, c.height, encodeLines(pixels, c.width, c.height), testPalette(0)))});
        fillScreen(0x5A);
        kt::drawPictureAt("darab.pcx", c.x, c.y, false);
        expectScreen(placed(std::vector<uint8_t>(ScreenBytes, 0x5A), pixels, c.width, c.height, c.x, c.y));
    }
}

TEST_F(PictureTest, PicturesLandTheSameWhateverTheGranularity) {
    const auto full = patternPixels(640, 480, 9);
    const auto part = patternPixels(203, 150, 4);
    for (uint8_t kb : {uint8_t(1), uint8_t(24), uint8_t(48), uint8_t(40), uint8_t(3), uint8_t(0)}) {
        SCOPED_TRACE(testing::Message() << "granularity " << int(kb));
        SetUp();
        pc::setWindowGranularityKb(kb);
        // SetUp has already entered the mode with the machine's default granularity, so it is
        // entered again after the change.
        kt::enterGraphicsMode();
        install({file("EGESZ.PCX", pcxFile(640, 480, encodeLines(full, 640, 480), testPalette(2))),
                 file("DARAB.PCX", pcxFile(203, 150, encodeLines(part, 203, 150), testPalette(0)))});
        kt::showFullScreenPicture("EGESZ.PCX");
        expectScreen(full);
        // Over the 48 KB and 64 KB edges of lines 76 and 102.
        kt::drawPictureAt("DARAB.PCX", 250, 40, false);
        // The base is the full-screen picture just drawn, so the part must land in place and leave
        // the rest of it intact.
        expectScreen(placed(full, part, 203, 150, 250, 40));
    }
}

TEST_F(PictureTest, AStartAtTheLastByteOfBankZeroMovesOnAfterOnePixel) {
    const std::vector<uint8_t> pixels = {11, 12, 13, 14};
    install({file("SAROK.PCX", pcxFile(4, 1, encodeLines(pixels, 4, 1), testPalette(0)))});
    // Starting from bank 3 makes the first selection of bank 0 a real move of the window, which
    // the count below relies on.
    kt::selectWriteBank(3);
    pc::resetWindowMoves();

    kt::drawPictureAt("SAROK.PCX", 255, 102, false);

    const uint8_t* memory = pc::videoMemory();
    EXPECT_EQ(memory[65535], 11);
    EXPECT_EQ(memory[65536], 12);
    EXPECT_EQ(memory[65538], 14);
    // Had the window stayed in bank 0 after the first pixel, the second would have wrapped round
    // to this address.
    EXPECT_EQ(memory[0], 0);
    // Bank 0 twice (first explicitly, then as the start's bank), then bank 1.
    EXPECT_EQ(pc::windowMoves(), 3u);
    EXPECT_EQ(kt::displayState.currentBank, 1);
}

TEST_F(PictureTest, PaletteWithAPictureTouchesOnlyEntries110To255) {
    const auto pixels = patternPixels(30, 20, 9);
    const Palette palette = testPalette(5);
    install({file("BELSO.PCX", pcxFile(30, 20, encodeLines(pixels, 30, 20), palette))});

    setAllPalette(8);
    kt::drawPictureAt("BELSO.PCX", 10, 10, true);
    for (int i = 0; i < 110; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), 2) << i;
    for (int i = 110; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), palette[3 * i + k] >> 2) << i;

    // The palette is put back to 8 so that the second call, without the palette flag, can be seen
    // to change no entry at all.
    setAllPalette(8);
    kt::drawPictureAt("BELSO.PCX", 10, 10, false);
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), 2) << i;
    expectScreen(placed(std::vector<uint8_t>(ScreenBytes, 0), pixels, 30, 20, 10, 10));
}

TEST_F(PictureTest, BothReadModesDrawTheSameScreen) {
    // Larger than two blocks, with an odd width, so block and line ends meet.
    const auto pixels = patternPixels(633, 400, 21);
    const auto bytes = pcxFile(633, 400, encodeLines(pixels, 633, 400), testPalette(2));
    ASSERT_GT(bytes.size(), 60000u);

    install({file("NAGY.PCX", bytes)}, false);
    kt::drawPictureAt("NAGY.PCX", 3, 40, true);
    const auto fromFile = screen();
    expectScreen(placed(std::vector<uint8_t>(ScreenBytes, 0), pixels, 633, 400, 3, 40));

    // A fresh machine clears what the first mode drew; otherwise the second comparison could pass
    // on the old picture.
    SetUp();
    install({file("NAGY.PCX", bytes)}, true);
    ASSERT_FALSE(kt::LowMemoryMode);
    kt::drawPictureAt("NAGY.PCX", 3, 40, true);
    EXPECT_TRUE(screen() == fromFile);
}

TEST_F(PictureTest, NamesNotInTheDirectoryDrawNothing) {
    install({file("VAN.PCX", pcxFile(2, 2, {1, 2, 3, 4}, testPalette(0)))});
    fillScreen(0x44);
    setAllPalette(8);
    pc::resetWindowMoves();
    kt::drawPictureAt("NINCS.PCX", 10, 10, true);
    kt::showFullScreenPicture("NINCS.PCX");
    // No script is queued here, so a picture target that is not found has to return without
    // waiting for a key.
    kt::showPictureTarget("NINCS.PCX");
    EXPECT_EQ(pc::windowMoves(), 0u);
    expectScreen(std::vector<uint8_t>(ScreenBytes, 0x44));
    EXPECT_EQ(pc::dacComponent(200, 0), 2);
}

TEST_F(PictureTest, AbsurdHeadersEndWithTheEncodedData) {
    // Xmax below Xmin (W = 0 or huge) and H = 0: the decoder still stops
    // after the entry's bytes and writes only inside video memory.
    struct Case {
        uint16_t xmin, xmax, ymin, ymax;
    };
    // W = 0, 65532, 65535 (odd), and 640 with H = 0.
    const Case cases[] = {{1, 0, 0, 0}, {5, 0, 3, 0}, {0, 0xFFFE, 0, 0xFFFF}, {0, 639, 7, 6}};
    for (const Case& c : cases) {
        SetUp();
        std::vector<uint8_t> encoded(5000);
        // Each pair FFh 2Ah is a run of 63 pixels, so the 5000 bytes hold 157500 pixels, and the
        // first one drawn is 2Ah whatever the width.
        for (size_t i = 0; i < encoded.size(); ++i) encoded[i] = uint8_t(i % 2 ? 0x2A : 0xFF);
        auto bytes = pcxFile(10, 10, encoded, testPalette(0));
        auto put16 = [&](int at, uint16_t v) { bytes[at] = uint8_t(v), bytes[at + 1] = uint8_t(v >> 8); };
        put16(4, c.xmin), put16(8, c.xmax), put16(6, c.ymin), put16(10, c.ymax);
        install({file("ROSSZ.PCX", bytes)});
        kt::drawPictureAt("ROSSZ.PCX", 0, 0, true);
        EXPECT_EQ(pc::videoMemory()[0], 0x2A);
        kt::enterGraphicsMode();
        kt::showFullScreenPicture("ROSSZ.PCX");
        EXPECT_EQ(pc::videoMemory()[0], 0x2A);
    }
    EXPECT_EQ(kt::pictureWidth, 640);
    EXPECT_EQ(kt::pictureHeight, 0);
}

// --- picture targets: the size decides the mode and the place ---

bool near(uint32_t argb, const Palette& palette, uint8_t index) {
    // The DAC drops the two low bits, a loss of up to 3, and the way back to eight bits need not
    // restore them. A tolerance of 4 allows for that.
    auto close = [](int shown, int component) { return std::abs(shown - component) <= 4; };
    return close((argb >> 16) & 0xFF, palette[3 * index]) && close((argb >> 8) & 0xFF, palette[3 * index + 1]) &&
           close(argb & 0xFF, palette[3 * index + 2]);
}

// The place is half the space left over, rounded down: 400 x 300 on 640 x 480 lies at (120, 90),
// and 41 x 7 on 320 x 200 at (139, 96).
struct TargetCase {
    const char* what;
    uint16_t width, height;
    int shotWidth, shotHeight;
    int x, y;  // where the picture lies on the shot
};

TEST_F(PictureTest, PictureTargetsAreCentredInTheSmallestMode) {
    const TargetCase cases[] = {
        {"400x300 in mode 101h", 400, 300, 640, 480, 120, 90},
        {"200x100 in mode 13h", 200, 100, 320, 200, 60, 50},
        {"320x200 full screen in mode 13h", 320, 200, 320, 200, 0, 0},
        {"640x480 full screen", 640, 480, 640, 480, 0, 0},
        {"41x7 in mode 13h", 41, 7, 320, 200, 139, 96},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Every pixel 150: one colour on a black screen.
        std::vector<uint8_t> pixels(size_t(c.width) * c.height, 150);
        const Palette palette = testPalette(40);
        install({file("CEL.PCX", pcxFile(c.width, c.height, encodeLines(pixels, c.width, c.height), palette))});
        // Colour 9 is left on the screen beforehand, so the check outside the picture proves that
        // the view cleared it.
        fillScreen(9);

        const host::Picture shot = shotDuringWait([] { kt::showPictureTarget("cel.pcx"); });

        ASSERT_EQ(shot.width, c.shotWidth);
        ASSERT_EQ(shot.height, c.shotHeight);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                const uint32_t argb = shot.pixels[size_t(y) * shot.width + x];
                if (!near(argb, palette, inside ? 150 : 0)) {
                    FAIL() << "(" << x << ", " << y << ") shows " << std::hex << argb;
                }
            }
        // Afterwards: mode 101h, cleared.
        EXPECT_EQ(pc::videoMode(), pc::VideoMode::Vesa101);
        EXPECT_EQ(kt::lineLength(), 640);
        EXPECT_EQ(*std::max_element(pc::videoMemory(), pc::videoMemory() + ScreenBytes), 0);
    }
}

TEST_F(PictureTest, APictureTargetTooLargeIsNotDrawnButItsPaletteIsLoaded) {
    std::vector<uint8_t> pixels(800u * 600u, 150);
    const Palette palette = testPalette(60);
    install({file("OSZTAS.PCX", pcxFile(800, 600, encodeLines(pixels, 800, 600), palette))});
    fillScreen(9);

    const host::Picture shot = shotDuringWait([] { kt::showPictureTarget("OSZTAS.PCX"); });

    ASSERT_EQ(shot.width, 640);
    // The old colour 9 is still there but is seen through the new palette. The step of 997 is no
    // multiple of the line length, so the samples spread over different columns.
    for (size_t i = 0; i < shot.pixels.size(); i += 997) ASSERT_TRUE(near(shot.pixels[i], palette, 9)) << i;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(pc::dacComponent(uint8_t(i), k), palette[3 * i + k] >> 2) << i;
    // An empty script shows that the view waited and took the Esc even though it drew no picture.
    EXPECT_EQ(host::scriptCommandsLeft(), 0u);
}

} // namespace
