// The headless host: no window; input comes from the script.
#pragma once

namespace host {

// An input poll on the headless host. Ends the run with status 70 when the
// script is used up and the program polls with nothing waiting (unless
// that rule is off).
void headlessInputPoll(bool idle);

// Tests: with false, a used-up script lets the program poll on and time pass.
void setEndWhenScriptUsedUp(bool end);

} // namespace host
