// The issue's own pictures through the program's decoder: the menu with its
// buttons, the exit box, the options panel and the picture targets. With
// KT11_SCREENSHOTS set to a folder, the screens are also saved there as PNGs
// (docs/screenshots is made this way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/state.h"
#include "host/render.h"
#include "host/script.h"
#include "ktbuild/pcx.h"
#include "pc/video.h"
#include "screen/pcx.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"
#include "support/machine_fixture.h"
#include "support/screenshots.h"

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x1, y1, x2, y2;
};
// The eight screen buttons, bounds included.
const Rect Buttons[8] = {
    {20, 427, 55, 461},   {66, 430, 105, 460},  {114, 425, 203, 464}, {214, 423, 319, 462},
    {330, 426, 415, 472}, {424, 426, 527, 464}, {538, 427, 567, 462}, {574, 427, 631, 464},
};

// source() finds a picture by its position in this list, so the order here must match the order in
// which SetUp fills sources.
const char* const PictureNames[] = {
    "MENUKEP.PCX", "BIZTOS.PCX", "OPTIO.PCX", "OPTICSU.PCX", "STUDIO.PCX", "VAROS.PCX", "PARTI.PCX", "PORTRE.PCX",
};

// Each picture is read from the issue, encoded again as PCX and installed as a file of a small
// issue on the test machine. The program then decodes and draws it, and the tests compare video
// memory with the decoded pictures kept in sources.
class IssuePictureTest : public machine_test::MachineTest {
protected:
    std::vector<ktb::Picture> sources;
    std::string outFolder;

    // The files must be installed before the issue is opened, and the graphics mode comes last so
    // that a test can draw at once.
    void SetUp() override {
        outFolder = screenshots::outputFolder();
        MachineTest::SetUp();
        kt::mousePresent = false;
        kt::displayState = {};
        std::vector<ktb::IssueFile> files;
        auto add = [&](const std::string& name) {
            ktb::Picture picture;
            ASSERT_NO_FATAL_FAILURE(screenshots::readIssuePicture(name, &picture));
            files.push_back({name, ktb::encodePcx(picture)});
            // Button pictures are left out of sources; keeping them would shift the positions that
            // source() relies on.
            if (name.rfind("GOMB", 0) != 0) sources.push_back(picture);
        };
        for (const char* name : PictureNames) add(name);
        // BE is the pressed picture of a button and KI the released one, as drawButtons uses them.
        for (int n = 1; n <= 8; ++n) {
            add("GOMB" + std::to_string(n) + "BE.PCX");
            add("GOMB" + std::to_string(n) + "KI.PCX");
        }
        files.push_back({"FOMENU.TXT", fixture::articleBytes("Főmenü", 2)});
        fixture::installIssue(files);
        fixture::openIssue(false);
        kt::enterGraphicsMode();
    }

    // The size of PictureNames bounds the search, and an unknown name throws instead of returning
    // a wrong picture.
    const ktb::Picture& source(const char* name) const {
        for (size_t i = 0; i < std::size(PictureNames); ++i)
            if (std::string(PictureNames[i]) == name) return sources[i];
        throw std::runtime_error(name);
    }

    void save(const std::string& file) { screenshots::saveScreen(outFolder, file); }

    // Returns a copy, one byte per pixel, so a screen taken earlier stays as it was while drawing
    // goes on.
    static std::vector<uint8_t> screen() {
        return std::vector<uint8_t>(pc::videoMemory(), pc::videoMemory() + 640 * 480);
    }

    // Compares palette indices, not colours, with the picture's top left corner at (x, y). The
    // first wrong pixel ends the check, which keeps a misplaced picture from reporting thousands
    // of failures.
    static void expectPictureAt(const ktb::Picture& p, int x, int y) {
        const uint8_t* memory = pc::videoMemory();
        for (int j = 0; j < p.height; ++j)
            for (int i = 0; i < p.width; ++i)
                ASSERT_EQ(memory[(y + j) * 640 + x + i], p.pixels[size_t(j) * p.width + i]) << "(" << i << ", " << j << ")";
    }

    // File names count the buttons from 1 and the table from 0, hence the n - 1.
    static void drawButtons(bool pressed) {
        for (int n = 1; n <= 8; ++n)
            kt::drawPictureAt("GOMB" + std::to_string(n) + (pressed ? "BE.PCX" : "KI.PCX"), uint16_t(Buttons[n - 1].x1),
                              uint16_t(Buttons[n - 1].y1), false);
    }
};

TEST_F(IssuePictureTest, TheMenuButtonsChangeOnlyInsideTheirRectangles) {
    kt::showFullScreenPicture("MENUKEP.PCX");
    expectPictureAt(source("MENUKEP.PCX"), 0, 0);
    // The reference for the rest of the test: the menu before a button is drawn over it.
    const auto backdrop = screen();
    drawButtons(false);
    EXPECT_TRUE(screen() == backdrop) << "the released buttons are the backdrop's own";
    save("menu-released.png");

    drawButtons(true);
    save("menu-pressed.png");
    const auto pressed = screen();
    int changed[8] = {};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (pressed[y * 640 + x] == backdrop[y * 640 + x]) continue;
            // Stays -1 for a pixel outside the eight rectangles. The rectangles do not overlap, so
            // a changed pixel belongs to one button at most.
            int inside = -1;
            for (int n = 0; n < 8; ++n)
                if (x >= Buttons[n].x1 && x <= Buttons[n].x2 && y >= Buttons[n].y1 && y <= Buttons[n].y2) inside = n;
            ASSERT_GE(inside, 0) << "pressed buttons changed (" << x << ", " << y << ")";
            ++changed[inside];
        }
    // Without this a pressed button that drew nothing would pass, since no pixel of it would lie
    // outside its rectangle.
    for (int n = 0; n < 8; ++n) EXPECT_GT(changed[n], 0) << "button " << n + 1;

    // Releasing must undo the pressed look completely, with no redraw of the menu in between.
    drawButtons(false);
    EXPECT_TRUE(screen() == backdrop);
}

TEST_F(IssuePictureTest, ExitBoxAndOptionsPanelLandWhereTheyBelong) {
    kt::showFullScreenPicture("MENUKEP.PCX");
    kt::drawPictureAt("BIZTOS.PCX", 188, 204, false);
    expectPictureAt(source("BIZTOS.PCX"), 188, 204);
    save("exit-box.png");

    // The full screen picture is drawn again to remove the exit box before the panel goes on.
    kt::showFullScreenPicture("MENUKEP.PCX");
    kt::drawPictureAt("OPTIO.PCX", 59, 144, false);
    expectPictureAt(source("OPTIO.PCX"), 59, 144);
    // The knob at grey level 180: round(130 * 270 / 203) + 255.
    kt::drawPictureAt("OPTICSU.PCX", 428, 268, false);
    // 130 * 270 / 203 is 172.9, rounded to 173; adding 255 gives the x of 428.
    expectPictureAt(source("OPTICSU.PCX"), 428, 268);
    save("options.png");
}

TEST_F(IssuePictureTest, PictureTargetsShowTheirPictures) {
    // A picture that fits 320x200 is shown in that mode, any larger one at 640x480.
    for (const char* name : {"STUDIO.PCX", "VAROS.PCX", "PARTI.PCX", "PORTRE.PCX"}) {
        SCOPED_TRACE(name);
        const bool small = source(name).width <= 320 && source(name).height <= 200;
        const struct {
            const char* name;
            int width, height;
        } c = {name, small ? 320 : 640, small ? 200 : 480};
        // Each round starts from an empty script. The new one must be queued before the picture is
        // shown, and its shot comes before the Esc so that the picture is still up.
        host::clearScript();
        script("wait 5\nshot target.png\nwait 5\nkey Esc\n");
        kt::showPictureTarget(c.name);
        host::Picture shot;
        std::string error;
        ASSERT_TRUE(host::readPng("target.png", &shot, &error)) << error;
        EXPECT_EQ(shot.width, c.width);
        EXPECT_EQ(shot.height, c.height);
        // The shown picture is its own palette over its own indices.
        const ktb::Picture& p = source(c.name);
        // The picture is centred and the division rounds down: one 301 pixels wide on a 320 pixel
        // screen would start at x 9.
        const int x0 = (c.width - p.width) / 2, y0 = (c.height - p.height) / 2;
        int wrong = 0;
        for (int j = 0; j < p.height; ++j)
            for (int i = 0; i < p.width; ++i) {
                const uint8_t index = p.pixels[size_t(j) * p.width + i];
                const uint32_t argb = shot.pixels[size_t(y0 + j) * shot.width + x0 + i];
                // k runs over red, green and blue, at shifts 16, 8 and 0 of the packed pixel; the
                // alpha byte is not compared.
                for (int k = 0; k < 3; ++k)
                    wrong += std::abs(int((argb >> (16 - 8 * k)) & 0xFF) - p.palette[3 * index + k]) > 4;
            }
        EXPECT_EQ(wrong, 0);
        if (!outFolder.empty()) {
            std::string base = c.name;
            // The cast matters because tolower is undefined for negative char values.
            for (char& ch : base) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            fs::copy_file("target.png", fs::path(outFolder) / (base.substr(0, base.size() - 4) + ".png"),
                          fs::copy_options::overwrite_existing);
        }
    }
}

} // namespace
