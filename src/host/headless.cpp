#include "host/headless.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host.h"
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

// --- WAV output: what the sound device would play, one frame per tick of
// the clock in use. Gaps while the kit is closed are silence, so the file's
// time line is the clock's from the first open on.
namespace {

std::FILE* wavFile = nullptr;
std::string wavPath;
int wavRate = 0, wavChannels = 0, wavBits = 0;
uint64_t wavStartMicros = 0;
uint64_t wavFrames = 0;          // written since the file was opened
uint64_t wavFramesAtHeader = 0;  // when the header's sizes were last written
AudioFill wavFill = nullptr;
std::vector<uint8_t> wavChunk;

void putLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

void writeWavHeader() {
    if (!wavFile) return;
    const uint32_t blockAlign = uint32_t(wavChannels * wavBits / 8);
    const uint64_t data64 = wavFrames * blockAlign;
    const uint32_t data = data64 > 0xFFFFFFD0u ? 0xFFFFFFD0u : uint32_t(data64);
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    putLe(h + 4, 36 + data, 4);
    putLe(h + 16, 16, 4);
    putLe(h + 20, 1, 2);  // PCM
    putLe(h + 22, uint32_t(wavChannels), 2);
    putLe(h + 24, uint32_t(wavRate), 4);
    putLe(h + 28, uint32_t(wavRate) * blockAlign, 4);
    putLe(h + 32, blockAlign, 2);
    putLe(h + 34, uint32_t(wavBits), 2);
    std::memcpy(h + 36, "data", 4);
    putLe(h + 40, data, 4);
    long at = std::ftell(wavFile);
    std::fseek(wavFile, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, wavFile);
    std::fseek(wavFile, at < 44 ? 44 : at, SEEK_SET);
    std::fflush(wavFile);
    wavFramesAtHeader = wavFrames;
}

} // namespace

bool wavOpen(const std::string& path, int rate, int channels, int bits, AudioFill fill) {
    if (wavFile && (path != wavPath || rate != wavRate || channels != wavChannels || bits != wavBits))
        wavFinish();
    if (!wavFile) {
        wavFile = std::fopen(path.c_str(), "wb");
        if (!wavFile) return false;
        wavPath = path;
        wavRate = rate, wavChannels = channels, wavBits = bits;
        wavStartMicros = pc::clockMicros();
        wavFrames = 0;
        writeWavHeader();
    }
    wavStep();  // the gap up to now is silence
    wavFill = fill;
    return true;
}

void wavStop() {
    wavStep();
    wavFill = nullptr;
    writeWavHeader();
}

void wavStep() {
    if (!wavFile) return;
    // While interrupts are off the mixer waits; it catches up afterwards.
    if (!pc::interruptsEnabled()) return;
    const uint64_t due = (pc::clockMicros() - wavStartMicros) * uint64_t(wavRate) / 1000000u;
    const int frameBytes = wavChannels * wavBits / 8;
    while (wavFrames < due) {
        const int frames = int(due - wavFrames < 4096 ? due - wavFrames : 4096);
        wavChunk.assign(size_t(frames) * size_t(frameBytes), wavBits == 8 ? 0x80 : 0);
        if (wavFill) wavFill(wavChunk.data(), frames);
        std::fwrite(wavChunk.data(), 1, wavChunk.size(), wavFile);
        wavFrames += uint64_t(frames);
    }
    if (wavFrames - wavFramesAtHeader >= uint64_t(wavRate)) writeWavHeader();
}

void wavFinish() {
    if (!wavFile) return;
    wavStep();
    writeWavHeader();
    std::fclose(wavFile);
    wavFile = nullptr;
    wavFill = nullptr;
    wavPath.clear();
}

} // namespace host
