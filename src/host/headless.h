// The headless host: no window; input comes from the script.
#pragma once
#include <string>

#include "pc/host.h"

namespace host {

// An input poll on the headless host. Ends the run with status 70 when the
// script is used up and the program polls with nothing waiting (unless
// that rule is off).
void headlessInputPoll(bool idle);

// Tests: with false, a used-up script lets the program poll on and time pass.
void setEndWhenScriptUsedUp(bool end);

// KT11_AUDIO=wav:FILE. The file is created at the first open and kept until
// wavFinish; wavStop leaves it open and writes silence from then on. A
// different file or format starts a new file. wavStep writes the frames due
// up to the clock's present time.
bool wavOpen(const std::string& path, int rate, int channels, int bits, AudioFill fill);
void wavStop();
void wavStep();
void wavFinish();

} // namespace host
