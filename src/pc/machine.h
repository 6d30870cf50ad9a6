// The machine as a whole: the command line, interrupts, the end of the
// program, and the hook that lets the user close the program from outside.
#pragma once
#include <string>
#include <vector>

namespace pc {

// Thrown by endProgram so that the run unwinds to runProgram (and tests can
// catch it). Nothing in the program catches it.
struct ProgramEnd {
    int status;
};

// Closes the host, flushes the console mirror and ends the run with status.
[[noreturn]] void endProgram(int status);

// The parameters after the program's name (ParamStr(1..ParamCount)).
const std::vector<std::string>& commandLine();

// CLI / STI: while interrupts are off, the sound kit's mixer does not run.
void disableInterrupts();
void enableInterrupts();
bool interruptsEnabled();

// The program's normal shutdown; the host calls it from a poll when the window
// is closed or SIGINT/SIGTERM arrives. Without a hook the run ends with 130.
void setShutdownHook(void (*hook)());

// Sets up the machine from the KT11_* environment, the host and the command
// line; runs entry; returns the exit status.
int runProgram(int argc, char** argv, void (*entry)());

// Tests: a fresh machine on the headless host with a virtual clock and the
// given environment-style settings, without running a program.
void resetMachineForTest();

// --- host and test side ---
// The host saw the window closed or SIGINT/SIGTERM: runs the hook once (or
// ends with 130 without one). Called from a poll, on the main thread.
void shutdownRequested();
void setCommandLine(std::vector<std::string> arguments);

} // namespace pc
