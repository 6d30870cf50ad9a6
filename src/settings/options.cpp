// The options screen: a panel over the current screen with a slider for the
// grey of normal text and a one-line search field.
#include "settings/options.h"

#include <algorithm>

#include "common/state.h"
#include "input/input.h"
#include "input/mouse.h"
#include "pc/keyboard.h"
#include "reader/search.h"
#include "screen/font.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "settings/settings.h"

namespace kt {

// Runs the options screen as a polling loop over mouse and keyboard until optionsDone is set.
// runOptionsScreen paints the panel and the knob, then lets handleMouse and handleKey move the
// knob or enter editSearchField. These functions share the variables below: knobPosition and
// knobBackground must change together, because the saved pixels belong to one position. Setting
// optionsDone closes the whole screen, even from inside the search field, and only Enter in that
// field sets optionsResult.
uint16_t knobPosition = 0;
uint8_t knobBackground[KnobHeight][KnobWidth] = {};
std::string optionsSearchText;
uint16_t searchCursorX = SearchFieldX;
bool optionsDone = false;
bool optionsResult = false;
uint16_t blinkCountdown = 0;
bool blinkPhase = false;

namespace {

// k = 270/203 pixels per grey step, kept as a fraction so that the rounding
// (halves away from zero) is exact.
constexpr long ScaleNumerator = 270;
constexpr long ScaleDenominator = 203;

long roundedQuotient(long numerator, long denominator) {
    const long magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// Two places more than the longest text, so the cursor cell after 32 characters, at 262 + 32 * 8 =
// 518, is wiped as well.
const std::string FieldBlanks(34, ' ');

// Kept from one call to the next, as the pointer shape is.
uint16_t lastX = 0;
uint16_t lastY = 0;

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

bool onKnobHover(int x, int y) { return inRange(x, knobPosition, knobPosition + 10) && inRange(y, 268, 320); }
bool onKnobGrip(int x, int y) { return inRange(x, knobPosition, knobPosition + 10) && inRange(y, 287, 320); }
bool onSearchField(int x, int y) { return inRange(x, 262, 532) && inRange(y, 181, 201); }
bool outsidePanel(int x, int y) { return x < 60 || x > 580 || y < 120 || y > 400; }

// Needs the pointer hidden and the knob not yet drawn here, or their pixels would be saved as
// background and come back with the next restore.
void saveKnobBackground() {
    for (uint16_t j = 0; j < KnobHeight; ++j)
        for (uint16_t i = 0; i < KnobWidth; ++i)
            knobBackground[j][i] = getPixel(uint16_t(knobPosition + i), uint16_t(KnobTop + j));
}

void restoreKnobBackground() {
    for (uint16_t j = 0; j < KnobHeight; ++j)
        for (uint16_t i = 0; i < KnobWidth; ++i)
            putPixel(uint16_t(knobPosition + i), uint16_t(KnobTop + j), knobBackground[j][i]);
}

void drawKnob() { drawPictureAt("OPTICSU.PCX", knobPosition, KnobTop, false); }

void discardKeys() {
    while (pc::keyPressed()) pc::readKey();
}

void waitLeftUp() {
    while (mouseLeftDown()) {
    }
}

// The grey lives in three places that must agree: the value kept in the settings, the colour table
// and palette entry 100.
void setTextGrey(uint8_t grey) {
    textBrightness = grey;
    UiColourTable[0] = {grey, grey, grey};
    setPaletteEntry(100, grey, grey, grey);
}

void dragKnob() {
    while (mouseLeftDown()) {
        const uint16_t x = mouseGetX();
        const uint16_t y = mouseGetY();
        if (x == lastX && y == lastY) continue;
        hidePointer();
        lastX = x;
        lastY = y;
        const uint16_t target = std::clamp(x, KnobTravelLeft, KnobTravelRight);
        // Pulls the mouse back onto the travel, 268 to 525, so that it cannot run ahead of the
        // knob.
        if (target != x) mouseSetPosition(target, y);
        if (target != knobPosition) {
            waitVerticalRetrace();
            // The old pixels go back before knobPosition changes, since the restore writes at the
            // current position; the new ones are saved before the knob covers them.
            restoreKnobBackground();
            knobPosition = target;
            setTextGrey(greyForKnobPosition(knobPosition));
            saveKnobBackground();
            drawKnob();
        }
        showPointer();
    }
}

void handleMouse() {
    const uint16_t x = mouseGetX();
    const uint16_t y = mouseGetY();
    if (x != lastX || y != lastY) {
        hidePointer();
        showPointer();
        lastX = x;
        lastY = y;
        setPointerShape(onKnobHover(x, y) ? 2 : onSearchField(x, y) ? 3 : 1);
    }
    if (mouseLeftDown()) {
        if (onKnobGrip(lastX, lastY)) dragKnob();
        if (onSearchField(lastX, lastY))
            editSearchField();
        else if (outsidePanel(lastX, lastY))
            optionsDone = true;
        // One press acts once; without the wait the next pass of the main loop would handle the
        // same press again.
        waitLeftUp();
    }
    if (mouseRightDown()) {
        while (mouseRightDown()) {
        }
        optionsDone = true;
    }
}

void handleKey() {
    const uint8_t c = pc::readKey();
    if (c == 'K' || c == 'k') {
        editSearchField();
    } else if (c == '[' || c == ']') {
        // Both step by 2 and program entry 100 even at their limits.
        if (c == '[')
            textBrightnessDown();
        else
            textBrightnessUp();
        hidePointer();
        waitVerticalRetrace();
        restoreKnobBackground();
        // The step functions have already changed textBrightness, so the knob is placed from the
        // grey here, the reverse of a drag.
        knobPosition = knobPositionForGrey(textBrightness);
        saveKnobBackground();
        drawKnob();
        showPointer();
    } else {
        optionsDone = true;
    }
}

void drawSearchText() {
    hidePointer();
    drawText(SearchFieldX, SearchFieldY, 100, 0, FieldBlanks);
    drawText(SearchFieldX, SearchFieldY, 100, 0, optionsSearchText);
    showPointer();
}

} // namespace

// Grey 180 lies 130 steps above 50, which is 173 pixels, so the knob stands at 428. Greys below 50
// give a negative quotient and a position left of 255.
uint16_t knobPositionForGrey(uint8_t grey) {
    return uint16_t(roundedQuotient((long(grey) - 50) * ScaleNumerator, ScaleDenominator) + 255);
}

// Over the knob's travel the result fits a byte: x 268 gives 50, and x 525 gives 193 + 50 = 243.
uint8_t greyForKnobPosition(uint16_t x) {
    return uint8_t(roundedQuotient((long(x) - 268) * ScaleDenominator, ScaleNumerator) + 50);
}

bool runOptionsScreen() {
    optionsDone = false;
    optionsResult = false;
    hidePointer();
    drawPictureAt("OPTIO.PCX", 59, 144, false);
    knobPosition = knobPositionForGrey(textBrightness);
    saveKnobBackground();
    drawKnob();
    showPointer();
    discardKeys();

    while (!optionsDone) {
        if (mousePresent) handleMouse();
        if (pc::keyPressed()) handleKey();
    }

    // A key that starts with a zero byte closes the screen on that byte; its second byte is
    // dropped here.
    discardKeys();
    setPointerShape(1);
    return optionsResult;
}

void editSearchField() {
    optionsSearchText.clear();
    blinkCountdown = 0;
    // The click that opened the field must be over first, because the loop below takes a pressed
    // left button as the wish to leave.
    waitLeftUp();
    hidePointer();
    drawText(SearchFieldX, SearchFieldY, 0, 0, FieldBlanks);
    showPointer();
    searchCursorX = SearchFieldX;

    while (!optionsDone) {
        refreshPointer();
        blinkCursor(searchCursorX, SearchFieldY, 100);
        if (mouseLeftDown()) optionsDone = true;
        if (!pc::keyPressed()) continue;
        const uint8_t c = pc::readKey();
        if (c == 0) {
            // Swallows the second byte of an extended key, which would otherwise be entered as a
            // character.
            pc::readKey();
        } else if (c == 8) {
            // The cursor stays at 262 + 8 * length; on an empty text neither may move.
            if (!optionsSearchText.empty()) {
                optionsSearchText.pop_back();
                searchCursorX = uint16_t(searchCursorX - 8);
            }
        } else if (c == 13) {
            optionsResult = true;
            optionsDone = true;
            searchIssue(optionsSearchText);
        } else if (c == 27) {
            optionsDone = true;
        } else if (optionsSearchText.size() < SearchTextPlaces) {
            optionsSearchText += char(c);
            searchCursorX = uint16_t(searchCursorX + 8);
        }
        drawSearchText();
    }
    waitLeftUp();
}

// Waits for at most one retrace per call, so the caller keeps polling between the 20 waits that
// separate two changes of the cursor.
void blinkCursor(uint16_t x, uint16_t y, uint8_t colour) {
    if (blinkCountdown > 0) {
        waitVerticalRetrace();
        --blinkCountdown;
        return;
    }
    hidePointer();
    drawGlyph(x, y, colour, 0, blinkPhase ? ' ' : 0xFE);
    showPointer();
    blinkCountdown = 20;
    blinkPhase = !blinkPhase;
}

} // namespace kt
