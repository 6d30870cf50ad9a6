// The window host: an SDL2 window, keyboard and mouse.
#pragma once
#include <string>

#include "pc/host.h"
#include "host/render.h"

namespace host {

// False only for a hard failure. Without a display the host still opens,
// answers as a PC without a VESA BIOS and says on stderr how to run headless.
bool windowOpen(const Config& config, std::string* error);
void windowClose();
bool windowHasDisplay();
bool windowCloseRequested();

void windowInputPoll(bool idle);
void windowPump();
// Sleeps until the PC's clock reaches micros, taking in events; returns
// early after windowWake (any thread) or a close request.
void windowSleepUntil(uint64_t micros);
void windowWake();

// After the run: waits up to 40 ms for an event and keeps the screen (and
// its blinking cursor) shown; false once a key, a click or the close button
// came.
bool windowHoldStep();

// Presents the screen now, changed or not.
void windowPresentNow();
// The picture as it is in the window, at the window's size (tests).
bool windowReadPixels(Picture* picture);

// The sound device through SDL audio; false when none can be opened (no
// sound server). The fill runs on SDL's audio thread.
bool windowAudioOpen(int rate, int channels, int bits, AudioFill fill);
void windowAudioClose();
void windowAudioLock();
void windowAudioUnlock();

} // namespace host
