// The browser host's sound: Web Audio pulls blocks from the sound kit's fill.
// The page's script node runs on the page's own thread, between the
// program's waits, so the fill never races the program.
#include <cstdint>
#include <emscripten.h>
#include <string>
#include <vector>

#include "pc/host.h"

EM_JS(int, jsAudioOpen, (int rate, int channels), {
    return Module.kt11Host.audioOpen(rate, channels) ? 1 : 0;
});
EM_JS(void, jsAudioClose, (), { Module.kt11Host.audioClose(); });

namespace host {

namespace {

AudioFill audioFill = nullptr;
int audioChannels = 0, audioBits = 0;
int locks = 0;
std::vector<uint8_t> bytes;
std::vector<float> planar;  // left block, then right block

} // namespace

bool audioOpen(int rate, int channels, int bits, AudioFill fill) {
    audioClose();
    if (!jsAudioOpen(rate, channels)) return true;  // no Web Audio: silent, as a mute card
    audioFill = fill;
    audioChannels = channels;
    audioBits = bits;
    return true;
}

void audioClose() {
    if (!audioFill) return;
    jsAudioClose();
    audioFill = nullptr;
    locks = 0;
}

// While interrupts are off the mixer must not run: the page gets silence.
void audioLock() { ++locks; }
void audioUnlock() {
    if (locks > 0) --locks;
}

void setAudioSetting(const std::string&) { audioClose(); }

} // namespace host

// The page's script node asks for a block: returns the two planar float
// channels (frames each), or null for silence.
extern "C" EMSCRIPTEN_KEEPALIVE float* browserAudioRender(int frames) {
    using namespace host;
    if (!audioFill || locks > 0 || frames <= 0) return nullptr;
    const int frameBytes = audioChannels * audioBits / 8;
    bytes.assign(size_t(frames) * size_t(frameBytes), audioBits == 8 ? 0x80 : 0);
    audioFill(bytes.data(), frames);
    planar.resize(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        float left, right;
        if (audioBits == 8) {
            left = float(int(bytes[size_t(i * frameBytes)]) - 128) / 128.0f;
            right = audioChannels == 2 ? float(int(bytes[size_t(i * frameBytes + 1)]) - 128) / 128.0f : left;
        } else {
            const uint8_t* at = &bytes[size_t(i * frameBytes)];
            left = float(int16_t(uint16_t(at[0] | at[1] << 8))) / 32768.0f;
            right = audioChannels == 2 ? float(int16_t(uint16_t(at[2] | at[3] << 8))) / 32768.0f : left;
        }
        planar[size_t(i)] = left;
        planar[size_t(frames + i)] = right;
    }
    return planar.data();
}
