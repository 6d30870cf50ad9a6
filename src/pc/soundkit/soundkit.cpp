// The sound kit. libopenmpt decodes and renders the modules; the kit checks
// headers itself, because libopenmpt takes almost any bytes for a module.
#include "pc/soundkit/soundkit.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "pc/host.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/soundkit/setup.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace pc::soundkit {

const char* const ErrorPrefix = "Sound error: ";

namespace {

constexpr int MaxModules = 4;
constexpr uint32_t MinRate = 8000, MaxRate = 48000;

// A slot owns its player and its memory. A copy shares both, so only one of the copies may go to
// releaseModule.
struct Module {
    bool used = false;
    openmpt_module* player = nullptr;
    FarPtr memory;  // the module's bytes in conventional memory
};

// The set-up screen, loadSettings and callers of settings() change this directly; the audio output
// takes it up only at the next initialise.
SoundSettings current;
// freeMemory accepts only blocks listed here. A module's memory is not listed and goes back
// through releaseModule.
std::vector<FarPtr> blocks;  // memory the kit handed out
// Slot 0 stays unused, which lets loadModule use 0 for "no free slot".
Module modules[MaxModules + 1];  // handles count from 1
bool isInitialised = false;
OutputFormat format;

// Read by the mixer, which may run on the audio thread.
openmpt_module* playing = nullptr;
// From 0 to 64, with 64 as full volume. Atomic because setMasterVolume writes it without the audio
// lock.
std::atomic<int> masterVolume{64};
std::vector<float> renderBuffer;
std::atomic<uint64_t> framesMixed{0};

std::vector<KitCall> calls;

// Called on entry to an operation, so calls that then fail are in the log too.
void logCall(const char* operation, int value = 0) {
    calls.push_back(KitCall{operation, value, clockMicros()});
}

// Low byte first: 44h, ACh gives AC44h, which is 44100.
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool validHandle(ModuleHandle handle) {
    return handle >= 1 && handle <= MaxModules && modules[handle].used;
}

void hostMix(uint8_t* bytes, int frames) { mix(bytes, frames); }

// The mixer must have let go of the player before this call. Segment 0 means that no memory was
// taken: the arena hands out nothing below linear address 600h, so no real block has it.
void releaseModule(Module& m) {
    if (m.player) openmpt_module_destroy(m.player);
    if (m.memory.segment) dosFree(m.memory);
    m = Module{};
}

} // namespace

// --- settings ---

void setDefaults() {
    logCall("setDefaults");
    current = SoundSettings{};
}

int fileExists(std::string_view name, int* exists) {
    logCall("fileExists");
    *exists = dosExists(name) ? 1 : 0;
    return KitOk;
}

int loadSettings(std::string_view name) {
    logCall("loadSettings");
    FileHandle handle;
    if (dosOpen(name, OpenMode::Read, &handle) != DosOk) return KitFileOpen;
    uint8_t bytes[SettingsBytes];
    uint32_t done = 0;
    DosError error = dosRead(handle, bytes, SettingsBytes, &done);
    dosClose(handle);
    // A short or failed read leaves current as it was, since its fields are written only below.
    if (error != DosOk || done != SettingsBytes) return KitFileRead;
    // This order is the file's layout, two bytes a field, and has to match the one in
    // saveSettings.
    int16_t* fields[] = {&current.device, &current.cardType, &current.port, &current.irq,
                         &current.dma, &current.mixingRate, &current.outputMode};
    for (int i = 0; i < 7; ++i) *fields[i] = int16_t(le16(bytes + 2 * i));
    return KitOk;
}

int setupScreen(int* confirmed) {
    logCall("setupScreen");
    *confirmed = runSetupScreen(&current) ? 1 : 0;
    return KitOk;
}

int saveSettings(std::string_view name) {
    logCall("saveSettings");
    const int16_t fields[] = {current.device, current.cardType, current.port, current.irq,
                              current.dma, current.mixingRate, current.outputMode};
    uint8_t bytes[SettingsBytes];
    // Low byte first, as le16 reads it back; -1 becomes FFh, FFh.
    for (int i = 0; i < 7; ++i) {
        bytes[2 * i] = uint8_t(uint16_t(fields[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(fields[i]) >> 8);
    }
    FileHandle handle;
    if (dosCreate(name, &handle) != DosOk) return KitFileOpen;
    uint32_t done = 0;
    DosError error = dosWrite(handle, bytes, SettingsBytes, &done);
    // Closed before the write's result is looked at, so a failed write does not leave the file
    // open. If both fail, the close is what gets reported.
    if (dosClose(handle) != DosOk) return KitFileClose;
    if (error != DosOk || done != SettingsBytes) return KitFileWrite;
    return KitOk;
}

SoundSettings& settings() { return current; }

int16_t deviceNumber() { return current.device; }

const char* deviceName(int device) {
    switch (device) {
    case 0: return "Gravis UltraSound";
    case 1: return "Pro Audio Spectrum";
    case 2: return "Windows Sound System";
    case 3: return "Sound Blaster";
    case 4: return "No sound";
    default: return "Autodetect";
    }
}

// --- memory and files ---

int allocateMemory(uint32_t bytes, FarPtr* block) {
    logCall("allocateMemory", int(bytes));
    if (!dosAllocate(bytes, block)) return KitOutOfMemory;
    blocks.push_back(*block);
    return KitOk;
}

int freeMemory(FarPtr block) {
    logCall("freeMemory");
    auto it = std::find_if(blocks.begin(), blocks.end(), [&](FarPtr b) {
        return b.segment == block.segment && b.offset == block.offset;
    });
    // A second free of the same block ends here, because the first one took it off the list.
    if (it == blocks.end()) return KitInvalidBlock;
    blocks.erase(it);
    dosFree(block);
    return KitOk;
}

int openFile(std::string_view name, FileHandle* handle) {
    logCall("openFile");
    return dosOpen(name, OpenMode::Read, handle) == DosOk ? KitOk : KitFileOpen;
}

int readFile(FileHandle handle, FarPtr buffer, uint32_t length) {
    logCall("readFile", int(length));
    // Checks the whole range and not just its first byte, so a buffer that runs over the arena's
    // end is refused before anything is read.
    uint8_t* at = hostPointer(buffer, length);
    if (!at) return KitInvalidBlock;
    uint32_t done = 0;
    // Fewer bytes than asked for count as a failure, though they are in the buffer by then.
    if (dosRead(handle, at, length, &done) != DosOk || done != length) return KitFileRead;
    return KitOk;
}

int closeFile(FileHandle handle) {
    logCall("closeFile");
    return dosClose(handle) == DosOk ? KitOk : KitFileClose;
}

// --- identification ---

int identifyHeader(Player player, FarPtr header, int* recognised) {
    logCall(player == Player::S3m ? "identifyS3m" : "identifyMod");
    // The full 1084 bytes must lie in the arena, even for the S3M test, which looks no further
    // than byte 47.
    const uint8_t* h = hostPointer(header, HeaderBytes);
    if (!h) return KitInvalidBlock;
    *recognised = (player == Player::S3m ? s3mHeader(h) : modHeader(h)) ? 1 : 0;
    return KitOk;
}

// --- playback ---

int initialise() {
    logCall("initialise", current.device);
    // A second call starts the output afresh; loaded modules keep their slots and handles.
    if (isInitialised) close();
    const int device = current.device;
    if (device < -1 || device >= DeviceCount) return KitCardFailed;
    format = OutputFormat{};
    // The silent device opens no output but still counts as initialised, so modules can be loaded
    // and played without sound.
    if (device != SilentDevice) {
        // The cast turns a stored -21436 back into 44100; the clamp then makes a rate of 0 into
        // 8000.
        uint32_t rate = uint16_t(current.mixingRate);
        rate = std::clamp(rate, MinRate, MaxRate);
        const int mode = current.outputMode;
        // A mode that names no width or no channel count gets the best one.
        format.rate = int(rate);
        format.channels = (mode & ModeStereo) || !(mode & ModeMono) ? 2 : 1;
        format.bits = (mode & Mode16Bit) || !(mode & Mode8Bit) ? 16 : 8;
        // The mixer reads format, so it is filled in before the output opens and cleared again
        // when that fails.
        if (!host::audioOpen(format.rate, format.channels, format.bits, hostMix)) {
            format = OutputFormat{};
            return KitCardFailed;
        }
    }
    isInitialised = true;
    return KitOk;
}

// The player only chooses the name in the log; openModule finds the format from the bytes.
int loadModule(std::string_view name, Player player, const void*, ModuleHandle* handle) {
    logCall(player == Player::S3m ? "loadModuleS3m" : "loadModuleMod");
    if (!isInitialised) return KitNotInitialised;
    ModuleHandle free = 0;
    // Takes the lowest unused slot: with 1 and 3 in use the next handle is 2.
    for (ModuleHandle h = 1; h <= MaxModules && !free; ++h)
        if (!modules[h].used) free = h;
    if (!free) return KitOutOfMemory;
    FileHandle file;
    if (dosOpen(name, OpenMode::Read, &file) != DosOk) return KitFileOpen;
    uint32_t size = 0, start = 0;
    // The first seek yields the file's size, the second goes back to the start for the read.
    if (dosSeek(file, 0, SeekFrom::End, &size) != DosOk ||
        dosSeek(file, 0, SeekFrom::Start, &start) != DosOk) {
        dosClose(file);
        return KitFileRead;
    }
    // Filled outside the table and copied in at the end, so a failure on the way leaves the slot
    // unused.
    Module m;
    // The size is tested first: an empty file allocates nothing and is reported as an invalid
    // module, not as lack of memory.
    if (size == 0 || !dosAllocate(size, &m.memory)) {
        dosClose(file);
        return size == 0 ? KitInvalidModule : KitOutOfMemory;
    }
    uint8_t* bytes = hostPointer(m.memory, size);
    uint32_t done = 0;
    DosError error = dosRead(file, bytes, size, &done);
    dosClose(file);
    if (error != DosOk || done != size) {
        releaseModule(m);
        return KitFileRead;
    }
    m.player = openModule(bytes, size);
    if (!m.player) {
        releaseModule(m);
        return KitInvalidModule;
    }
    // Background music: a module plays on from its start when it ends.
    openmpt_module_set_repeat_count(m.player, -1);
    m.used = true;
    // Hands the player and the memory to the slot. Module has no destructor, so nothing is freed
    // when m goes out of scope.
    modules[free] = m;
    *handle = free;
    return KitOk;
}

int playModule(ModuleHandle handle, int) {
    logCall("playModule", handle);
    if (!isInitialised) return KitNotInitialised;
    if (!validHandle(handle)) return KitInvalidHandle;
    // Under the lock the mixer cannot run between the change of module and the return to full
    // volume. The position is not touched: a module that was stopped goes on from where it was.
    host::audioLock();
    playing = modules[handle].player;
    masterVolume = 64;
    host::audioUnlock();
    return KitOk;
}

int setMasterVolume(Player, uint8_t volume) {
    logCall("setMasterVolume", volume);
    if (!isInitialised) return KitNotInitialised;
    // A volume of 200 counts as 64.
    masterVolume = std::min<int>(volume, 64);
    return KitOk;
}

int stopModule(ModuleHandle handle) {
    logCall("stopModule", handle);
    if (!validHandle(handle)) return KitInvalidHandle;
    host::audioLock();
    // Another module that is playing goes on undisturbed.
    if (playing == modules[handle].player) playing = nullptr;
    host::audioUnlock();
    return KitOk;
}

int freeModule(ModuleHandle handle) {
    logCall("freeModule", handle);
    if (!validHandle(handle)) return KitInvalidHandle;
    // The mixer has to lose the player before releaseModule destroys it, or it would render from
    // freed memory.
    host::audioLock();
    if (playing == modules[handle].player) playing = nullptr;
    host::audioUnlock();
    releaseModule(modules[handle]);
    return KitOk;
}

int close() {
    logCall("close");
    if (!isInitialised) return KitOk;
    // The output closes first because playing and format are then cleared without the lock.
    // Modules stay loaded, and their handles can be played after the next initialise.
    host::audioClose();
    playing = nullptr;
    isInitialised = false;
    format = OutputFormat{};
    return KitOk;
}

// --- errors ---

std::string errorMessage(int code) {
    switch (code) {
    // These two are the reader's own words (code page 852).
    case KitOutOfMemory:
        return "Nincs el\x82g konvencion\xa0lis mem\xa2ria.\r\n             "
               "Pr\xa2\x62\xa0ld meg EMS-sel, vagy NOSOUND param\x82terrel!";
    case KitCardFailed:
        return "A hangk\xa0rty\xa0t nem siker\x81lt fel\x82leszteni. "
               "Pr\xa2\x62\xa0ld \xa3jra be\xa0ll\xa1tani a SETUP param\x82terrel.";
    case KitInvalidBlock: return "Invalid memory block";
    case KitFileOpen: return "Unable to open file";
    case KitFileRead: return "Unable to read file";
    case KitFileWrite: return "Unable to write file";
    case KitFileClose: return "Unable to close file";
    case KitInvalidModule: return "Invalid module file";
    case KitNotInitialised: return "Sound kit not initialised";
    case KitInvalidHandle: return "Invalid module handle";
    default: return "Undefined error";
    }
}

// Does not return, since endProgram throws. The screen goes back to text mode before the message
// is written, and the exit status carries the code on top of ErrorStatus.
void errorReport(int code) {
    logCall("errorReport", code);
    close();
    if (videoMode() != VideoMode::Text3) biosSetMode(3);
    consoleWriteLine(std::string(ErrorPrefix) + errorMessage(code), CodePage::Cp852);
    endProgram(ErrorStatus + code);
}

// --- mixer ---

void mix(uint8_t* bytes, int frames) {
    const int channels = format.channels, bits = format.bits;
    if (channels == 0 || frames <= 0) return;
    framesMixed += uint64_t(frames);
    const size_t samples = size_t(frames) * size_t(channels);
    // Grows to the largest request and is not shrunk, so later calls of that size allocate
    // nothing.
    if (renderBuffer.size() < samples) renderBuffer.resize(samples);
    float* pcm = renderBuffer.data();
    // Counts frames, as libopenmpt returns them, and not samples; hence the factor channels in the
    // fill below.
    size_t done = 0;
    if (playing) {
        done = channels == 2
                   ? openmpt_module_read_interleaved_float_stereo(playing, format.rate, size_t(frames), pcm)
                   : openmpt_module_read_float_mono(playing, format.rate, size_t(frames), pcm);
    }
    // With 100 of 128 stereo frames rendered, samples 200 to 255 become silence; with nothing
    // playing, the whole buffer does.
    std::fill(pcm + done * size_t(channels), pcm + samples, 0.0f);
    // The volume before the clip: a loud module turned down is not distorted.
    const float scale = 32767.0f * float(masterVolume.load()) / 64.0f;
    for (size_t i = 0; i < samples; ++i) {
        // At volume 32 a sample of 1.5 becomes 24575 and keeps its shape; clipped first, it would
        // end at half of full scale.
        const int value = int(std::lrint(std::clamp(pcm[i] * scale, -32768.0f, 32767.0f)));
        if (bits == 8) {
            // Moves the middle to 128: -32768 gives 0, 0 gives 128 and 32767 gives 255.
            bytes[i] = uint8_t((value >> 8) + 128);
        } else {
            bytes[2 * i] = uint8_t(value);
            bytes[2 * i + 1] = uint8_t(uint16_t(value) >> 8);
        }
    }
}

OutputFormat outputFormat() { return format; }
bool initialised() { return isInitialised; }
uint64_t mixedFrames() { return framesMixed; }

const std::vector<KitCall>& callLog() { return calls; }

void resetKit() {
    close();
    // The arena is about to be reset: its blocks go with it.
    for (ModuleHandle h = 1; h <= MaxModules; ++h) {
        if (modules[h].player) openmpt_module_destroy(modules[h].player);
        modules[h] = Module{};
    }
    blocks.clear();
    current = SoundSettings{};
    masterVolume = 64;
    framesMixed = 0;
    // Cleared after close, which writes an entry of its own.
    calls.clear();
}

} // namespace pc::soundkit
