// The drawn pointer over its saved background, the buttons' two looks and
// the exit box, on the headless PC with a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/state.h"
#include "host/script.h"
#include "input/mouse.h"
#include "ktbuild/pcx.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"
#include "support/screenshots.h"

namespace {

// Checks the pointer, the buttons and the exit box by comparing whole screens of 640 by 480
// pixels, one byte each. A test copies the patterned screen, moves the mouse and shows the
// pointer, then compares video memory with withPointer()'s picture of what should be there, and
// after hiding with the copy itself. The exit box tests queue a script of input first and then let
// confirmExit() consume it. The program's state in kt is global, so the fixtures put back what the
// next test or case depends on.
std::vector<uint8_t> screen() { return std::vector<uint8_t>(pc::videoMemory(), pc::videoMemory() + 640 * 480); }
uint8_t pixel(int x, int y) { return pc::videoMemory()[y * 640 + x]; }

// A small picture of one colour.
ktb::IssueFile solidPicture(const std::string& name, int width, int height, uint8_t colour) {
    ktb::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width) * height, colour);
    return {name, ktb::encodePcx(p)};
}

class PointerTest : public fixture::IssueMachineTest {
protected:
    void SetUp() override {
        IssueMachineTest::SetUp();
        // Each picture has a colour of its own, so a single pixel tells which one was drawn: 41
        // for the pressed button, 42 for the released one, 43 for the exit box.
        std::vector<ktb::IssueFile> files = {
            solidPicture("GOMB4BE.PCX", 20, 10, 41),
            solidPicture("GOMB4KI.PCX", 20, 10, 42),
            solidPicture("BIZTOS.PCX", 30, 12, 43),
            {"FOMENU.TXT", fixture::articleBytes("Fomenu", 2)},
        };
        endWhenInputUsedUp(false);
        screenshots::openWithPointer(files);
        // drawButton() skips a button whose flag already has the wanted value, so a flag left over
        // from another test would suppress a drawing.
        for (bool& pressed : kt::buttonPressed) pressed = false;
        // Painted after the opening, so the tests start from the pattern whatever the opening put
        // on the screen.
        paintPattern();
    }

    // Every pixel different from its neighbours, so a misplaced restore shows.
    static void paintPattern() {
        // The values run from 1 to 251. A step to the right adds 7 and a step down 13, modulo 251:
        // the pixel at 0,0 is 1, at 1,0 it is 8 and at 0,1 it is 14.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) kt::putPixel(uint16_t(x), uint16_t(y), uint8_t((x * 7 + y * 13) % 251 + 1));
    }

    // The pixels a shape covers at a mouse position, as the screen should show them.
    static std::vector<uint8_t> withPointer(std::vector<uint8_t> s, int shape, int mx, int my) {
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                // A zero byte is transparent and leaves the background. The shape starts one pixel
                // right of and below the mouse position, and what falls off the screen is dropped:
                // at 625,470 it would reach 641,486, so 14 columns and 9 rows remain.
                const uint8_t b = kt::PointerShapes[shape].pixels[j][i];
                const int x = mx + 1 + i, y = my + 1 + j;
                if (b && x < 640 && y < 480) s[size_t(y) * 640 + x] = b;
            }
        return s;
    }
};

TEST_F(PointerTest, ShapesUseOnlyTheirColours) {
    for (int shape = 1; shape <= 5; ++shape) {
        int fill = 0, outline = 0;
        for (const auto& row : kt::PointerShapes[shape].pixels)
            for (uint8_t b : row) {
                EXPECT_TRUE(b == 0 || b == 108 || b == 109) << shape;
                fill += b == 108;
                outline += b == 109;
            }
        EXPECT_GT(fill, 0) << shape;
        // Both sides are truth values: shapes 1, 2, 4 and 5 must have outline pixels and shape 3
        // must have none.
        EXPECT_EQ(outline > 0, shape != 3) << "the text cursor is of thin strokes in the fill colour only";
    }
    EXPECT_EQ(kt::PointerShapes[1].pixels[0][0], 109) << "the arrow's tip at the top-left pixel";
}

TEST_F(PointerTest, DrawMoveReshapeAndHideLeaveTheScreenAsItWas) {
    const std::vector<uint8_t> before = screen();
    pc::hostMouseMoved(300, 200);
    kt::showPointer();
    EXPECT_EQ(screen(), withPointer(before, 1, 300, 200));
    // A second drawing would save the arrow itself as background, and hiding would then leave it
    // on the screen.
    kt::showPointer();  // shown already: not drawn again over itself
    pc::hostMouseMoved(310, 205);  // overlapping the old place
    // The two 16-pixel squares share columns 311 to 316, so the old background must be put back
    // before the new one is saved. Otherwise parts of the old arrow would end up in the saved
    // square.
    kt::refreshPointer();
    EXPECT_EQ(screen(), withPointer(before, 1, 310, 205));
    // The list starts with 2 because the arrow is already the current shape, and asking for it
    // again would not redraw at the new place. Each step moves the mouse too, so a change of shape
    // must also pick up the position.
    for (uint8_t shape : {2, 3, 4, 5, 1}) {
        pc::hostMouseMoved(310 + shape * 3, 205 + shape);
        kt::setPointerShape(shape);
        EXPECT_EQ(screen(), withPointer(before, shape, 310 + shape * 3, 205 + shape)) << int(shape);
    }
    kt::hidePointer();
    kt::hidePointer();
    EXPECT_EQ(screen(), before);
    EXPECT_FALSE(kt::pointerVisible);
}

TEST_F(PointerTest, AtTheLimitsOnlyThePixelsOnTheScreenAreDrawnAndRestored) {
    const std::vector<uint8_t> before = screen();
    pc::hostMouseMoved(639, 479);  // kept at 625, 470
    kt::showPointer();
    EXPECT_EQ(kt::pointerX, 625);
    EXPECT_EQ(kt::pointerY, 470);
    EXPECT_EQ(screen(), withPointer(before, 1, 625, 470));
    // The arrow's tip lies one pixel right of and below the mouse position, so this pixel proves
    // that something was drawn at the limit.
    EXPECT_NE(pixel(626, 471), before[471 * 640 + 626]);
    kt::hidePointer();
    EXPECT_EQ(screen(), before);

    kt::mouseSetLimits(0, 0, 639, 479);  // wider than start-up sets: still no pixel off the screen
    // From 639,479 the shape's square begins at 640,480, so none of its pixels lies on the screen.
    pc::hostMouseMoved(639, 479);
    kt::setPointerShape(2);
    kt::hidePointer();
    EXPECT_EQ(screen(), before);
}

TEST_F(PointerTest, TheSameShapeNeitherHidesNorRedraws) {
    pc::hostMouseMoved(100, 100);
    kt::showPointer();
    const std::vector<uint8_t> shown = screen();
    pc::hostMouseMoved(200, 200);
    // The call returns without looking at the mouse, so the arrow stays at 100,100 although the
    // mouse has moved on.
    kt::setPointerShape(1);
    EXPECT_EQ(screen(), shown);
    EXPECT_EQ(kt::pointerX, 100);
    kt::setPointerShape(3);
    EXPECT_EQ(kt::pointerX, 200) << "a new shape is drawn where the mouse is now";
}

TEST_F(PointerTest, WithoutAMouseNothingIsDrawnButTheShapeIsKept) {
    kt::mousePresent = false;
    const std::vector<uint8_t> before = screen();
    kt::showPointer();
    kt::setPointerShape(4);
    kt::refreshPointer();
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(kt::currentPointerShape, 4);
    EXPECT_FALSE(kt::pointerVisible);
}

TEST_F(PointerTest, ButtonsAreRedrawnOnlyWhenTheirLookChanges) {
    // The arrow covers 221 to 236 by 426 to 441 and so overlaps the button, which spans 214 to 233
    // by 423 to 432. It must be hidden while the button is drawn, or the later hide would put old
    // background over the new picture; the corner at 233,432 would show that.
    pc::hostMouseMoved(220, 425);  // the pointer over the button
    kt::showPointer();
    kt::drawButton(4, true);
    EXPECT_TRUE(kt::buttonPressed[4]);
    EXPECT_TRUE(kt::pointerVisible);
    kt::hidePointer();
    EXPECT_EQ(pixel(214, 423), 41);
    EXPECT_EQ(pixel(233, 432), 41);
    EXPECT_NE(pixel(234, 432), 41);
    kt::putPixel(214, 423, 7);  // a mark that a second drawing would cover
    kt::drawButton(4, true);
    EXPECT_EQ(pixel(214, 423), 7);
    kt::drawButton(4, false);
    EXPECT_FALSE(kt::buttonPressed[4]);
    EXPECT_EQ(pixel(214, 423), 42);
    kt::putPixel(214, 423, 7);
    kt::drawButton(4, false);
    EXPECT_EQ(pixel(214, 423), 7);
    kt::drawButton(9, true);  // not a button: nothing drawn, no flag written
    kt::drawButton(0, true);
    EXPECT_FALSE(kt::buttonPressed[0]);
}

class ExitBox : public PointerTest {
protected:
    // Queues the lines, lets confirmExit() consume them and returns its answer. The mouse starts
    // at 100,300, outside the yes area.
    bool run(const std::string& lines) {
        pc::hostMouseMoved(100, 300);
        kt::showPointer();
        endWhenInputUsedUp(true);
        // The x after the answer keeps the run going until the box has returned.
        script(lines + "\nkey \"x\"");
        const bool answer = kt::confirmExit();
        // Switched off before the keyboard is drained, as polling with the input used up would
        // otherwise end the run.
        endWhenInputUsedUp(false);
        while (pc::keyPressed()) pc::readKey();
        // Unread script lines and a button still held would otherwise leak into the next case,
        // since one test calls run() several times.
        host::clearScript();
        pc::hostMouseButtons(0);
        return answer;
    }
};

TEST_F(ExitBox, KeysAndClicksAnswer) {
    // Yes needs an i in either case or a left click inside its area. The other clicks and the keys
    // n, Enter, Esc and space answer no, while F1 and Up leave the box waiting. The area includes
    // 360,220 but not 371,230.
    struct Case {
        const char* what;
        const char* lines;
        bool answer;
    } cases[] = {
        {"i", "key \"i\"", true},
        {"I", "key \"I\"", true},
        {"n", "key \"n\"", false},
        {"Enter", "key Enter", false},
        {"Esc", "key Esc", false},
        {"space", "key Space", false},
        {"F1 is ignored", "key F1\nkey Up\nkey \"i\"", true},
        {"left click on yes", "move 365 230\nwait 5\npress left\nwait 5\nrelease left", true},
        {"left click at the yes area's corners", "move 360 220\nwait 5\npress left\nwait 5\nrelease left", true},
        {"left click just beside yes", "move 371 230\nwait 5\npress left\nwait 5\nrelease left", false},
        {"left click on no", "move 400 230\nwait 5\npress left\nwait 5\nrelease left", false},
        {"left click elsewhere", "move 100 100\nwait 5\npress left\nwait 5\nrelease left", false},
        {"right click on yes", "move 365 230\nwait 5\npress right\nwait 5\nrelease right", false},
        {"both buttons on yes: the left one stands",
         "move 365 230\nwait 5\npress left\npress right\nwait 5\nrelease right\nrelease left", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.lines), c.answer);
        EXPECT_FALSE(kt::pointerVisible) << "the pointer stays hidden";
    }
}

TEST_F(ExitBox, TheBoxIsDrawnAndTheShapeChangesOneMovementLate) {
    // Two movements inside the yes area are needed: the first still shows the arrow and the second
    // brings the hand, shape 2.
    EXPECT_TRUE(run("wait 5\nmove 365 230\nwait 5\nmove 366 231\nwait 5\nkey \"i\""));
    EXPECT_EQ(pixel(188, 204), 43);
    // The box is 30 by 12 pixels from 188,204, so its last pixel is at 217,215.
    EXPECT_EQ(pixel(217, 215), 43);
    EXPECT_EQ(kt::currentPointerShape, 2);

    // The run before ended with the hand, so finding shape 1 afterwards also shows that the box
    // does not keep the old shape.
    EXPECT_FALSE(run("wait 5\nmove 365 230\nwait 5\nkey Esc"));
    EXPECT_EQ(kt::currentPointerShape, 1) << "the first movement into the area still shows the arrow";
}

TEST_F(ExitBox, WithoutAMouseOnlyKeysAnswer) {
    endWhenInputUsedUp(true);
    kt::mousePresent = false;
    pc::hostMouseMoved(365, 230);
    // The mouse rests on yes with the left button down during both calls, so only the cleared
    // mousePresent keeps the first one from answering yes.
    pc::hostMouseButtons(1);
    key("N");
    EXPECT_FALSE(kt::confirmExit());
    key("i");
    EXPECT_TRUE(kt::confirmExit());
}

} // namespace
