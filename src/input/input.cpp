// Keyboard and mouse merged into key events: the hot areas of the screen
// become the keys of the same commands, and link selection and the text
// brightness are handled inside the wait.
#include "input/input.h"

#include "common/state.h"
#include "input/mouse.h"
#include "pc/keyboard.h"
#include "screen/font.h"
#include "screen/pointer.h"
#include "screen/vesa.h"

namespace kt {

// Turns key presses, clicks and pointer movement into KeyEvents, so a caller of waitInput handles
// a click on a screen area like the key for it. waitInput spins on pollDevices, which reads the
// keyboard first and then the mouse, asking buttonAt and hoverLink what lies under the pointer.
// Movement sets mouseActive and lets the pointer select links; a key press clears it and leaves
// selectedLink to the arrow keys.
bool mouseActive = false;

namespace {

constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanPgUp = 0x49, ScanPgDn = 0x51;
constexpr uint8_t ScanHome = 0x47, ScanEnd = 0x4F, ScanF1 = 0x3B, ScanF2 = 0x3C;

KeyEvent character(uint8_t c) { return KeyEvent{c, 0}; }
KeyEvent extendedKey(uint8_t code) { return KeyEvent{0, code}; }

struct ButtonKeys {
    KeyEvent left, right;
};
// Indexed by screen button number, which starts at 1, so entry 0 is an empty filler. The right
// mouse button differs only for the first two, where it gives Home and End instead of a page step.
const ButtonKeys ButtonEvents[ButtonCount + 1] = {
    {},
    {extendedKey(ScanPgUp), extendedKey(ScanHome)},
    {extendedKey(ScanPgDn), extendedKey(ScanEnd)},
    {character(8), character(8)},
    {character('F'), character('F')},
    {character('O'), character('O')},
    {extendedKey(ScanF2), extendedKey(ScanF2)},
    {extendedKey(ScanF1), extendedKey(ScanF1)},
    {character(27), character(27)},
};

bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

// Draws one link of the page shown, selected or not.
void drawLink(int link, bool selected) {
    if (link < 1 || link > linkCount) return;
    const LinkRecord& record = links[link];
    hidePointer();
    drawText(cellX(record.startColumn), cellY(record.startLine), LinkColour, selected ? SelectedBackground : 0,
             record.text);
    showPointer();
}

bool inLeftClickMargin() { return inside(pointerX, pointerY, 0, 100, 40, 400); }
bool inRightClickMargin() { return inside(pointerX, pointerY, 600, 100, 640, 400); }

uint8_t pointerShapeHere() {
    // hoverLink comes first and is more than a test: it may move the selection to the link under
    // the pointer and redraw both links.
    if (hoverLink()) return 2;
    KeyEvent area;
    if (buttonAt(false, area)) return area.character == 'K' ? 3 : 2;
    if (currentPage != 1 && inside(pointerX, pointerY, 0, 100, 20, 400)) return 4;
    if (currentPage != pageCount && inside(pointerX, pointerY, 600, 100, 640, 400)) return 5;
    return 1;
}

// One pass over the devices; true when it produced an event.
bool pollDevices(KeyEvent& event) {
    if (pc::keyPressed()) {
        event.character = pc::readKey();
        event.extended = event.character == 0 ? pc::readKey() : 0;
        // With this cleared, hoverLink answers false until the mouse moves, so a resting pointer
        // cannot take the selection back from the arrow keys.
        mouseActive = false;
        return true;
    }
    if (!mousePresent) return false;

    if (mouseGetX() != pointerX || mouseGetY() != pointerY) {
        mouseActive = true;
        hidePointer();
        showPointer();
        setPointerShape(pointerShapeHere());
    }

    if (mouseLeftDown()) {
        bool produced = buttonAt(false, event);
        if (inLeftClickMargin()) {
            event = extendedKey(ScanPgUp);
            produced = true;
        } else if (inRightClickMargin()) {
            event = extendedKey(ScanPgDn);
            produced = true;
        }
        // A link in the first columns lies inside the left margin: the link wins.
        if (hoverLink()) {
            event = character(13);
            produced = true;
        }
        // Waiting for the release makes one press yield one event; which event was already settled
        // at the press.
        if (produced) {
            while (mouseLeftDown()) refreshPointer();
            return true;
        }
    }

    if (mouseRightDown()) {
        while (mouseRightDown()) {
        }
        // Looked up after the release. A right click outside the areas of buttonAt counts as
        // Backspace.
        if (!buttonAt(true, event)) event = character(8);
        return true;
    }
    return false;
}

// The caller must keep the result within 1..linkCount; waitInput checks both ends first.
void moveSelection(int step) {
    drawLink(selectedLink, false);
    selectedLink = uint8_t(selectedLink + step);
    drawLink(selectedLink, true);
}

} // namespace

KeyEvent waitInput() {
    if (linkCount > 0) drawLink(selectedLink, true);
    for (;;) {
        KeyEvent event;
        while (!pollDevices(event)) {
        }
        if (event.character == '[') {
            textBrightnessDown();
        } else if (event.character == ']') {
            textBrightnessUp();
        } else if (event.character != 0) {
            return event;
        } else if (event.extended == ScanDown) {
            // At the last link, or with no links, Down becomes a page step: with 3 links, 2 moves
            // on to 3, and 3 returns PgDn to the caller.
            if (linkCount == 0 || selectedLink >= linkCount) return extendedKey(ScanPgDn);
            moveSelection(+1);
        } else if (event.extended == ScanUp) {
            if (linkCount == 0 || selectedLink <= 1) return extendedKey(ScanPgUp);
            moveSelection(-1);
        } else {
            return event;
        }
    }
}

// Leaves event untouched when nothing is hit, which lets pollDevices supply its own fallback. The
// table buttons come before the two fixed areas, and one marked in buttonPressed is passed over.
bool buttonAt(bool rightButton, KeyEvent& event) {
    for (int b = 1; b <= ButtonCount; ++b) {
        if (buttonPressed[b]) continue;
        const ScreenButton& r = ScreenButtons[b];
        if (pointerX > r.x1 && pointerX <= r.x2 && pointerY > r.y1 && pointerY <= r.y2) {
            event = rightButton ? ButtonEvents[b].right : ButtonEvents[b].left;
            return true;
        }
    }
    if (pageCount > 1 && inside(pointerX, pointerY, 545, 71, 601, 87)) {
        event = character('U');
        return true;
    }
    if (inside(pointerX, pointerY, 30, 66, 510, 86)) {
        event = character('K');
        return true;
    }
    return false;
}

bool hoverLink() {
    if (!mouseActive || linkCount == 0) return false;
    const uint8_t previous = selectedLink;
    bool over = false;
    // Stops once the selection has changed. While the pointer is on the selected link the loop
    // runs on, so another link covering the same point would take over.
    for (int l = 1; l <= linkCount && l <= MaxLinks && selectedLink == previous; ++l) {
        const LinkRecord& link = links[l];
        if (inside(pointerX, pointerY, 12 + 8 * link.startColumn, 100 + 16 * link.startLine,
                   12 + 8 * link.endColumn, 116 + 16 * link.endLine)) {
            over = true;
            selectedLink = uint8_t(l);
        }
    }
    if (selectedLink != previous) {
        drawLink(previous, false);
        drawLink(selectedLink, true);
    }
    return over;
}

bool keyOrButtonPressed() {
    bool pressed = mouseLeftDown() || mouseRightDown();
    if (pc::keyPressed()) {
        // An extended key arrives as 0 and then its scan code; both are taken so that the code is
        // not read later as a character.
        if (pc::readKey() == 0) pc::readKey();
        pressed = true;
    }
    return pressed;
}

// Text colour 100 changes in steps of 2 within 50..254; the entry is set
// again even when the limit leaves the colour as it was.
void textBrightnessDown() {
    RgbColour& c = UiColourTable[0];
    if (c.red > 50) {
        c.red = uint8_t(c.red - 2);
        c.green = uint8_t(c.green - 2);
        c.blue = uint8_t(c.blue - 2);
        textBrightness = c.red;
    }
    setPaletteEntry(100, c.red, c.green, c.blue);
}

void textBrightnessUp() {
    RgbColour& c = UiColourTable[0];
    // 252 still rises to 254 and stops there; another step would wrap the byte to 0.
    if (c.red < 253) {
        c.red = uint8_t(c.red + 2);
        c.green = uint8_t(c.green + 2);
        c.blue = uint8_t(c.blue + 2);
        textBrightness = c.red;
    }
    setPaletteEntry(100, c.red, c.green, c.blue);
}

} // namespace kt
