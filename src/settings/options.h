// The options screen: the text-brightness slider and a second search field.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

constexpr uint16_t KnobTop = 268;
constexpr uint16_t KnobWidth = 20;
constexpr uint16_t KnobHeight = 40;
constexpr uint16_t KnobTravelLeft = 268;
constexpr uint16_t KnobTravelRight = 525;
constexpr uint16_t SearchFieldX = 262;
constexpr uint16_t SearchFieldY = 181;
constexpr int SearchTextPlaces = 32;

// State of the running screen.
extern uint16_t knobPosition;
extern uint8_t knobBackground[KnobHeight][KnobWidth];
extern std::string optionsSearchText;  // at most 32 characters
extern uint16_t searchCursorX;
extern bool optionsDone;
extern bool optionsResult;
// The cursor's blink, kept between calls.
extern uint16_t blinkCountdown;
extern bool blinkPhase;

// True when a search was started from it.
bool runOptionsScreen();
void editSearchField();
void blinkCursor(uint16_t x, uint16_t y, uint8_t colour);

// The slider's two scales: where the knob stands for a grey level, and the
// grey level a knob dragged to x sets.
uint16_t knobPositionForGrey(uint8_t grey);
uint8_t greyForKnobPosition(uint16_t x);

} // namespace kt
