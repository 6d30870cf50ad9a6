// The options screen on the headless PC over a small issue with a panel and a
// knob picture: the slider's two scales, the drag, the keys, the search field.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/state.h"
#include "input/mouse.h"
#include "ktbuild/pcx.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "reader/search.h"
#include "reader_support.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "settings/options.h"
#include "settings/settings.h"
#include "support/fixture_issue.h"

namespace {

constexpr int PanelX = 59, PanelY = 144, PanelWidth = 530, PanelHeight = 260;
constexpr uint8_t KnobColour = 95;

// Panel pixels differ from place to place, so a background put back in the
// wrong place shows.
uint8_t panelPixel(int x, int y) { return uint8_t(1 + (x * 3 + y * 7) % 90); }

std::vector<uint8_t> picture(int width, int height, bool panel) {
    ktb::Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) p.pixels[size_t(j) * width + i] = panel ? panelPixel(i, j) : KnobColour;
    for (int c = 0; c < 256; ++c) p.palette[size_t(c) * 3] = uint8_t(c);
    return ktb::encodePcx(p);
}

class OptionsScreenTest : public fixture::IssueMachineTest {
protected:
    void SetUp() override {
        IssueMachineTest::SetUp();
        std::vector<ktb::IssueFile> files = fixture::smallIssue();
        files.insert(files.begin() + 1, {"OPTIO.PCX", picture(PanelWidth, PanelHeight, true)});
        files.insert(files.begin() + 2, {"OPTICSU.PCX", picture(20, 40, false)});
        fixture::installIssue(files);
        fixture::openIssue(false);
        kt::displayState = {};  // the bank of a previous test's card is not this one's
        kt::enterGraphicsMode();
        kt::textBrightness = 180;
        kt::UiColourTable[0] = {180, 180, 180};
        kt::setPaletteEntry(100, 180, 180, 180);
        kt::lastSearchText = "untouched";
        kt::setPointerShape(1);
    }
    void TearDown() override {
        kt::textBrightness = 180;
        kt::UiColourTable[0] = {180, 180, 180};
        kt::mousePresent = false;
        IssueMachineTest::TearDown();
    }

    void withMouse() {
        kt::mousePresent = kt::mouseReset();
        ASSERT_TRUE(kt::mousePresent);
        kt::mouseSetLimits(0, 0, 639, 479);
    }

    // The screen's result, or nothing when it was still waiting for input
    // when the queued input ran out. The screen drops keys typed before it
    // opened and after it closed, so the input comes after its first polls
    // and a wait stands for its last. A pass of the screen's loop polls the
    // mouse several times, so every line is followed by a pause that lets
    // whole passes see it.
    std::optional<bool> runOptions(std::string_view input) {
        script("wait 1\nwait 1");
        std::string paced;
        size_t from = 0;
        while (from <= input.size()) {
            size_t end = input.find('\n', from);
            if (end == std::string_view::npos) end = input.size();
            paced += std::string(input.substr(from, end - from)) + "\nwait 20\n";
            from = end + 1;
        }
        script(paced);
        std::optional<bool> result;
        const auto status = machine_test::runToEnd([&] { result = kt::runOptionsScreen(); });
        if (status) return std::nullopt;
        return result;
    }

    // A press and a release at one place.
    static std::string clickAt(const char* button, int x, int y) {
        return "move " + std::to_string(x) + " " + std::to_string(y) + "\npress " + button + "\nrelease " + button;
    }

    static void setGrey(uint8_t grey) {
        kt::textBrightness = grey;
        kt::UiColourTable[0] = {grey, grey, grey};
    }

    static uint8_t pixel(int x, int y) { return reader_test::pixel(x, y); }

    // The knob stands with its left edge at x: 20 knob pixels from x, and the
    // panel right and left of it.
    static void expectKnobAt(int x) {
        for (int j : {0, 20, 39}) {
            SCOPED_TRACE(j);
            EXPECT_EQ(pixel(x, 268 + j), KnobColour) << "knob's left column at " << x;
            EXPECT_EQ(pixel(x + 19, 268 + j), KnobColour);
            EXPECT_EQ(pixel(x - 1, 268 + j), panelPixel(x - 1 - PanelX, 268 + j - PanelY));
            EXPECT_EQ(pixel(x + 20, 268 + j), panelPixel(x + 20 - PanelX, 268 + j - PanelY));
        }
    }

    static void expectEntry100(uint8_t grey) {
        EXPECT_EQ(kt::textBrightness, grey);
        EXPECT_EQ(kt::UiColourTable[0].red, grey);
        EXPECT_EQ(kt::UiColourTable[0].green, grey);
        EXPECT_EQ(kt::UiColourTable[0].blue, grey);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(pc::dacComponent(100, c), grey >> 2) << c;
    }

    // What the search field shows: its 34 cells decoded.
    static std::string fieldText() {
        std::string s;
        for (int i = 0; i < 34; ++i) {
            const reader_test::Cell c = reader_test::cellAtPixels(262 + 8 * i, 181);
            s += c.known ? char(c.character) : '?';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST(OptionsScale, KnobPositionForGreyLevel) {
    struct Case { uint8_t grey; uint16_t knob; };
    const Case cases[] = {
        {180, 428}, {50, 255}, {253, 525}, {254, 526}, {49, 254}, {0, 188}, {255, 528}, {51, 256}, {100, 322},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::knobPositionForGrey(c.grey), c.knob) << int(c.grey);
}

TEST(OptionsScale, GreyLevelForDraggedKnob) {
    struct Case { uint16_t knob; uint8_t grey; };
    const Case cases[] = {
        {429, 171},  // one pixel right of the knob at 180
        {428, 170}, {268, 50}, {269, 51}, {525, 243},
        {403, 152},  // 135 / k is 101.5 exactly: the half goes up
        {402, 151},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::greyForKnobPosition(c.knob), c.grey) << c.knob;
}

TEST_F(OptionsScreenTest, PanelAndKnobAreDrawnAndAnyOtherKeyLeaves) {
    EXPECT_EQ(runOptions("key \"x\""), std::optional<bool>(false));
    EXPECT_EQ(pixel(PanelX, PanelY), panelPixel(0, 0));
    EXPECT_EQ(pixel(PanelX + 100, PanelY + 50), panelPixel(100, 50));
    expectKnobAt(428);
    EXPECT_EQ(kt::knobPosition, 428);
    expectEntry100(180);
    EXPECT_EQ(kt::lastSearchText, "untouched");
}

TEST_F(OptionsScreenTest, EveryOtherKeyLeavesWithoutASearchAndNoKeyIsLeftWaiting) {
    for (const char* k : {"F1", "Esc", "Enter", "\"a\"", "Up"}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(runOptions(std::string("key ") + k), std::optional<bool>(false));
        EXPECT_TRUE(pc::keyboardIdle()) << "the scan code of an extended key must not stay behind";
        EXPECT_EQ(kt::lastSearchText, "untouched");
        expectEntry100(180);
    }
}

TEST_F(OptionsScreenTest, BracketKeysStepTheGreyByTwoWithinTheirLimits) {
    struct Case { uint8_t start; const char* keys; uint8_t end; };
    const Case cases[] = {
        {180, "[", 178}, {180, "]", 182}, {180, "[[[", 174},
        {50, "[", 50},   {52, "[[", 50},  {51, "[", 49}, {49, "[", 49},
        {253, "]", 253}, {252, "]]", 254}, {251, "]", 253}, {0, "]", 2}, {255, "]", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " from " + std::to_string(c.start));
        setGrey(c.start);
        // Entry 100 is programmed even when the limit holds the level.
        kt::setPaletteEntry(100, 0, 0, 0);
        EXPECT_EQ(runOptions(std::string("type \"") + c.keys + "q\""), std::optional<bool>(false));
        expectEntry100(c.end);
        EXPECT_EQ(kt::knobPosition, kt::knobPositionForGrey(c.end));
        // Each case draws a fresh panel, so only this run's knob shows.
        expectKnobAt(kt::knobPositionForGrey(c.end));
    }
}

TEST_F(OptionsScreenTest, AKnobMovedByKeysLeavesThePanelBehindIt) {
    EXPECT_EQ(runOptions("type \"]]]]]]]]]]q\""), std::optional<bool>(false));
    expectEntry100(200);
    expectKnobAt(455);
    for (int x = 428; x < 455; ++x)
        for (int y = 268; y < 308; ++y)
            ASSERT_EQ(pixel(x, y), panelPixel(x - PanelX, y - PanelY)) << x << "," << y;
}

TEST_F(OptionsScreenTest, GrabbingTheKnobAt180AndMovingOnePixelRightSets171) {
    withMouse();
    EXPECT_EQ(runOptions("move 428 300\npress left\nmove 429 300\nrelease left\nkey \"q\""), std::optional<bool>(false));
    expectEntry100(171);
    EXPECT_EQ(kt::knobPosition, 429);
    expectKnobAt(429);
    EXPECT_EQ(pixel(428, 290), panelPixel(428 - PanelX, 290 - PanelY));
}

TEST_F(OptionsScreenTest, TheDragHoldsKnobAndPointerWithin268To525) {
    withMouse();
    EXPECT_EQ(runOptions("move 430 300\npress left\nmove 600 300\nrelease left\nkey \"q\""), std::optional<bool>(false));
    EXPECT_EQ(kt::knobPosition, 525);
    expectKnobAt(525);
    expectEntry100(243);
    endWhenInputUsedUp(false);
    EXPECT_EQ(kt::mouseGetX(), 525) << "the pointer is put back on the limit";
    EXPECT_EQ(kt::mouseGetY(), 300);
    endWhenInputUsedUp(true);

    // The knob now starts at 512, where grey 243 puts it.
    EXPECT_EQ(runOptions("move 515 300\npress left\nmove 10 310\nrelease left\nkey \"q\""), std::optional<bool>(false));
    EXPECT_EQ(kt::knobPosition, 268);
    expectKnobAt(268);
    expectEntry100(50);
    endWhenInputUsedUp(false);
    EXPECT_EQ(kt::mouseGetX(), 268);
    EXPECT_EQ(kt::mouseGetY(), 310);
}

TEST_F(OptionsScreenTest, ADragEndsWhereThePointerIsReleased) {
    withMouse();
    // Released below y 400: outside the panel, the screen closes.
    EXPECT_EQ(runOptions("move 428 300\npress left\nmove 440 450\nrelease left"), std::optional<bool>(false));
    EXPECT_EQ(kt::knobPosition, 440);
    expectEntry100(kt::greyForKnobPosition(440));

    // Released over the search field: the field opens and takes the text.
    // (Grey 179 of the knob at 440 puts it at 427.)
    EXPECT_EQ(runOptions("move 430 300\npress left\nmove 300 190\nrelease left\ntype \"alma\"\nkey Enter"), std::optional<bool>(true));
    EXPECT_EQ(kt::knobPosition, 300);
    EXPECT_EQ(kt::lastSearchText, "alma");
}

TEST_F(OptionsScreenTest, AGripBelowTheHoverTopIsNeededToDrag) {
    withMouse();
    // On the knob but above its grip (y 268..286): no drag.
    EXPECT_EQ(runOptions("move 430 280\npress left\nmove 470 280\nrelease left\nkey \"q\""), std::optional<bool>(false));
    EXPECT_EQ(kt::knobPosition, 428);
    expectEntry100(180);
}

TEST_F(OptionsScreenTest, ClicksOutsideThePanelOrTheRightButtonClose) {
    withMouse();
    const std::string clicks[] = {clickAt("left", 30, 300), clickAt("left", 300, 110), clickAt("left", 600, 300),
                                  clickAt("left", 300, 401), clickAt("right", 300, 300)};
    for (const std::string& click : clicks) {
        SCOPED_TRACE(click);
        EXPECT_EQ(runOptions(click), std::optional<bool>(false));
        EXPECT_EQ(kt::lastSearchText, "untouched");
    }
    // Inside the panel a click does nothing.
    EXPECT_EQ(runOptions(clickAt("left", 300, 300)), std::nullopt);
}

TEST_F(OptionsScreenTest, TypedTextAndEnterStartASearch) {
    for (const char* opener : {"k", "K"}) {
        SCOPED_TRACE(opener);
        EXPECT_EQ(runOptions(std::string("key \"") + opener + "\"\ntype \"abc\"\nkey Backspace\ntype \"d fa\"\nkey Enter"),
                  std::optional<bool>(true));
        EXPECT_EQ(kt::lastSearchText, "abd fa");
        EXPECT_EQ(fieldText(), "abd fa");
        EXPECT_EQ(reader_test::cellAtPixels(262, 181).foreground, 100);
    }
}

TEST_F(OptionsScreenTest, TheFieldHolds32CharactersAndIgnoresExtendedKeys) {
    EXPECT_EQ(runOptions("key \"k\"\ntype \"" + std::string(32, 'a') + "bc\"\nkey Left\nkey Backspace\ntype \"z\"\nkey Enter"),
              std::optional<bool>(true));
    EXPECT_EQ(kt::lastSearchText, std::string(31, 'a') + "z");
    EXPECT_EQ(kt::searchCursorX, 262 + 32 * 8);
}

TEST_F(OptionsScreenTest, EnterOnAnEmptyFieldStillSearches) {
    EXPECT_EQ(runOptions("key \"k\"\nkey Enter"), std::optional<bool>(true));
    EXPECT_EQ(kt::lastSearchText, "");
}

TEST_F(OptionsScreenTest, EscOrAClickInTheFieldClosesTheScreenWithoutASearch) {
    EXPECT_EQ(runOptions("key \"k\"\ntype \"alma\"\nkey Esc"), std::optional<bool>(false));
    EXPECT_EQ(kt::lastSearchText, "untouched");

    withMouse();
    EXPECT_EQ(runOptions(clickAt("left", 300, 190) + "\ntype \"fa\"\n" + clickAt("left", 300, 300)), std::optional<bool>(false));
    EXPECT_EQ(kt::lastSearchText, "untouched");
    EXPECT_EQ(fieldText(), "fa");
}

TEST_F(OptionsScreenTest, TheFieldIsEmptyEachTimeItOpens) {
    EXPECT_EQ(runOptions("key \"k\"\ntype \"elso\"\nkey Esc"), std::optional<bool>(false));
    EXPECT_EQ(runOptions("key \"k\"\ntype \"x\"\nkey Enter"), std::optional<bool>(true));
    EXPECT_EQ(kt::lastSearchText, "x");
}

TEST_F(OptionsScreenTest, TheCursorChangesEvery21Calls) {
    kt::blinkCountdown = 0;
    kt::blinkPhase = false;
    auto cellAt = [] { return reader_test::cellAtPixels(300, 181); };
    kt::blinkCursor(300, 181, 100);
    EXPECT_EQ(cellAt().character, 0xFE);
    EXPECT_EQ(cellAt().foreground, 100);
    EXPECT_EQ(kt::blinkCountdown, 20);
    for (int i = 0; i < 20; ++i) kt::blinkCursor(300, 181, 100);
    EXPECT_EQ(cellAt().character, 0xFE) << "20 calls only count down";
    EXPECT_EQ(kt::blinkCountdown, 0);
    kt::blinkCursor(300, 181, 100);
    EXPECT_EQ(cellAt().character, ' ');
    EXPECT_FALSE(kt::blinkPhase);
}

} // namespace
