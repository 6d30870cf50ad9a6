// The host the PC runs on: configuration, the choice of host, signals.
#include "pc/host.h"

#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "host/headless.h"
#include "host/script.h"
#include "host/window.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace host {

namespace {

Kind current = Kind::Headless;
bool isOpen = false;
volatile std::sig_atomic_t signalled = 0;

enum class AudioOut : uint8_t { None, Device, Wav };
std::string audioSetting = "host";
AudioOut audioOut = AudioOut::None;
int deviceLocks = 0;
bool silenceReported = false;

// A signal handler may not post events; it writes a byte that a watcher
// thread turns into a wake, so that a wait that sleeps until the next event
// answers the signal at once.
int signalPipe[2] = {-1, -1};
std::thread signalWatcher;
std::atomic<bool> watcherStop{false};

// The first signal counts; later ones are noted by the PC as the same request.
void onSignal(int number) {
    if (!signalled) signalled = number;
    if (signalPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
    }
}

void startSignalWatcher() {
    if (signalWatcher.joinable() || pipe(signalPipe) != 0) return;
    watcherStop = false;
    signalWatcher = std::thread([] {
        char byte;
        while (read(signalPipe[0], &byte, 1) > 0 && !watcherStop) wake();
    });
}

void stopSignalWatcher() {
    if (!signalWatcher.joinable()) return;
    watcherStop = true;
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
    signalWatcher.join();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

// The headless host sleeps on a condition variable that wake() signals.
std::mutex wakeMutex;
std::condition_variable wakeCondition;
bool wakePosted = false;

bool parseNumber(const char* text, unsigned long max, unsigned long* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || text[0] == '-' || v > max) return false;
    *out = v;
    return true;
}

std::string defaultDriveC() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/kt11/C";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/kt11/C";
    return "kt11-C";
}

bool closeAsked = false;
bool scriptInUse = false;
// The run ends because it was asked to (a close or a signal): the window then
// goes with it instead of keeping the last text screen.
bool endAsked = false;

// Close requests are served at the next poll, on the main thread.
void serveShutdownRequest() {
    bool closeClicked = (current == Kind::Window && windowCloseRequested()) || closeAsked;
    closeAsked = false;
    if (!signalled && !closeClicked) return;
    const int status = signalled ? 128 + int(signalled) : 0;
    signalled = 0;
    endAsked = true;
    pc::shutdownRequested(status);
}

} // namespace

void askToClose() { closeAsked = true; }
void deliverSignal(int number) { onSignal(number); }

bool configFromEnvironment(Config* config, std::string* error) {
    auto get = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    if (const char* v = get("KT11_HOST")) {
        std::string s = v;
        if (s == "window") config->kind = Kind::Window;
        else if (s == "headless") config->kind = Kind::Headless;
        else return *error = "KT11_HOST must be window or headless, not '" + s + "'", false;
    }
    if (const char* v = get("KT11_SCRIPT")) config->scriptPath = v;
    if (const char* v = get("KT11_CLOCK")) {
        std::string s = v;
        if (s == "real") config->virtualClock = false;
        else if (s == "virtual") config->virtualClock = true;
        else return *error = "KT11_CLOCK must be real or virtual, not '" + s + "'", false;
    }
    for (auto [name, flag] : {std::pair{"KT11_VESA", &config->vesa}, std::pair{"KT11_MOUSE", &config->mouse}}) {
        if (const char* v = get(name)) {
            std::string s = v;
            if (s != "0" && s != "1") return *error = std::string(name) + " must be 0 or 1", false;
            *flag = s == "1";
        }
    }
    if (const char* v = get("KT11_XMS_KB")) {
        unsigned long kb;
        if (std::string(v) == "none") {
            config->xms = false;
        } else if (parseNumber(v, 65535, &kb)) {
            config->xms = true;
            config->xmsKb = uint16_t(kb);
        } else {
            return *error = "KT11_XMS_KB must be a number of KB up to 65535, or none", false;
        }
    }
    if (const char* v = get("KT11_DOS_FREE")) {
        unsigned long bytes;
        if (!parseNumber(v, 655360, &bytes))
            return *error = "KT11_DOS_FREE must be a number of bytes up to 655360", false;
        config->dosFree = uint32_t(bytes);
    }
    const char* drive = get("KT11_DRIVE_C");
    config->driveC = drive ? drive : defaultDriveC();
    if (const char* v = get("KT11_AUDIO")) {
        std::string s = v;
        if (s != "host" && s != "none" && !(s.rfind("wav:", 0) == 0 && s.size() > 4))
            return *error = "KT11_AUDIO must be host, none or wav:FILE", false;
        config->audio = s;
    }
    return true;
}

// A WAV file that cannot be made is a mistake in the configuration, told
// before the program runs, not a sound card that fails later.
bool wavCanBeCreated(const std::string& path, std::string* error) {
    struct stat info {};
    const bool existed = ::stat(path.c_str(), &info) == 0;
    std::FILE* file = std::fopen(path.c_str(), existed ? "r+b" : "wb");
    if (!file) {
        *error = "KT11_AUDIO: the WAV file " + path + " cannot be created: " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    if (!existed) std::remove(path.c_str());
    return true;
}

bool open(const Config& config, std::string* error) {
    close();
    if (config.audio.rfind("wav:", 0) == 0 && !wavCanBeCreated(config.audio.substr(4), error)) return false;
    current = config.kind;
    scriptInUse = !config.scriptPath.empty();
    audioSetting = config.audio;
    silenceReported = false;
    clearScript();
    setEndWhenScriptUsedUp(true);
    if (!config.scriptPath.empty() && !loadScript(config.scriptPath, error)) return false;
    if (current == Kind::Window && !windowOpen(config, error)) return false;
    signalled = 0;
    closeAsked = false;
    endAsked = false;
    if (config.signals) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int number : {SIGINT, SIGTERM, SIGHUP}) {
            // A signal ignored by whoever started us (nohup) stays ignored.
            struct sigaction old {};
            sigaction(number, nullptr, &old);
            if (old.sa_handler != SIG_IGN) sigaction(number, &action, nullptr);
        }
        // The console mirror going into a pipe whose reader is gone (a pager
        // closed with the terminal) must not kill the run before the shutdown.
        std::signal(SIGPIPE, SIG_IGN);
        startSignalWatcher();
    }
    isOpen = true;
    return true;
}

void close() {
    if (!isOpen) return;
    audioClose();
    wavFinish();
    if (current == Kind::Window) windowClose();
    stopSignalWatcher();
    isOpen = false;
}

Kind kind() { return current; }

void holdFinalScreen() {
    if (current != Kind::Window || scriptInUse || endAsked || !windowHasDisplay()) return;
    if (pc::videoMode() != pc::VideoMode::Text3) return;
    windowPresentNow();
    while (!signalled && windowHoldStep()) {
    }
}

bool displayAvailable() { return current != Kind::Window || windowHasDisplay(); }

void inputPoll(bool idle) {
    serveShutdownRequest();
    if (current == Kind::Window) {
        windowInputPoll(idle);
    } else {
        headlessInputPoll(idle);
    }
    wavStep();
}

void pump() {
    serveShutdownRequest();
    stepScriptAtPump();
    if (current == Kind::Window) windowPump();
    wavStep();
}

void sleepMicros(uint32_t micros) {
    timespec t{time_t(micros / 1000000), long(micros % 1000000) * 1000};
    nanosleep(&t, nullptr);
}

void sleepUntil(uint64_t micros) {
    if (pc::virtualClockInUse()) return;
    if (current == Kind::Window) {
        windowSleepUntil(micros);
        return;
    }
    const uint64_t now = pc::clockMicros();
    if (micros <= now) return;
    std::unique_lock<std::mutex> lock(wakeMutex);
    wakeCondition.wait_for(lock, std::chrono::microseconds(micros - now), [] { return wakePosted; });
    wakePosted = false;
}

void wake() {
    if (current == Kind::Window) windowWake();
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        wakePosted = true;
    }
    wakeCondition.notify_all();
}

bool audioOpen(int rate, int channels, int bits, AudioFill fill) {
    audioClose();
    if (audioSetting.rfind("wav:", 0) == 0) {
        if (!wavOpen(audioSetting.substr(4), rate, channels, bits, fill)) return false;
        audioOut = AudioOut::Wav;
        return true;
    }
    if (audioSetting == "host" && current == Kind::Window) {
        if (windowAudioOpen(rate, channels, bits, fill)) {
            audioOut = AudioOut::Device;
            return true;
        }
        // No sound server: the reader goes on, silent, as if the card were mute.
        if (!silenceReported)
            std::fprintf(stderr, "kt11: no sound device could be opened; the music stays silent\n");
        silenceReported = true;
    }
    audioOut = AudioOut::None;
    return true;
}

void audioClose() {
    // SDL waits for its audio thread on close: never close while holding it.
    while (deviceLocks > 0) audioUnlock();
    if (audioOut == AudioOut::Device) windowAudioClose();
    if (audioOut == AudioOut::Wav) wavStop();
    audioOut = AudioOut::None;
}

void audioLock() {
    if (audioOut != AudioOut::Device) return;
    windowAudioLock();
    ++deviceLocks;
}

void audioUnlock() {
    if (deviceLocks == 0) return;
    --deviceLocks;
    windowAudioUnlock();
}

void setAudioSetting(const std::string& setting) {
    audioClose();
    wavFinish();
    audioSetting = setting;
}

} // namespace host
