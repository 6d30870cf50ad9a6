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

// CLI / STI: while interrupts are off, the sound kit's WAV output does not
// mix. The sound kit's mixer is the only handler on the audio side and it
// touches no state of the program's, so a sound device's thread mixes on
// (taking the device's lock for every glyph cost more than the drawing).
// Inline: glyph drawing does this for every cell.
inline bool interruptsOn = true;
inline void disableInterrupts() { interruptsOn = false; }
inline void enableInterrupts() { interruptsOn = true; }
inline bool interruptsEnabled() { return interruptsOn; }

// The user asked the program to end from outside: the window was closed
// (status 0) or SIGINT, SIGTERM or SIGHUP arrived (128 + the signal). While
// the program answers such requests, the next poll throws this, so that the
// program unwinds to its own shutdown; otherwise the run ends at once with
// the status.
struct ShutdownRequest {
    int status;
};
void answerShutdownRequests(bool answer);
// The program's shutdown has begun: later requests are only noted, so that
// nothing cuts it short.
void shutdownUnderWay();
// The status the first request asked for, or -1 when none came.
int requestedStatus();

// Sets up the machine from the KT11_* environment, the host and the command
// line; runs entry; returns the exit status.
int runProgram(int argc, char** argv, void (*entry)());

// Tests: a fresh machine on the headless host with a virtual clock and the
// given environment-style settings, without running a program.
void resetMachineForTest();

// --- host and test side ---
// The host saw the window closed or a signal. Called from a poll, on the
// main thread; may throw ShutdownRequest or end the run (see above).
void shutdownRequested(int status);
void setCommandLine(std::vector<std::string> arguments);

} // namespace pc
