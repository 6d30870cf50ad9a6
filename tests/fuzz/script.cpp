// Any bytes as an input script: parsed, and when it is accepted carried out
// by a small polling program on the headless machine (keys read, the mouse
// asked for its state) until it is used up. A refused script appends nothing
// and says where; an accepted one never crashes the host, and the run ends
// as the host ends a used-up script, with status 70, or as a close or a signal
// command asks. Scripts that take shots
// are only parsed: their paths come from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/headless.h"
#include "host/script.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "fuzz/support/fuzz_machine.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-script");
    pc::resetMachineForTest();
    host::clearScript();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool accepted = host::appendScript(text, "fuzz", &error);
    if (!accepted) {
        check(error.rfind("fuzz:", 0) == 0);
        check(host::scriptCommandsLeft() == 0);
        return 0;
    }
    check(error.empty());
    if (text.find("shot") != std::string_view::npos) {
        host::clearScript();
        return 0;
    }
    host::setEndWhenScriptUsedUp(true);
    int status = -1;
    try {
        pc::mouseReset();
        // Long waits pass on the virtual clock; the bound keeps a run short.
        for (int poll = 0; poll < 20000; ++poll) {
            if (pc::keyPressed()) pc::readKey();
            pc::mouseStatus();
        }
    } catch (const pc::ProgramEnd& end) {
        status = end.status;
    }
    // Used up: 70. A close asks for the shutdown with 0 and a signal with
    // 128 + its number, which this program without a shutdown of its own
    // takes as its end.
    const bool asks = text.find("close") != std::string_view::npos || text.find("signal") != std::string_view::npos;
    check(status == 70 || status == -1 || (asks && (status == 0 || (status > 128 && status < 128 + 65))));
    host::clearScript();
    return 0;
}
