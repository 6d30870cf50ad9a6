// The BIOS keyboard: a type-ahead buffer of (character, scan code) pairs.
#pragma once
#include <cstdint>

namespace pc {

struct BiosKey {
    uint8_t character = 0;  // 0 for an extended key
    uint8_t scanCode = 0;
};

// True when a key is waiting. A poll: when nothing waits the host may sleep
// about a millisecond and take in new events.
bool keyPressed();

// Waits for a key and returns its character; for an extended key it returns 0
// and the next call returns the scan code without waiting.
uint8_t readKey();

// Host side: puts a key into the buffer. A full buffer (15 keys) drops it.
void pushKey(BiosKey key);
void clearKeyboard();
// Host side: no key in the buffer and no scan code held back by readKey. Not a poll.
bool keyboardIdle();
// Host side: how many times the program has looked at the keyboard and found
// nothing (keyPressed, or readKey waiting): the sign that it waits for input.
uint64_t idleKeyboardPolls();

} // namespace pc
