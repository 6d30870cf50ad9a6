// The browser host: the PC in a web page. The screen is drawn into a canvas,
// keys and the mouse come from the page's events, and every wait hands the
// browser its turn (the program's blocking loops run under ASYNCIFY).
#include "pc/host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/buttons.h"
#include "host/keymap.h"
#include "host/render.h"
#include "pc/console.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/video.h"

// The page side of the waits and of the screen: src/host/browser/host.js.
EM_ASYNC_JS(void, jsWaitForEvent, (int milliseconds), {
    await Module.kt11Host.waitForEvent(milliseconds);
});
EM_ASYNC_JS(void, jsYield, (), { await Module.kt11Host.yieldNow(); });
EM_ASYNC_JS(void, jsSleep, (int milliseconds), { await Module.kt11Host.sleep(milliseconds); });
EM_JS(void, jsWakeUp, (), { Module.kt11Host.wakeUp(); });
EM_JS(void, jsRelease, (), { Module.kt11Host.release(); });
EM_JS(void, jsPresent, (const uint8_t* rgba, int width, int height), {
    Module.kt11Host.present(rgba, width, height);
});
EM_JS(void, jsClosed, (), { Module.kt11Host.closed(); });
// Page coordinates to the driver's: the canvas always stands for 640x480.
EM_JS(int, jsScreenX, (double clientX), { return Module.kt11Host.screenX(clientX); });
EM_JS(int, jsScreenY, (double clientY), { return Module.kt11Host.screenY(clientY); });

namespace host {

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr double PresentIntervalMs = 16.0;  // at most one present a display frame
constexpr double YieldIntervalMs = 8.0;     // a busy program still lets the page breathe

bool isOpen = false;
bool leaving = false;     // the page is going away: nothing may wait any more
bool closeRequested = false;
bool eventArrived = false;  // since the wait under way began
double lastYieldMs = 0;
uint32_t lastGeneration = 0;
pc::VideoMode lastMode = pc::VideoMode::Text3;
std::vector<uint8_t> lastFrame;
bool forcePresent = true;
Picture picture;
std::vector<uint8_t> rgba;

// Events, as the page's callbacks queue them; the program takes them in at
// its polls, as from a window system's queue.
std::deque<pc::BiosKey> pendingKeys;
bool pointerMoved = false;
int pointerX = 0, pointerY = 0;
uint16_t buttons = 0;

bool takeEvents() {
    bool delivered = false;
    while (!pendingKeys.empty()) {
        pc::pushKey(pendingKeys.front());
        pendingKeys.pop_front();
        delivered = true;
    }
    if (pointerMoved) {
        pc::hostMouseMoved(pointerX, pointerY);
        pointerMoved = false;
        delivered = true;
    }
    return feedButtons() || delivered;
}

bool screenChanged() {
    if (forcePresent || pc::videoGeneration() != lastGeneration || pc::videoMode() != lastMode)
        return true;
    if (pc::videoMode() == pc::VideoMode::Text3) return false;
    size_t bytes = pc::videoMode() == pc::VideoMode::Vesa101 ? 640u * 480u : 320u * 200u;
    return lastFrame.size() != bytes || std::memcmp(lastFrame.data(), pc::videoMemory(), bytes) != 0;
}

void present() {
    renderScreen(&picture);
    rgba.resize(picture.pixels.size() * 4);
    uint8_t* out = rgba.data();
    for (uint32_t p : picture.pixels) {
        out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 255;
        out += 4;
    }
    jsPresent(rgba.data(), picture.width, picture.height);
}

// Presents a changed screen, looking at most once a display frame and only
// when the program ran since the last look. Returns the milliseconds until
// the next look is due (0: none owed).
bool mayHaveChanged = true;
double lastCheckMs = -1e9;

double presentIfDue() {
    if (!mayHaveChanged && !forcePresent) return 0;
    const double now = emscripten_get_now();
    if (now - lastCheckMs < PresentIntervalMs) return PresentIntervalMs - (now - lastCheckMs);
    lastCheckMs = now;
    mayHaveChanged = false;
    if (!screenChanged()) return 0;
    lastGeneration = pc::videoGeneration();
    lastMode = pc::videoMode();
    forcePresent = false;
    if (lastMode != pc::VideoMode::Text3) {
        size_t bytes = lastMode == pc::VideoMode::Vesa101 ? 640u * 480u : 320u * 200u;
        lastFrame.assign(pc::videoMemory(), pc::videoMemory() + bytes);
    }
    present();
    return 0;
}

// A message-channel round trip: the browser paints and runs its events, and
// the program goes on within microseconds (a zero timeout would be clamped).
void yieldIfDue() {
    double now = emscripten_get_now();
    if (leaving || now - lastYieldMs < YieldIntervalMs) return;
    jsYield();
    lastYieldMs = emscripten_get_now();
}

// As a closed window: the program unwinds to its shutdown from this poll.
void serveCloseRequest() {
    if (!closeRequested) return;
    closeRequested = false;
    pc::shutdownRequested(0);
}

// --- page events ---

void queueKey(pc::BiosKey key) {
    // The BIOS buffer holds 15 keys; a page that floods it loses the rest there.
    if (pendingKeys.size() < 64) pendingKeys.push_back(key);
    eventArrived = true;
    jsWakeUp();
}

bool keyOfEvent(const EmscriptenKeyboardEvent& e, pc::BiosKey* key) {
    std::string code = e.code, name = e.key;
    // AltGr reports Ctrl+Alt on some systems: that is a national character, not Alt.
    bool alt = e.altKey && !e.ctrlKey;
    bool ctrl = e.ctrlKey && !e.altKey;
    if (alt) {
        if (code.size() == 6 && code.rfind("Digit", 0) == 0)
            return namedKey("Alt-" + code.substr(5), key);
        if (code.size() == 4 && code.rfind("Key", 0) == 0)
            return namedKey("Alt-" + code.substr(3), key);
    }
    if (ctrl && code.size() == 4 && code.rfind("Key", 0) == 0) {
        char letter = char(code[3] - 'A' + 'a');
        *key = pc::BiosKey{uint8_t(letter - 'a' + 1), scanOfAscii(char32_t(letter))};
        return true;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 10) return namedKey(name, key);
        return false;
    }
    static const std::pair<const char*, const char*> Named[] = {
        {"Enter", "Enter"},    {"Escape", "Esc"},     {"Backspace", "Backspace"},
        {"ArrowUp", "Up"},     {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},
        {"ArrowRight", "Right"}, {"PageUp", "PgUp"},  {"PageDown", "PgDn"},
        {"Home", "Home"},      {"End", "End"},        {"Insert", "Insert"},
        {"Delete", "Delete"},
    };
    if (name == "Tab") {
        if (e.shiftKey) return *key = pc::BiosKey{0, 0x0F}, true;
        return namedKey("Tab", key);
    }
    for (auto [dom, bios] : Named)
        if (name == dom) return namedKey(bios, key);
    if (e.ctrlKey || e.altKey || e.metaKey) return false;
    // One typed character (the key's own text).
    size_t pos = 0;
    char32_t c = nextUtf8(name, &pos);
    if (pos != name.size()) return false;
    return characterKey(c, key);
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    std::string name = e->key;
    // The page keeps F11 (full screen), F12 and the browser's own Ctrl keys.
    if (name == "F11" || name == "F12") return EM_FALSE;
    if (e->ctrlKey && !e->altKey && (std::string(e->code) == "KeyR" || e->shiftKey)) return EM_FALSE;
    pc::BiosKey key;
    if (!keyOfEvent(*e, &key)) {
        // Dead keys and input methods: their text arrives as typed text.
        return EM_FALSE;
    }
    queueKey(key);
    return EM_TRUE;
}

void pointerAt(const EmscriptenMouseEvent& e) {
    int x = jsScreenX(double(e.clientX)), y = jsScreenY(double(e.clientY));
    pointerX = x < 0 ? 0 : x >= ScreenWidth ? ScreenWidth - 1 : x;
    pointerY = y < 0 ? 0 : y >= ScreenHeight ? ScreenHeight - 1 : y;
    pointerMoved = true;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    pointerAt(*e);
    eventArrived = true;
    jsWakeUp();
    return EM_TRUE;
}

EM_BOOL onMouseButton(int type, const EmscriptenMouseEvent* e, void*) {
    uint16_t bit = e->button == 0 ? 1 : e->button == 2 ? 2 : 0;
    if (!bit) return EM_FALSE;
    bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // A release outside the canvas still ends the press.
    if (down == ((buttons & bit) != 0)) return EM_FALSE;
    buttons = down ? uint16_t(buttons | bit) : uint16_t(buttons & ~bit);
    pointerAt(*e);
    queueButtons(buttons);
    eventArrived = true;
    jsWakeUp();
    return EM_FALSE;  // the page keeps focus handling
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (e->deltaY == 0) return EM_FALSE;
    // The wheel pages, as in the window host.
    queueKey(pc::BiosKey{0, uint8_t(e->deltaY < 0 ? 0x49 : 0x51)});
    return EM_TRUE;
}

// Waits until `until` on the PC's clock (NoDeadline: no limit) or an event.
// A change that came too soon after the last look is presented on the way,
// without going back to the program (which would count as a change again).
void waitUntil(uint64_t until) {
    eventArrived = false;
    for (;;) {
        double wait = -1;
        if (until != pc::NoDeadline) {
            const uint64_t now = pc::clockMicros();
            if (until <= now) break;
            wait = double(until - now) / 1000.0;
        }
        const double owed = presentIfDue();
        if (owed > 0 && (wait < 0 || owed < wait)) wait = owed;
        if (wait >= 0 && wait < 1) {
            jsYield();
        } else {
            jsWaitForEvent(wait < 0 ? -1 : int(std::ceil(wait)));
        }
        if (eventArrived || leaving || closeRequested || wait != owed) break;
    }
    lastYieldMs = emscripten_get_now();
}

// An idle poll, as the window host takes it: a short streak of polls goes on
// at once (the program may be about to read a clock again), an animation
// keeps its pace, a loop that leaves something waiting (a key while it waits
// for a button's release, a release held behind its press) polls on a
// millisecond apart; otherwise the page stands still until an event, or
// until something the program can see may change.
constexpr int StreakPolls = 16;
constexpr double StreakGapMs = 0.3;
int idleStreak = 0;
uint32_t idleGeneration = 0;
bool drewBefore = false;
double lastReturnMs = 0;

void waitIdle() {
    if (leaving) return;
    const double now = emscripten_get_now();
    const bool drew = pc::videoGeneration() != idleGeneration;
    idleGeneration = pc::videoGeneration();
    if (drew || now - lastReturnMs > StreakGapMs) idleStreak = 0;
    ++idleStreak;
    const bool animation = drew && drewBefore;
    drewBefore = drew;
    const uint64_t soon = pc::clockMicros() + 1000;
    if (animation) {
        waitUntil(std::min(pc::idleDeadline(), soon));
    } else if (idleStreak < StreakPolls) {
        presentIfDue();
        yieldIfDue();
    } else if (!pc::keyboardIdle() || !pc::mouseStateSeen() || buttonsWaiting()) {
        waitUntil(soon);
    } else {
        waitUntil(pc::idleDeadline());
        idleStreak = 0;
    }
    lastReturnMs = emscripten_get_now();
}

} // namespace

bool configFromEnvironment(Config* config, std::string*) {
    // The page's choices arrive as the program's switches; the machine is the
    // default one, with C:\ in the page's stored files.
    config->kind = Kind::Window;
    config->driveC = "/C";
    config->audio = "host";
    config->signals = false;
    return true;
}

bool open(const Config&, std::string*) {
    close();
    leaving = false;
    closeRequested = false;
    forcePresent = true;
    lastCheckMs = -1e9;
    buttons = 0;
    resetButtons();
    pendingKeys.clear();
    // Emscripten starts with a umask of 0777: files the PC creates would have
    // no permission at all, and could not be read back.
    umask(022);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_FALSE, onMouseMove);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, onMouseButton);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onMouseButton);
    emscripten_set_wheel_callback("#screen", nullptr, EM_FALSE, onWheel);
    isOpen = true;
    present();
    return true;
}

void close() {
    if (!isOpen) return;
    audioClose();
    // The last screen (the exit message) stays on the page.
    forcePresent = true;
    present();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_wheel_callback("#screen", nullptr, EM_FALSE, nullptr);
    isOpen = false;
    jsClosed();
}

Kind kind() { return Kind::Window; }

// The page itself keeps the last screen and the run's text when the run ends.
void holdFinalScreen() {}

bool displayAvailable() { return true; }

void inputPoll(bool idle) {
    mayHaveChanged = true;
    serveCloseRequest();
    bool delivered = takeEvents();
    if (!idle || delivered) {
        presentIfDue();
        yieldIfDue();
        return;
    }
    waitIdle();
}

void pump() {
    mayHaveChanged = true;
    serveCloseRequest();
    takeEvents();
    presentIfDue();
    yieldIfDue();
}

// A delay or a retrace wait, until the PC's clock reads `micros`; a wake
// (a close request) ends it early.
void sleepUntil(uint64_t micros) {
    mayHaveChanged = true;
    if (leaving || pc::virtualClockInUse()) return;
    const uint64_t now = pc::clockMicros();
    if (micros <= now) return;
    const double owed = presentIfDue();
    double wait = double(micros - now) / 1000.0;
    if (owed > 0 && owed < wait) wait = owed;
    // Timeouts below a millisecond would be clamped to several: yield instead.
    if (wait < 1) {
        jsYield();
    } else {
        jsSleep(int(wait));
    }
    lastYieldMs = emscripten_get_now();
}

void wake() {
    jsRelease();
}

void sleepMicros(uint32_t micros) {
    if (leaving) return;
    // Timeouts below a millisecond would be clamped to several: yield instead.
    if (micros < 1000) {
        jsYield();
    } else {
        presentIfDue();
        jsSleep(int(micros / 1000));
    }
    lastYieldMs = emscripten_get_now();
}

} // namespace host

// --- called by the page ---
extern "C" {

// Typed text from the page's input field (dead keys, input methods, pastes),
// as UTF-8: every character the program's code page has becomes a key.
EMSCRIPTEN_KEEPALIVE void browserTypedText(const char* text) {
    std::string_view s = text;
    for (size_t pos = 0; pos < s.size();) {
        pc::BiosKey key;
        if (host::characterKey(host::nextUtf8(s, &pos), &key)) host::queueKey(key);
    }
}

// Keys the program has not read yet (tests wait for 0 before they go on).
EMSCRIPTEN_KEEPALIVE int browserKeysWaiting() {
    return int(host::pendingKeys.size()) + (pc::keyboardIdle() ? 0 : 1);
}

// The program's code page, for the page's UTF-8 copy of an exported article.
EMSCRIPTEN_KEEPALIVE int browserUnicodeOf(int byte) {
    return int(pc::unicodeOf(uint8_t(byte), pc::CodePage::Program));
}

// The page was resized or shown again: draw the screen anew.
EMSCRIPTEN_KEEPALIVE void browserRedraw() {
    host::forcePresent = true;
    host::lastCheckMs = -1e9;
    host::eventArrived = true;
    jsWakeUp();
}

// The reader asked to close (a button on the page): served at the next poll,
// like a closed window.
EMSCRIPTEN_KEEPALIVE void browserRequestClose() {
    host::closeRequested = true;
    jsWakeUp();
}

// The page is being left: the program's normal shutdown must run before the
// page's last event is over, since no later turn may come. The pending wait
// is released at once, and the program resumes within this event's
// microtasks; from here on no wait gives the browser a turn, and time is the
// virtual clock's, so the music's fade costs nothing. Returns true when the
// program was running.
EMSCRIPTEN_KEEPALIVE int browserLeave() {
    if (!host::isOpen || host::leaving) return 0;
    host::leaving = true;
    host::closeRequested = true;
    pc::useVirtualClock(true, 0);
    jsRelease();
    return 1;
}

} // extern "C"
