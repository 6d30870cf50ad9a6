// The sound kit's set-up screen on the text console: device, card type,
// port, IRQ, DMA, mixing rate and output mode, chosen with the keyboard.
#pragma once
#include "pc/soundkit/soundkit.h"

namespace pc::soundkit {

// Shows the screen starting from *settings. Enter: *settings takes the
// choice and the result is true; Esc: *settings is left as it was, false.
bool runSetupScreen(SoundSettings* settings);

} // namespace pc::soundkit
