// The exit box over the issue's menu, the five pointer shapes and the intro
// with its particles, drawn from the issue's own pictures. With
// KT11_SCREENSHOTS set to a folder the screens are saved there as PNGs
// (docs/screenshots/input-*.png are made this way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/render.h"
#include "input/mouse.h"
#include "ktbuild/pcx.h"
#include "pc/mouse.h"
#include "pc/video.h"
#include "screen/intro.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"
#include "support/screenshots.h"

namespace {

namespace fs = std::filesystem;

uint8_t pixel(int x, int y) { return pc::videoMemory()[y * 640 + x]; }

class PointerScreens : public fixture::IssueMachineTest {
protected:
    std::string outFolder;
    ktb::Picture box;

    void SetUp() override {
        outFolder = screenshots::outputFolder();
        IssueMachineTest::SetUp();
        std::vector<ktb::IssueFile> files;
        for (const char* name : {"MENUKEP.PCX", "BIZTOS.PCX", "VLLOGO.PCX"}) {
            ktb::Picture picture;
            ASSERT_NO_FATAL_FAILURE(screenshots::readIssuePicture(name, &picture));
            if (std::string(name) == "BIZTOS.PCX") box = picture;
            files.push_back({name, ktb::encodePcx(picture)});
        }
        files.push_back({"FOMENU.TXT", fixture::articleBytes("Fomenu", 2)});
        endWhenInputUsedUp(false);
        screenshots::openWithPointer(files);
    }

    void save(const std::string& file) { screenshots::saveScreen(outFolder, file); }
};

TEST_F(PointerScreens, ExitBoxOverTheMenu) {
    kt::showFullScreenPicture("MENUKEP.PCX");
    kt::restoreUiColours();
    pc::hostMouseMoved(300, 300);
    kt::showPointer();
    endWhenInputUsedUp(true);
    script("wait 5\nmove 362 232\nwait 5\nmove 364 234\nwait 50\nshot exit.png\nkey \"n\"\nkey \"x\"");
    // The shot is taken by the script while the box waits.
    EXPECT_FALSE(kt::confirmExit());
    for (int j = 0; j < box.height; j += 7)
        for (int i = 0; i < box.width; i += 7)
            ASSERT_EQ(pixel(188 + i, 204 + j), box.pixels[size_t(j) * box.width + i]);
    host::Picture shot;
    std::string error;
    ASSERT_TRUE(host::readPng("exit.png", &shot, &error)) << error;
    EXPECT_EQ(shot.width, 640);
    if (!outFolder.empty()) fs::copy_file("exit.png", fs::path(outFolder) / "input-exit-box.png",
                                          fs::copy_options::overwrite_existing);
}

TEST_F(PointerScreens, TheFiveShapesOverTheMenu) {
    kt::showFullScreenPicture("MENUKEP.PCX");
    kt::restoreUiColours();
    // Each shape where it is used: arrow in the page, hand on a button, text
    // cursor on the header, the page triangles in the margins.
    const struct {
        uint8_t shape;
        int x, y;
    } places[] = {{1, 300, 250}, {2, 250, 440}, {3, 200, 72}, {4, 4, 240}, {5, 606, 240}};
    for (const auto& p : places) {
        const std::vector<uint8_t> before(pc::videoMemory(), pc::videoMemory() + 640 * 480);
        pc::hostMouseMoved(p.x, p.y);
        kt::setPointerShape(p.shape);
        kt::showPointer();
        save("input-pointer-" + std::to_string(p.shape) + ".png");
        EXPECT_EQ(pixel(p.x + 1 + 5, p.y + 1 + 7), kt::PointerShapes[p.shape].pixels[7][5]
                                                         ? kt::PointerShapes[p.shape].pixels[7][5]
                                                         : before[size_t(p.y + 8) * 640 + p.x + 6]);
        kt::hidePointer();
        ASSERT_TRUE(std::equal(before.begin(), before.end(), pc::videoMemory()));
    }
}

TEST_F(PointerScreens, TheIntroWithItsParticles) {
    kt::showFullScreenPicture("VLLOGO.PCX");
    kt::runIntroEffect(254, true, 2);
    int dots = 0;
    for (int i = 0; i < 640 * 480; ++i) dots += pc::videoMemory()[i] == 254;
    EXPECT_GT(dots, 0);
    save("input-intro.png");
}

} // namespace
