// The sound kit: sound settings and their file, the set-up screen, memory and
// file services for the players, module header identification, a mixer that
// plays one module into the host's audio output, the master volume, and the
// kit's error report.
//
// Every operation that can fail returns an error code (KitOk = 0).
//
// Devices: 0 Gravis UltraSound, 1 Pro Audio Spectrum, 2 Windows Sound System,
// 3 Sound Blaster, 4 the silent device; -1 detects, which finds the host's
// audio output. Every real device plays through the host at the configured
// rate and output mode; the silent device mixes nothing.
//
// Header identification: pc/soundkit/modules.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/soundkit/modules.h"

namespace pc::soundkit {

enum KitError : int {
    KitOk = 0,
    KitOutOfMemory = 1,
    KitInvalidBlock = 2,
    KitFileOpen = 3,
    KitFileRead = 4,
    KitFileWrite = 5,
    KitFileClose = 6,
    KitInvalidModule = 7,
    KitCardFailed = 8,     // the device could not be started (or none was found)
    KitNotInitialised = 9,
    KitInvalidHandle = 10,
};

enum class Player : uint8_t { S3m, Mod };

constexpr int SilentDevice = 4;
constexpr int DeviceCount = 5;
constexpr uint32_t SettingsBytes = 14;

// SOUND.CFG: seven signed 16-bit little-endian words in this order.
struct SoundSettings {
    int16_t device = -1;
    int16_t cardType = -1;
    int16_t port = -1;
    int16_t irq = -1;
    int16_t dma = -1;
    int16_t mixingRate = int16_t(44100);  // read as unsigned: 44100 > 32767
    int16_t outputMode = 0;               // 1 mono, 2 stereo, 4 8-bit, 8 16-bit
};

enum : int16_t { ModeMono = 1, ModeStereo = 2, Mode8Bit = 4, Mode16Bit = 8 };

using ModuleHandle = uint16_t;

// --- settings ---
void setDefaults();
int fileExists(std::string_view name, int* exists);
int loadSettings(std::string_view name);
// The kit's own screen on the text console; *confirmed is 1 (the choice is
// now in the settings) or 0 (cancelled).
int setupScreen(int* confirmed);
int saveSettings(std::string_view name);
SoundSettings& settings();
int16_t deviceNumber();
const char* deviceName(int device);

// --- memory and files for the players ---
int allocateMemory(uint32_t bytes, FarPtr* block);
int freeMemory(FarPtr block);
int openFile(std::string_view name, FileHandle* handle);
int readFile(FileHandle handle, FarPtr buffer, uint32_t length);
int closeFile(FileHandle handle);

// --- players and playback ---
// *recognised is 1 when the player can play a file with this header.
int identifyHeader(Player player, FarPtr header, int* recognised);

int initialise();
int loadModule(std::string_view name, Player player, const void* options, ModuleHandle* handle);
int playModule(ModuleHandle handle, int extraChannels);
int setMasterVolume(Player player, uint8_t volume);  // 0..64, heard at once
int stopModule(ModuleHandle handle);
int freeModule(ModuleHandle handle);
int close();  // nothing initialised: does nothing

// Closes the kit, returns the display to text mode, writes the kit's error
// line and ends the program with ErrorStatus + the code.
[[noreturn]] void errorReport(int code);
// An error must not end as a success would (status 0): 101..110.
constexpr int ErrorStatus = 100;
// The kit's message for a code (code page 852).
std::string errorMessage(int code);
extern const char* const ErrorPrefix;

// --- mixer, host and test side ---
// What the audio output asks for: frames in the output's format.
void mix(uint8_t* bytes, int frames);
// The output the last initialise chose (0 channels: none, the silent device).
struct OutputFormat {
    int rate = 0, channels = 0, bits = 0;
};
OutputFormat outputFormat();
bool initialised();
// Frames the mixer has produced since the machine started.
uint64_t mixedFrames();

// Every kit call, in order, for tests: the operation's name, one value (a
// volume, a device, an error code) and the clock when it was made.
struct KitCall {
    std::string operation;
    int value = 0;
    uint64_t micros = 0;
};
const std::vector<KitCall>& callLog();
// Machine start (and every test's fresh machine): nothing loaded, default
// settings, an empty call log.
void resetKit();

} // namespace pc::soundkit
