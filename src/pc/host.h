// What the PC asks of the host it runs on: events, presenting, sleeping.
// Declared on the PC's side of the seam and implemented by each host in
// src/host, so every include runs from the hosts down to the PC. Free of SDL.
#pragma once
#include <cstdint>
#include <string>

namespace host {

enum class Kind : uint8_t { Window, Headless };

// The machine's configuration, read from the KT11_* environment.
struct Config {
    Kind kind = Kind::Window;
    std::string scriptPath;       // KT11_SCRIPT; empty: none
    bool virtualClock = false;    // KT11_CLOCK=virtual
    bool vesa = true;             // KT11_VESA
    bool mouse = true;            // KT11_MOUSE
    bool xms = true;              // KT11_XMS_KB != none
    uint16_t xmsKb = 65535;       // KT11_XMS_KB
    uint32_t dosFree = 600000;    // KT11_DOS_FREE
    std::string driveC;           // KT11_DRIVE_C (a default is filled in)
    std::string audio = "host";   // KT11_AUDIO: host, none or wav:FILE
    bool signals = true;          // SIGINT, SIGTERM and SIGHUP ask for the shutdown
};

// Reads the environment; false with *error set when a value is malformed.
bool configFromEnvironment(Config* config, std::string* error);

// Starts the chosen host. False with *error set when it cannot run at all
// (an unreadable script, for one).
bool open(const Config& config, std::string* error);
void close();
Kind kind();

// The run has ended. When it ended on the text screen, the window host (with
// a display and no script) keeps that screen until a key, a click, the close
// button or a signal, so that the reader can read it.
void holdFinalScreen();

// False when the window host found no display: the card then has no VESA BIOS.
bool displayAvailable();

// The program polled its keyboard or mouse. idle: nothing new was waiting.
// The host takes in events (or the next script command); when idle and nothing
// came, it sleeps until the next event or pc::idleDeadline() (on the virtual
// clock: advances it a millisecond). May end the run (script used up,
// shutdown request) by pc::endProgram.
void inputPoll(bool idle);

// Keeps the host alive during a wait that is not an input poll (a delay, a
// status-port read): events are taken in and the screen is presented.
void pump();

// Real clock only: sleeps until the PC's clock reads `micros`, taking in
// events and presenting meanwhile. Returns early after a wake.
void sleepUntil(uint64_t micros);
void sleepMicros(uint32_t micros);

// Any thread (not a signal handler): ends the sleep under way, or the next
// one, at once. A close request or a signal wakes the program this way.
void wake();

// Audio output, as KT11_AUDIO chose it: the window host's sound device
// ("host"; silence when it cannot be opened, or on the headless host),
// nothing ("none"), or a WAV file ("wav:FILE") that receives what would be
// heard, in step with the clock. fill writes frames of interleaved samples
// (8 bits unsigned or 16 bits signed little-endian); it runs on the sound
// device's own thread, or on the main thread at polls and delays for WAV.
// False only when the WAV file cannot be written.
using AudioFill = void (*)(uint8_t* bytes, int frames);
bool audioOpen(int rate, int channels, int bits, AudioFill fill);
void audioClose();
// Holds the fill off while the caller changes what it reads.
void audioLock();
void audioUnlock();
// Tests: the KT11_AUDIO value to use from now on (host, none or wav:FILE).
void setAudioSetting(const std::string& setting);

} // namespace host
