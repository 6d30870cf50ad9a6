/*
 * Keeps typed keys in a ring that pushKey fills and readKey empties. Both program-side calls poll
 * the host when they find nothing, so new keys can arrive while the program waits.
 */
#include "pc/keyboard.h"

#include "pc/host.h"

namespace pc {

namespace {

constexpr int BufferKeys = 15;  // the BIOS ring holds 16 words, one always free
BiosKey buffer[BufferKeys];
int head = 0, count = 0;
bool scanPending = false;
uint8_t pendingScan = 0;
uint64_t idlePolls = 0;

} // namespace

bool keyboardIdle() { return count == 0 && !scanPending; }

uint64_t idleKeyboardPolls() { return idlePolls; }

bool keyPressed() {
    if (keyboardIdle()) ++idlePolls;
    host::inputPoll(keyboardIdle());
    return !keyboardIdle();
}

uint8_t readKey() {
    if (scanPending) {
        scanPending = false;
        return pendingScan;
    }
    while (count == 0) {
        ++idlePolls;
        host::inputPoll(true);
    }
    BiosKey key = buffer[head];
    head = (head + 1) % BufferKeys;
    --count;
    if (key.character == 0) {
        scanPending = true;
        pendingScan = key.scanCode;
    }
    return key.character;
}

void pushKey(BiosKey key) {
    if (count == BufferKeys) return;
    // The free slot lies count places after head: head 13 with 4 keys stored writes slot 17 % 15 =
    // 2.
    buffer[(head + count) % BufferKeys] = key;
    ++count;
}

void clearKeyboard() {
    head = count = 0;
    scanPending = false;
}

} // namespace pc
