// The pointer drawn into video memory over a saved background, the screen
// buttons in their two looks, and the exit box.
#include "screen/pointer.h"

#include <string>

#include "common/state.h"
#include "input/mouse.h"
#include "pc/keyboard.h"
#include "screen/pcx.h"
#include "screen/vesa.h"

namespace kt {

// Draws the mouse pointer pixel by pixel, keeping what lay under each pixel so that hiding can put
// it back. showPointer takes the mouse position and saves the background; hidePointer undoes
// exactly that drawing, so position and shape must not change while pointerVisible is true.
// Drawing under a visible pointer would leave the saved pixels stale, so drawButton and
// confirmExit hide it before they draw a picture and show it afterwards. With no mouse present,
// showing and hiding do nothing and confirmExit is answered by keys.
bool buttonPressed[ButtonCount + 1] = {};
// The arrow until the first movement chooses another.
uint8_t currentPointerShape = 1;
uint16_t pointerX = 0;
uint16_t pointerY = 0;
bool pointerVisible = false;

const ScreenButton ScreenButtons[ButtonCount + 1] = {
    {0, 0, 0, 0},         {20, 427, 55, 461},   {66, 430, 105, 460},  {114, 425, 203, 464},
    {214, 423, 319, 462}, {330, 426, 415, 472}, {424, 426, 527, 464}, {538, 427, 567, 462},
    {574, 427, 631, 464},
};

namespace {

// Palette entries filled by restoreUiColours from elements 8 and 9 of UiColourTable, which start
// as white and black.
constexpr uint8_t Fill = 108;
constexpr uint8_t Outline = 109;

// '#' outline, 'o' fill, '.' transparent.
constexpr PointerShape shapeFrom(const char (&rows)[16][17]) {
    PointerShape shape{};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            shape.pixels[j][i] = rows[j][i] == '#' ? Outline : rows[j][i] == 'o' ? Fill : 0;
    return shape;
}

constexpr char Arrow[16][17] = {
    "#...............", "##..............", "#o#.............", "#oo#............",
    "#ooo#...........", "#oooo#..........", "#ooooo#.........", "#oooooo#........",
    "#ooooooo#.......", "#oooooooo#......", "#ooooo#####.....", "#oo#oo#.........",
    "#o#.#oo#........", "##...#oo#.......", "#....#oo#.......", "......##........",
};

constexpr char Hand[16][17] = {
    ".....##.........", "....#oo#........", "....#oo#........", "....#oo#........",
    "....#oo###......", "....#oo#oo###...", "....#oo#oo#oo##.", ".##.#oo#oo#oo#o#",
    "#oo##oo#oo#oo#o#", "#ooo#oooooooooo#", ".#ooooooooooooo#", "..#oooooooooooo#",
    "..#ooooooooooo#.", "...#oooooooooo#.", "....#oooooooo#..", "....##########..",
};

// Thin strokes only, in the fill colour.
constexpr char TextCursor[16][17] = {
    ".oo.oo..........", "...o............", "...o............", "...o............",
    "...o............", "...o............", "...o............", "..ooo...........",
    "...o............", "...o............", "...o............", "...o............",
    "...o............", "...o............", "...o............", ".oo.oo..........",
};

constexpr char LeftTriangle[16][17] = {
    "...........###..", ".........##oo#..", "........##ooo#..", "......##ooooo#..",
    ".....##oooooo#..", "...##oooooooo#..", "..##ooooooooo#..", "#oooooooooooo#..",
    "#oooooooooooo#..", "..##ooooooooo#..", "...##oooooooo#..", ".....##oooooo#..",
    "......##ooooo#..", "........##ooo#..", ".........##oo#..", "...........###..",
};

constexpr char RightTriangle[16][17] = {
    "..###...........", "..#oo##.........", "..#ooo##........", "..#ooooo##......",
    "..#oooooo##.....", "..#oooooooo##...", "..#ooooooooo##..", "..#oooooooooooo#",
    "..#oooooooooooo#", "..#ooooooooo##..", "..#oooooooo##...", "..#oooooo##.....",
    "..#ooooo##......", "..#ooo##........", "..#oo##.........", "..###...........",
};

// A row written too short is padded with zero characters, which shapeFrom would quietly take as
// transparent; a zero among the first 16 therefore fails the build. The seventeenth is the
// string's terminator.
constexpr bool sixteenWide(const char (&rows)[16][17]) {
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            if (rows[j][i] == 0) return false;
    return true;
}
static_assert(sixteenWide(Arrow) && sixteenWide(Hand) && sixteenWide(TextCursor) && sixteenWide(LeftTriangle) &&
              sixteenWide(RightTriangle));

// Only the elements of pixels drawn by the last showPointer hold a background.
uint8_t pointerBackground[16][16];

const PointerShape* shownShape() {
    // A shape number outside 1..5 draws nothing rather than reading past the table.
    if (currentPointerShape < 1 || currentPointerShape > 5) return nullptr;
    return &PointerShapes[currentPointerShape];
}

// Calls visit(x, y, byte, background) for every opaque pixel of the shape that
// lies on the screen at the pointer's position.
template <typename Visit>
void forPointerPixels(Visit visit) {
    const PointerShape* shape = shownShape();
    if (!shape) return;
    for (int i = 1; i <= 16; ++i) {
        for (int j = 1; j <= 16; ++j) {
            const uint8_t byte = shape->pixels[j - 1][i - 1];
            // Counting from 1 puts the shape's top left pixel one right of and one below the
            // pointer position. At pointerX 630, columns 1 to 9 land on 631 to 639 and the rest
            // are skipped, as putPixel would carry x = 640 over to the next line.
            const int x = pointerX + i;
            const int y = pointerY + j;
            if (byte != 0 && x < ScreenWidth && y < ScreenHeight)
                visit(uint16_t(x), uint16_t(y), byte, pointerBackground[j - 1][i - 1]);
        }
    }
}

bool inArea(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
bool inYesArea(int x, int y) { return inArea(x, y, 360, 220, 370, 250); }
// Matters only for the pointer's shape: a left click anywhere outside the yes area counts as no.
bool inNoArea(int x, int y) { return inArea(x, y, 395, 220, 420, 250); }

uint8_t upperCaseLatin(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

} // namespace

const PointerShape PointerShapes[6] = {
    PointerShape{}, shapeFrom(Arrow), shapeFrom(Hand), shapeFrom(TextCursor), shapeFrom(LeftTriangle),
    shapeFrom(RightTriangle),
};

// Does nothing when already visible: a second pass would save the pointer's own pixels as
// background, and hiding would then leave them on the screen.
void showPointer() {
    if (!mousePresent || pointerVisible) return;
    pointerVisible = true;
    pointerX = mouseGetX();
    pointerY = mouseGetY();
    forPointerPixels([](uint16_t x, uint16_t y, uint8_t byte, uint8_t& saved) {
        saved = getPixel(x, y);
        putPixel(x, y, byte);
    });
}

void hidePointer() {
    if (!mousePresent || !pointerVisible) return;
    pointerVisible = false;
    forPointerPixels([](uint16_t x, uint16_t y, uint8_t, uint8_t& saved) { putPixel(x, y, saved); });
}

// The old shape has to go while currentPointerShape still names it, or hidePointer would restore
// other pixels than those saved. With a mouse, a change of shape ends with the pointer shown, even
// if it was hidden before.
void setPointerShape(uint8_t shape) {
    if (shape == currentPointerShape) return;
    hidePointer();
    currentPointerShape = shape;
    showPointer();
}

void refreshPointer() {
    if (!mousePresent) return;
    if (mouseGetX() != pointerX || mouseGetY() != pointerY) {
        hidePointer();
        showPointer();
    }
}

// Loads a picture only when the look changes: the first drawButton(3, true) draws GOMB3BE.PCX at
// 114, 425, a repeat finds the flag set and only redraws the pointer.
void drawButton(int button, bool pressed) {
    hidePointer();
    // Callers pass 1..8; anything else must not reach past the flags.
    if (button >= 1 && button <= ButtonCount) {
        const ScreenButton& b = ScreenButtons[button];
        const std::string number = std::to_string(button);
        if (pressed && !buttonPressed[button]) {
            drawPictureAt("GOMB" + number + "BE.PCX", uint16_t(b.x1), uint16_t(b.y1), false);
        } else if (!pressed && buttonPressed[button]) {
            drawPictureAt("GOMB" + number + "KI.PCX", uint16_t(b.x1), uint16_t(b.y1), false);
        }
        buttonPressed[button] = pressed;
    }
    showPointer();
}

// True for I, i or a left click in the yes area; any other ordinary key, a right click or a click
// elsewhere means no. On return the pointer is hidden and the box is still on the screen.
bool confirmExit() {
    hidePointer();
    drawPictureAt("BIZTOS.PCX", 188, 204, false);
    showPointer();

    uint8_t answer = 0;
    while (answer == 0) {
        // The shape follows where the pointer was drawn last, so it changes
        // one movement late.
        if (mousePresent && (mouseGetX() != pointerX || mouseGetY() != pointerY)) {
            const bool overAnswer = inYesArea(pointerX, pointerY) || inNoArea(pointerX, pointerY);
            setPointerShape(overAnswer ? 2 : 1);
            // setPointerShape returns at once when the shape stays the same, so this pair is what
            // moves the pointer then.
            hidePointer();
            showPointer();
        }
        if (pc::keyPressed()) {
            const uint8_t c = pc::readKey();
            if (c != 0)
                answer = upperCaseLatin(c);
            else
                pc::readKey();  // an extended key is ignored
        }
        if (mousePresent && mouseRightDown()) {
            while (mouseRightDown()) {
            }
            answer = 'N';
        }
        if (mousePresent && mouseLeftDown()) {
            while (mouseLeftDown()) {
            }
            // Judged by where the pointer was last drawn, not by any movement while the button was
            // held. As the last test of a pass, it overrides a key read in the same pass.
            answer = inYesArea(pointerX, pointerY) ? 'I' : 'N';
        }
    }
    hidePointer();
    return answer == 'I';
}

} // namespace kt
