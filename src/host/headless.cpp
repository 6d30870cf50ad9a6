#include "host/headless.h"

#include <cstdio>

#include "host/host.h"
#include "host/script.h"
#include "pc/machine.h"
#include "pc/timer.h"

namespace host {

namespace {
bool endWhenUsedUp = true;
}

void setEndWhenScriptUsedUp(bool end) { endWhenUsedUp = end; }

void headlessInputPoll(bool idle) {
    ScriptStep step = stepScript(idle);
    if (step == ScriptStep::Delivered) return;
    if (step == ScriptStep::UsedUp && endWhenUsedUp) {
        std::fprintf(stderr, "kt11: the input script is used up and the program waits for input\n");
        pc::endProgram(70);
    }
    if (!idle) return;
    if (pc::virtualClockInUse())
        pc::advanceVirtualClock(1000);
    else
        sleepMicros(1000);
}

} // namespace host
