/*
 * Runs a program from start-up to exit status: runProgram reads the host settings, resets the
 * devices, opens the host and calls entry. An early end arrives as a ProgramEnd or ShutdownRequest
 * exception and meets the normal return in the same closing steps. For a request from outside,
 * answerRequests chooses between unwinding the program and ending it at once, and shutdownBegun
 * turns later requests into no more than a note.
 */
#include "pc/machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "pc/host.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/soundkit/soundkit.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "pc/xms.h"

namespace pc {

namespace {

std::vector<std::string> parameters;
bool answerRequests = false;
bool shutdownBegun = false;
int firstRequest = -1;

void applyConfig(const host::Config& config) {
    // The kit closes its audio and drops its modules before resetMemory clears the arena they lie
    // in.
    soundkit::resetKit();
    dosResetHandles();
    resetMemory(config.dosFree);
    useVirtualClock(config.virtualClock);
    resetVideo();
    setVesaPresent(config.vesa);
    resetConsole();
    clearKeyboard();
    setMouseInstalled(config.mouse);
    setXmsDriver(config.xms, config.xmsKb);
    setDriveCFolder(config.driveC);
    interruptsOn = true;
    answerRequests = false;
    shutdownBegun = false;
    firstRequest = -1;
}

} // namespace

void endProgram(int status) {
    // Done before the throw, because runProgram's ProgramEnd handler takes only the status.
    dosCloseAll();
    flushConsoleMirror();
    std::fflush(stdout);
    throw ProgramEnd{status};
}

const std::vector<std::string>& commandLine() { return parameters; }
void setCommandLine(std::vector<std::string> arguments) { parameters = std::move(arguments); }


void answerShutdownRequests(bool answer) { answerRequests = answer; }
void shutdownUnderWay() { shutdownBegun = true; }
int requestedStatus() { return firstRequest; }

void shutdownRequested(int status) {
    // The first status wins: a closed window (0) followed by SIGTERM (143) still gives 0.
    if (firstRequest < 0) firstRequest = status;
    if (shutdownBegun) return;
    // endProgram throws, so the lines below run only for a program that answers requests.
    if (!answerRequests) endProgram(firstRequest);
    // Thrown once: the program's shutdown runs from where it is.
    shutdownBegun = true;
    throw ShutdownRequest{firstRequest};
}

int runProgram(int argc, char** argv, void (*entry)()) {
    host::Config config;
    std::string error;
    if (!host::configFromEnvironment(&config, &error)) {
        std::fprintf(stderr, "kt11: %s\n", error.c_str());
        return 2;
    }
    applyConfig(config);
    if (!host::open(config, &error)) {
        std::fprintf(stderr, "kt11: %s\n", error.c_str());
        return 2;
    }
    dosRemoveTemporaries();
    // Skips argv[0]; with argc 0 both ends of the range are argv and the list stays empty.
    parameters.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    int status = 0;
    try {
        entry();
        dosCloseAll();
        flushConsoleMirror();
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (const ShutdownRequest& request) {
        // This exception was not thrown by endProgram, so the files and the mirror are still to be
        // finished.
        dosCloseAll();
        flushConsoleMirror();
        status = request.status;
    }
    host::holdFinalScreen();
    host::close();
    return status;
}

void resetMachineForTest() {
    host::close();
    host::Config config;
    config.kind = host::Kind::Headless;
    config.virtualClock = true;
    // C:\ of a test machine is a folder of its own, never the user's.
    const char* drive = std::getenv("KT11_DRIVE_C");
    config.driveC = drive && *drive ? drive
                                    : (std::filesystem::temp_directory_path() /
                                       ("kt11-test-C-" + std::to_string(getpid())))
                                          .string();
    config.audio = "none";
    config.signals = false;
    applyConfig(config);
    parameters.clear();
    std::string error;
    host::open(config, &error);
}

} // namespace pc
