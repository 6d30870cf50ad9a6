// PCX pictures as the reader decodes them, PNG input and the palette rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "common/state.h"
#include "ktbuild/checks.h"
#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"

namespace fs = std::filesystem;

namespace {

// Tests the PCX encoder and decoder, PNG reading and writing, colour reduction and the palette
// rules for pictures of an issue. Generated pictures go through the encoder and back, or through
// ImageMagick as an independent reader, while hand-written run data shows which streams the
// decoder must refuse. The palette tests wrap small pictures as issue files and hand them to
// checkIssue, expecting either no fault or exactly one. Tests that need files on disk work in a
// scratch folder named after the process.
ktb::Picture patterned(int w, int h, int seed) {
    ktb::Picture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Long runs (past 63), values at and above C0h, single pixels.
            int v = x < 70 ? 0xC0 + (y % 3) : (x * 7 + y * 13 + seed) % 256;
            if (x % 11 == 0) v = 0xFF;
            p.pixels.push_back(uint8_t(v));
        }
    for (int i = 0; i < 768; ++i) p.palette[size_t(i)] = uint8_t(i * 5 + seed);
    return p;
}

TEST(KtbuildPcx, EncodesAndDecodesOddAndEvenWidths) {
    for (int w : {1, 2, 41, 64, 127, 200}) {
        ktb::Picture in = patterned(w, 5, w);
        std::vector<uint8_t> pcx = ktb::encodePcx(in);
        EXPECT_EQ(pcx[1], 5);
        EXPECT_EQ(pcx[3], 8);
        EXPECT_EQ(pcx[65], 1);
        // Bytes per line stand low byte first and are rounded up to even, so width 41 is stored as
        // 42 and each line gets one fill byte that must not come back as a pixel.
        EXPECT_EQ(pcx[66] | pcx[67] << 8, w + (w & 1));
        // The file ends in a marker byte and 768 palette bytes, which puts the marker 769 from the
        // end.
        EXPECT_EQ(pcx[pcx.size() - 769], 0x0C);
        ktb::Picture out;
        std::string why;
        ASSERT_TRUE(ktb::decodePcx(pcx, &out, &why)) << w << ": " << why;
        EXPECT_EQ(out.width, w);
        EXPECT_EQ(out.height, 5);
        EXPECT_EQ(out.pixels, in.pixels) << w;
        EXPECT_EQ(out.palette, in.palette);
    }
}

TEST(KtbuildPcx, RunsStopAt63AndHighValuesAreAlwaysRuns) {
    ktb::Picture p;
    p.width = 100;
    p.height = 1;
    p.pixels.assign(100, 7);
    p.pixels[99] = 0xC5;
    std::vector<uint8_t> pcx = ktb::encodePcx(p);
    std::vector<uint8_t> data(pcx.begin() + 128, pcx.end() - 769);
    // The 99 sevens split into a full run of 63 (FF) and one of 36 (E4). C5 has both top bits set
    // and would read as a run code if written bare, so even a single one goes out as a run of
    // length one, C1 C5.
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 7, 0xC0 + 36, 7, 0xC1, 0xC5}));
}

// Encoded data by hand: header and palette around it.
std::vector<uint8_t> handMade(int w, int h, const std::vector<uint8_t>& data) {
    // Encoding a blank picture of the same size yields a valid header and palette for w and h;
    // only the run data between them is swapped for the caller's, so a refusal comes from that
    // data alone.
    ktb::Picture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * size_t(h), 0);
    std::vector<uint8_t> pcx = ktb::encodePcx(p);
    std::vector<uint8_t> out(pcx.begin(), pcx.begin() + 128);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), pcx.end() - 769, pcx.end());
    return out;
}

TEST(KtbuildPcx, RefusesWhatTheReaderWouldDrawDifferently) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> data;
        const char* message;
    };
    // Lines of width 3 take 4 bytes with the fill byte. C8 01 is a run of eight that covers both
    // lines and their fill bytes at once, and C3 01 C1 00 has the right length but writes the fill
    // byte as a run. C3 01 C3 01 gives 6 bytes where 8 are needed, and C4 01 gives 4 of 8. In C2
    // 01 05 the picture is complete before the 5.
    const Case cases[] = {
        {"a run across the end of an odd line", 3, 2, {0xC8, 1}, "odd width"},
        {"the fill byte as a run code", 3, 1, {0xC3, 1, 0xC1, 0}, "odd width"},
        {"no fill byte after an odd line", 3, 2, {0xC3, 1, 0xC3, 1}, "ends before"},
        {"data past the last line", 2, 1, {0xC2, 1, 5}, "past the last line"},
        {"too little data", 4, 2, {0xC4, 1}, "ends before"},
    };
    for (const Case& c : cases) {
        ktb::Picture out;
        std::string why;
        EXPECT_FALSE(ktb::decodePcx(handMade(c.w, c.h, c.data), &out, &why)) << c.what;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    }
    // A run may cross the end of an even line: the reader continues it there.
    ktb::Picture out;
    std::string why;
    // C6 09 is one run of six nines that fills three lines of two pixels. Even widths have no fill
    // byte, so nothing lies between the lines.
    EXPECT_TRUE(ktb::decodePcx(handMade(2, 3, {0xC6, 9}), &out, &why)) << why;
    EXPECT_EQ(out.pixels, std::vector<uint8_t>(6, 9));

    std::vector<uint8_t> bad = handMade(2, 1, {0xC2, 1});
    bad[bad.size() - 769] = 0;
    EXPECT_FALSE(ktb::decodePcx(bad, &out, &why));
    EXPECT_NE(why.find("palette marker"), std::string::npos);
    // Starts again from a sound file, so that the bit depth is the only thing wrong this time.
    bad = handMade(2, 1, {0xC2, 1});
    bad[3] = 4;
    EXPECT_FALSE(ktb::decodePcx(bad, &out, &why));
    // A hundred bytes do not even hold the 128-byte header.
    EXPECT_FALSE(ktb::decodePcx(std::vector<uint8_t>(100, 0), &out, &why));
}

fs::path scratchFolder(const std::string& name) {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // whatever an earlier run left under the same name is removed first.
    fs::path dir = fs::temp_directory_path() / ("ktbuild_pcx_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(KtbuildPcx, ImageMagickReadsTheSamePixels) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick convert";
    fs::path dir = scratchFolder("convert");
    // One odd and one even width, so the fill byte is put to an outside reader as well.
    for (int w : {41, 64}) {
        ktb::Picture in = patterned(w, 9, 3);
        std::vector<uint8_t> pcx = ktb::encodePcx(in);
        fs::path pcxPath = dir / ("p" + std::to_string(w) + ".pcx"), pngPath = dir / ("p" + std::to_string(w) + ".png");
        FILE* f = std::fopen(pcxPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(pcx.data(), 1, pcx.size(), f);
        std::fclose(f);
        // The PNG24 prefix makes convert write true colour even though the source has a palette,
        // which is why readPng must report the result as not indexed.
        std::string command = "convert '" + pcxPath.string() + "' 'PNG24:" + pngPath.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        bool indexed = false;
        ktb::Picture asIndexed;
        ktb::RgbImage rgb;
        std::string why;
        ASSERT_TRUE(ktb::readPng(pngPath.string(), &indexed, &asIndexed, &rgb, &why)) << why;
        ASSERT_FALSE(indexed);
        ASSERT_EQ(rgb.width, w);
        ASSERT_EQ(rgb.height, 9);
        // The indices are gone after the conversion, so each pixel's colour is compared with the
        // palette entry that its original index points to.
        for (size_t i = 0; i < in.pixels.size(); ++i)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(rgb.rgb[i * 3 + c], in.palette[size_t(in.pixels[i]) * 3 + c]) << "width " << w << " pixel " << i;
    }
    fs::remove_all(dir);
}

TEST(KtbuildPcx, PngInputKeepsIndicesOrQuantizesIntoTheAllowedEntries) {
    fs::path dir = scratchFolder("png");
    ktb::Picture in = patterned(13, 4, 1);
    ASSERT_TRUE(ktb::writeIndexedPng((dir / "i.png").string(), in));
    bool indexed = false;
    ktb::Picture got;
    ktb::RgbImage rgb;
    std::string why;
    ASSERT_TRUE(ktb::readPng((dir / "i.png").string(), &indexed, &got, &rgb, &why)) << why;
    EXPECT_TRUE(indexed);
    EXPECT_EQ(got.pixels, in.pixels);
    EXPECT_EQ(got.palette, in.palette);

    // 300 colours into 110..255: every pixel lands there, colours stay close.
    ktb::RgbImage image;
    image.width = 300;
    image.height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 300; ++x) image.rgb.insert(image.rgb.end(), {uint8_t(x * 255 / 299), uint8_t(y * 200), 40});
    ASSERT_TRUE(ktb::writeRgbPng((dir / "c.png").string(), image));
    ASSERT_TRUE(ktb::readPng((dir / "c.png").string(), &indexed, &got, &rgb, &why)) << why;
    EXPECT_FALSE(indexed);
    ktb::Palette palette{};
    std::vector<int> slots;
    // The 146 entries from 110 to 255 are fewer than the colours in the image, so an exact match
    // is impossible and the check below allows a difference of 8 in each channel.
    for (int e = 110; e <= 255; ++e) slots.push_back(e);
    // quantize takes several images for one shared palette and returns one index list per image;
    // there is a single image here, hence the first list.
    std::vector<uint8_t> mapped = ktb::quantize({&rgb}, slots, {}, &palette)[0];
    for (size_t i = 0; i < mapped.size(); ++i) {
        // The indices are final palette entries, not positions in slots, so they are looked up in
        // palette directly.
        ASSERT_GE(mapped[i], 110);
        for (size_t c = 0; c < 3; ++c)
            ASSERT_LE(std::abs(int(palette[size_t(mapped[i]) * 3 + c]) - int(rgb.rgb[i * 3 + c])), 8) << i;
    }
    fs::remove_all(dir);
}

std::vector<uint8_t> picture(int w, int h, std::vector<uint8_t> pixels, const ktb::Palette& palette) {
    ktb::Picture p;
    p.width = w;
    p.height = h;
    p.pixels = std::move(pixels);
    p.palette = palette;
    return ktb::encodePcx(p);
}

TEST(KtbuildPaletteRules, EachRoleKeepsToItsEntries) {
    ktb::Palette backdrop{}, inlinePalette{};
    // Palettes are flat red, green, blue triples, so entry n starts at 3 * n and this sets the red
    // of entry 1.
    backdrop[3] = 200;  // entry 1
    inlinePalette[3 * 120] = 90;
    ktb::Palette otherInline = inlinePalette;
    otherInline[3 * 121] = 1;
    ktb::Palette greyBlack = backdrop;
    greyBlack[0] = 10;
    ktb::Palette wrongOne = backdrop;
    wrongOne[3] = 201;
    std::vector<uint8_t> full(640 * 480, 1);
    std::vector<uint8_t> full254 = full;
    // A single pixel out of 307200 must be enough to raise the fault.
    full254[1000] = 254;

    struct Case {
        const char* what;
        std::vector<ktb::IssueFile> pictures;
        const char* fault;  // nullptr: no fault
    };
    // The article holds two picture codes, EFh followed by a quoted name. They are what makes
    // K.PCX and L.PCX inline pictures; ALONE.PCX below is named by no code and may use entries 0
    // and 255 without a fault.
    auto article = ktb::IssueFile{"A.TXT", {'T', 0x0D, 0x0A, 0xEF, '"', 'K', '.', 'P', 'C', 'X', '"', 0xEF, '"', 'L',
                                            '.', 'P', 'C', 'X', '"'}};
    const ktb::IssueFile goodBackdrop{"MENUKEP.PCX", picture(640, 480, full, backdrop)};
    // Fixed names give the other roles: the backdrop, buttons and options knob are held to low
    // entries and to the backdrop's colours. In the case of differing inline palettes both
    // pictures use only entry 110 and the difference is in 121, so the whole range is compared and
    // not just the entries in use.
    const Case cases[] = {
        {"all sound", {goodBackdrop, {"GOMB1BE.PCX", picture(2, 1, {0, 1}, backdrop)},
                       {"K.PCX", picture(3, 1, {110, 200, 255}, inlinePalette)},
                       {"L.PCX", picture(1, 1, {130}, inlinePalette)},
                       {"VLLOGO.PCX", picture(640, 480, full, {})},
                       {"ALONE.PCX", picture(2, 1, {0, 255}, {})}}, nullptr},
        {"backdrop above 99", {{"MENUKEP.PCX", picture(640, 480, full254, backdrop)}}, "MENUKEP.PCX: uses palette entry 254"},
        {"backdrop entry 0 not black", {{"MENUKEP.PCX", picture(640, 480, full, greyBlack)}}, "entry 0 is (10,0,0)"},
        {"backdrop of the wrong size", {{"MENUKEP.PCX", picture(2, 2, {0, 0, 0, 0}, backdrop)}}, "is 2x2"},
        {"button above 99", {goodBackdrop, {"GOMB3KI.PCX", picture(2, 1, {0, 100}, backdrop)}},
         "GOMB3KI.PCX: uses palette entry 100"},
        {"options knob with other colours", {goodBackdrop, {"OPTICSU.PCX", picture(2, 1, {1, 1}, wrongOne)}},
         "OPTICSU.PCX: palette entry 1 is (201,0,0) but (200,0,0) in MENUKEP.PCX"},
        {"inline below 110", {{"K.PCX", picture(2, 1, {110, 109}, inlinePalette)}, {"L.PCX", picture(1, 1, {130}, inlinePalette)}},
         "K.PCX: uses palette entry 109"},
        {"inline palettes differ", {{"K.PCX", picture(1, 1, {110}, inlinePalette)}, {"L.PCX", picture(1, 1, {110}, otherInline)}},
         "L.PCX: its palette entries 110..255 differ from those of K.PCX"},
        {"logo with the particle colour", {{"VLLOGO.PCX", picture(640, 480, full254, {})}},
         "VLLOGO.PCX: uses palette entry 254"},
        {"title picture with the particle colour", {{"FOCIM.PCX", picture(640, 480, full254, {})}},
         "FOCIM.PCX: uses palette entry 254"},
    };
    for (const Case& c : cases) {
        std::vector<ktb::IssueFile> files = c.pictures;
        files.push_back(article);
        // The article names K.PCX and L.PCX in every case, so a case that does not bring its own
        // gets a sound one, and the fault under test stays the only one.
        if (std::none_of(files.begin(), files.end(), [](const ktb::IssueFile& f) { return f.name == "K.PCX"; }))
            files.push_back({"K.PCX", picture(1, 1, {110}, inlinePalette)});
        if (std::none_of(files.begin(), files.end(), [](const ktb::IssueFile& f) { return f.name == "L.PCX"; }))
            files.push_back({"L.PCX", picture(1, 1, {110}, inlinePalette)});
        std::vector<ktb::Diagnostic> faults = ktb::checkIssue(files, {}, false);
        if (!c.fault) {
            // The text after the check is evaluated only when the check fails, so faults[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ktb::formatDiagnostic(faults[0]);
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_NE(ktb::formatDiagnostic(faults[0]).find(c.fault), std::string::npos)
            << c.what << ": " << ktb::formatDiagnostic(faults[0]);
    }
}

} // namespace
