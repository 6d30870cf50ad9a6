// The combined wait: keys that move the link selection or page, the hot
// areas of the screen for both mouse buttons, link hovering and the text
// brightness keys, on the headless PC with a mouse.
#include <gtest/gtest.h>

#include <string>

#include "common/state.h"
#include "input/input.h"
#include "input/mouse.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/video.h"
#include "reader/viewer.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "settings/settings.h"
#include "support/fixture_issue.h"

namespace {

// The scan codes of keys without a character. A KeyEvent brings them in extended, with character
// 0.
constexpr uint8_t PgUp = 0x49, PgDn = 0x51, Home = 0x47, End = 0x4F, F1 = 0x3B, F2 = 0x3C;

class WaitInput : public fixture::IssueMachineTest {
protected:
    // Puts the globals shared by the input code into one known state: arrow shape, page 1 of 1, no
    // links, no button pressed. They outlive a test, so one left out here would let the order of
    // the tests matter.
    void SetUp() override {
        IssueMachineTest::SetUp();
        kt::displayState = {};
        kt::enterGraphicsMode();
        endWhenInputUsedUp(false);  // the polls of setting up find no input
        kt::mousePresent = kt::mouseReset();
        kt::mouseSetLimits(0, 0, 625, 470);
        kt::mouseActive = false;
        kt::pointerVisible = false;
        kt::currentPointerShape = 1;
        for (bool& pressed : kt::buttonPressed) pressed = false;
        kt::currentPage = 1;
        kt::pageCount = 1;
        kt::linkCount = 0;
        kt::selectedLink = 0;
        kt::showPointer();
        // Switched on last, when setting up polls no more. From here a wait that finds its script
        // used up ends the run and does not hang.
        endWhenInputUsedUp(true);
    }

    // Links one line each: {line, first column, last column}.
    void setLinks(std::initializer_list<std::array<int, 3>> cells) {
        kt::linkCount = 0;
        for (const auto& c : cells) {
            // Links count from 1, so the number is raised before it is used and entry 0 stays
            // untouched.
            kt::LinkRecord& link = kt::links[++kt::linkCount];
            link = {};
            link.target = "CEL" + std::to_string(kt::linkCount) + ".TXT";
            link.startLine = link.endLine = uint8_t(c[0]);
            link.startColumn = uint8_t(c[1]);
            link.endColumn = uint8_t(c[2]);
            link.text = std::string(size_t(c[2] - c[1] + 1), 'a');
        }
        kt::selectedLink = 1;
    }

    // A movement that the wait itself sees: the pointer drawing before it
    // (the selected link) reads the mouse too and would take it in silently.
    void moveTo(int x, int y) { script("wait 5\nmove " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5"); }
    // A press held long enough for every loop to see it, after the pointer has
    // been drawn at (x, y).
    void clickAt(bool left, int x, int y) {
        moveTo(x, y);
        clickHere(left);
    }
    // Presses where the pointer is, without a movement. Whether the pointer has moved since the
    // last key decides if a link is followed, so this must stay apart from clickAt.
    void clickHere(bool left) {
        const std::string button = left ? "left" : "right";
        script("press " + button + "\nwait 20\nrelease " + button);
    }

    // The event of one click. A key queued after it lets the wait return
    // (a poll after the last queued input ends the run) and shows that the
    // click itself gave the event.
    kt::KeyEvent clickEvent(bool left, int x, int y) {
        clickAt(left, x, y);
        key("z");
        // The first wait must give the click's event and the second the z. Had the click given
        // nothing, the first would have returned the z already.
        const kt::KeyEvent e = kt::waitInput();
        EXPECT_TRUE(isCharacter(kt::waitInput(), 'z')) << "the click gave no event";
        return e;
    }

    static bool isCharacter(const kt::KeyEvent& e, uint8_t c) { return e.character == c; }
    static bool isExtended(const kt::KeyEvent& e, uint8_t code) { return e.character == 0 && e.extended == code; }
};

TEST_F(WaitInput, UpAndDownMoveTheSelectionOrPage) {
    struct Case {
        int links, selected;
        const char* key;
        uint8_t returned;    // extended code returned, or 0 when the wait went on
        int selectedAfter;
    } cases[] = {
        {0, 0, "Down", PgDn, 0}, {0, 0, "Up", PgUp, 0},   {3, 3, "Down", PgDn, 3},
        {3, 1, "Up", PgUp, 1},   {3, 2, "Down", 0, 3},    {3, 2, "Up", 0, 1},
        {1, 1, "Down", PgDn, 1}, {1, 1, "Up", PgUp, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.links) + " links, selected " +
                     std::to_string(c.selected));
        setLinks({});
        if (c.links >= 1) setLinks({{0, 10, 14}, {2, 10, 14}, {4, 10, 14}});
        kt::linkCount = uint8_t(c.links);
        kt::selectedLink = uint8_t(c.selected);
        key(c.key);
        key("x");  // taken only when the wait went on
        // At the last link for Down, at the first for Up, or with no links, the key comes back as
        // a page key and x stays queued. Otherwise the wait moves the selection, say from 2 to 3,
        // and goes on to return x.
        kt::KeyEvent e = kt::waitInput();
        if (c.returned) {
            EXPECT_TRUE(isExtended(e, c.returned)) << int(e.character) << "/" << int(e.extended);
            EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
        } else {
            EXPECT_TRUE(isCharacter(e, 'x')) << int(e.character) << "/" << int(e.extended);
        }
        EXPECT_EQ(kt::selectedLink, c.selectedAfter);
    }
}

TEST_F(WaitInput, LeftClicksOnTheHotAreas) {
    // A link wins over the margin: the first case lies in both and gives Enter (13). The margin
    // gives PgUp even on page 1, although the pointer keeps its arrow there. 8 is Backspace and 27
    // is Esc.
    struct Case {
        const char* what;
        int x, y;
        uint8_t character, extended;
    } cases[] = {
        {"link in the first four columns, inside the left margin", 20, 140, 13, 0},
        {"link elsewhere", 170, 172, 13, 0},
        {"left margin on the first page", 20, 300, 0, PgUp},
        {"right margin", 620, 300, 0, PgDn},
        {"button 1", 30, 440, 0, PgUp},
        {"button 2", 80, 440, 0, PgDn},
        {"button 3", 150, 440, 8, 0},
        {"button 4", 250, 440, 'F', 0},
        {"button 5", 350, 440, 'O', 0},
        {"button 6", 450, 440, 0, F2},
        {"button 7", 550, 440, 0, F1},
        {"button 8", 600, 440, 27, 0},
        {"header line", 100, 70, 'K', 0},
        {"page indicator", 560, 80, 'U', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a single page the page indicator would give nothing.
        kt::pageCount = 3;
        setLinks({{2, 0, 3}, {4, 18, 22}});
        const kt::KeyEvent e = clickEvent(true, c.x, c.y);
        EXPECT_EQ(e.character, c.character);
        if (c.character == 0) EXPECT_EQ(e.extended, c.extended);
    }
}

TEST_F(WaitInput, TheLinkClickedBecomesTheSelection) {
    setLinks({{2, 0, 3}, {4, 18, 22}, {6, 30, 40}});
    EXPECT_TRUE(isCharacter(clickEvent(true, 20, 140), 13));
    EXPECT_EQ(kt::selectedLink, 1);
    // The telling click: setLinks has already selected link 1, so the first one would pass even if
    // the selection stayed as it was.
    EXPECT_TRUE(isCharacter(clickEvent(true, 260, 200), 13));
    EXPECT_EQ(kt::selectedLink, 3);
}

TEST_F(WaitInput, PageIndicatorCountsOnlyWithMoreThanOnePage) {
    kt::pageCount = 1;
    clickAt(true, 560, 80);  // nothing there: the wait goes on
    key("x");
    EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
}

TEST_F(WaitInput, RightClicksOnTheButtonsAndOutside) {
    // Unlike the left button, the right one makes buttons 1 and 2 jump to Home and End instead of
    // turning a page, and gives 8 at a point outside the areas. The other buttons and the header
    // line do the same for both.
    struct Case {
        int x, y;
        uint8_t character, extended;
    } cases[] = {
        {30, 440, 0, Home}, {80, 440, 0, End},  {150, 440, 8, 0},  {250, 440, 'F', 0}, {350, 440, 'O', 0},
        {450, 440, 0, F2},  {550, 440, 0, F1},  {600, 440, 27, 0}, {300, 300, 8, 0},   {100, 70, 'K', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const kt::KeyEvent e = clickEvent(false, c.x, c.y);
        EXPECT_EQ(e.character, c.character);
        if (c.character == 0) EXPECT_EQ(e.extended, c.extended);
    }
}

TEST_F(WaitInput, APressedButtonIsSkipped) {
    // The index is the button's number, from 1: 4 is the button at x 250.
    kt::buttonPressed[1] = true;
    kt::buttonPressed[4] = true;
    clickAt(true, 250, 440);  // nothing
    key("x");
    EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
    // For a right click a pressed button is no area at all, so the click counts as outside and
    // gives 8, where the left one above gave nothing.
    EXPECT_TRUE(isCharacter(clickEvent(false, 250, 440), 8)) << "a right click outside every area";
    EXPECT_TRUE(isCharacter(clickEvent(false, 30, 440), 8)) << "not Home";
    EXPECT_TRUE(isExtended(clickEvent(false, 80, 440), End)) << "button 2 is released";
}

TEST_F(WaitInput, AfterAKeyAnUnmovedPointerDoesNotFollowALink) {
    setLinks({{2, 18, 22}, {4, 18, 22}});
    moveTo(170, 140);  // over link 1
    key("Down");          // selects link 2 and makes the mouse inactive
    clickHere(true);      // still over link 1: no event
    key("x");
    EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
    EXPECT_EQ(kt::selectedLink, 2);

    EXPECT_TRUE(isCharacter(clickEvent(true, 171, 141), 13)) << "moved first: the link is followed";
    EXPECT_EQ(kt::selectedLink, 1);
}

TEST_F(WaitInput, ThePointerShapeFollowsTheAreaUnderIt) {
    // Shape 1 is the arrow, 2 is for links, buttons and the page indicator, 3 for the header, 4
    // and 5 for the left and right margins. A margin has its shape where there is a page to turn
    // to: the right one on page 1 of 3, but not on page 3.
    struct Case {
        const char* what;
        int x, y;
        uint16_t page;
        uint8_t shape;
        int selectedAfter;
    } cases[] = {
        {"link", 170, 172, 1, 2, 2},
        {"button", 250, 440, 1, 2, 1},
        {"page indicator", 560, 80, 1, 2, 1},
        {"header", 100, 70, 1, 3, 1},
        {"left margin, first page", 10, 300, 1, 1, 1},
        {"left margin, second page", 10, 300, 2, 4, 1},
        {"left click margin beyond the shape's", 30, 300, 2, 1, 1},
        {"right margin, first page", 610, 300, 1, 5, 1},
        {"right margin, last page", 610, 300, 3, 1, 1},
        {"page text", 300, 300, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kt::pageCount = 3;
        kt::currentPage = c.page;
        // Selects link 1 again, so that a 2 afterwards comes from hovering over the second link
        // alone.
        setLinks({{2, 0, 3}, {4, 18, 22}});
        moveTo(c.x, c.y);
        key("x");
        EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
        EXPECT_EQ(kt::currentPointerShape, c.shape);
        EXPECT_EQ(kt::selectedLink, c.selectedAfter);
        EXPECT_EQ(kt::pointerX, c.x);
        EXPECT_EQ(kt::pointerY, c.y);
        moveTo(450, 300);  // back to the arrow for the next case
        key("x");
        kt::waitInput();
        ASSERT_EQ(kt::currentPointerShape, 1);
    }
}

TEST_F(WaitInput, BrightnessKeysStepByTwoAndStopAtTheirLimits) {
    // The limit is tested before the step is made: 51 still goes to 49 while 50 stays, and 252
    // goes to 254 while 253 stays.
    struct Case {
        uint8_t start;
        const char* key;
        uint8_t after;
    } cases[] = {
        {180, "[", 178}, {180, "]", 182}, {52, "[", 50},   {50, "[", 50},
        {51, "[", 49},   {252, "]", 254}, {254, "]", 254}, {253, "]", 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + c.key);
        kt::UiColourTable[0] = {c.start, c.start, c.start};
        kt::textBrightness = 7;  // shows whether it was set
        // Black first, so that the check of entry 100 sees a write even when the brightness stays
        // as it was.
        kt::setPaletteEntry(100, 0, 0, 0);
        key(c.key);
        key("x");
        EXPECT_TRUE(isCharacter(kt::waitInput(), 'x')) << "the brightness keys are not returned";
        EXPECT_EQ(kt::UiColourTable[0].red, c.after);
        EXPECT_EQ(kt::UiColourTable[0].green, c.after);
        EXPECT_EQ(kt::UiColourTable[0].blue, c.after);
        EXPECT_EQ(kt::textBrightness, c.after == c.start ? 7 : c.after);
        // The palette has 6 bits a component, the table 8: 178 >> 2 is 44.
        for (int component = 0; component < 3; ++component)
            EXPECT_EQ(pc::dacComponent(100, component), c.after >> 2) << "the entry is set even at a limit";
    }
    kt::UiColourTable[0] = {180, 180, 180};
}

TEST_F(WaitInput, WithoutAMouseOnlyTheKeyboardCounts) {
    kt::hidePointer();
    // The driver and the program's own flag are both switched off, after the pointer was hidden
    // while the mouse was still there.
    pc::setMouseInstalled(false);
    kt::mousePresent = false;
    setLinks({{2, 18, 22}});
    clickAt(true, 170, 140);
    key("x");
    EXPECT_TRUE(isCharacter(kt::waitInput(), 'x'));
    EXPECT_EQ(kt::currentPointerShape, 1);
    EXPECT_FALSE(kt::mouseActive);
}

TEST_F(WaitInput, KeyOrButtonPressedConsumesAWholeKey) {
    endWhenInputUsedUp(false);
    EXPECT_FALSE(kt::keyOrButtonPressed());
    pc::pushKey({0, 0x3D});  // F3
    pc::pushKey({'y', 0x15});
    // Two keys, three calls. If F3's second byte were left behind, the third call would still find
    // y.
    EXPECT_TRUE(kt::keyOrButtonPressed());  // F3, both bytes
    EXPECT_TRUE(kt::keyOrButtonPressed());  // y
    EXPECT_FALSE(kt::keyOrButtonPressed());
    EXPECT_TRUE(pc::keyboardIdle());
    for (uint16_t buttons : {1, 2, 3}) {
        // Sets the buttons without a script. The call reports their state and not a change, so it
        // is true for as long as one is held.
        pc::hostMouseButtons(buttons);
        EXPECT_TRUE(kt::keyOrButtonPressed()) << buttons;
        EXPECT_TRUE(kt::keyOrButtonPressed()) << "still held";
    }
    pc::hostMouseButtons(0);
    EXPECT_FALSE(kt::keyOrButtonPressed());
    kt::mousePresent = false;
    pc::hostMouseButtons(1);
    EXPECT_FALSE(kt::keyOrButtonPressed()) << "no mouse, no buttons";
}

} // namespace
