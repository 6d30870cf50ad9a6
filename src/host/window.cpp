#include "host/window.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/buttons.h"
#include "host/keymap.h"
#include "host/scale.h"
#include "host/script.h"
#include "host/shotfolder.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace host {

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 480;

bool sdlStarted = false;
bool hasDisplay = false;
bool closeClicked = false;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int textureWidth = 0, textureHeight = 0;
ScaleSetting scaleSetting;
ScaleLayout layout;
SDL_Texture* prescaled = nullptr;  // the sharp mode's whole-multiple picture
int prescaledWidth = 0, prescaledHeight = 0;
bool textureFresh = true;  // nothing of the picture in it yet
uint32_t lastGeneration = 0;
pc::VideoMode lastMode = pc::VideoMode::Text3;
bool forcePresent = true;

// The screen is looked at (and presented when it changed) at most once a
// frame of the display, and only when the program ran since the last look.
uint64_t frameMicros = 16667;
uint64_t lastCheckAt = 0;  // real microseconds
uint64_t busySince = 0;    // when the program last went on after standing still
bool mayHaveChanged = true;

// A wait loop polls over and over with nothing new and nothing drawn; a
// poll that only checks (a flush of the type-ahead buffer) is followed by
// work. The host sleeps until the next event only after a streak of such
// polls, each soon after the one before.
constexpr int StreakPolls = 16;
constexpr uint64_t StreakGapMicros = 300;
int idleStreak = 0;
bool drewBefore = false;      // the idle poll before this one followed drawing
uint32_t idleGeneration = 0;
uint64_t lastReturnAt = 0;    // real microseconds, when a poll gave the program back control
// Even a streak may be a program that checks rather than waits: it is given
// control back now and then.
constexpr uint64_t LongestSleepMicros = 250000;

// An event of our own that ends a wait (wake), posted from any thread.
std::atomic<Uint32> wakeEvent{0};
bool woken = false;
bool delivered = false;  // a key or a mouse change reached the PC

// KT11_TRACE=1: key arrivals and presents on stderr, for the key-to-present figure.
bool tracing = false;

uint64_t realMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}
uint16_t buttons = 0;
SDL_AudioDeviceID audioDevice = 0;
bool audioStarted = false;
AudioFill audioFill = nullptr;
int audioFrameBytes = 0;

// The screen's place in the window, for the picture of the current mode.
void applyScale() {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
    int sourceW = textureWidth ? textureWidth : ScreenWidth;
    int sourceH = textureHeight ? textureHeight : ScreenHeight;
    layout = layoutFor(w, h, sourceW, sourceH, scaleSetting);
}

bool ensurePrescaled(int width, int height) {
    if (prescaled && prescaledWidth == width && prescaledHeight == height) return true;
    if (prescaled) SDL_DestroyTexture(prescaled);
    prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    prescaledWidth = width, prescaledHeight = height;
    if (!prescaled) return false;
    SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
    return true;
}

// Whole-number and fractional: one nearest-neighbour copy. Sharp: nearest
// to a whole multiple of the picture, then linear to the final size, so
// edges stay crisp at any size.
void drawScaled() {
    SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
    if (layout.sharp &&
        ensurePrescaled(textureWidth * layout.prescaleX, textureHeight * layout.prescaleY) &&
        SDL_SetRenderTarget(renderer, prescaled) == 0) {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, prescaled, nullptr, &dest);
        return;
    }
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
}

void toggleFullScreen() {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    applyScale();
    forcePresent = true;
}

bool ensureTexture(int width, int height) {
    if (texture && textureWidth == width && textureHeight == height) return true;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    textureWidth = width, textureHeight = height;
    textureFresh = true;
    applyScale();
    return texture != nullptr;
}

// The text cursor. While the program runs it is shown steadily; once the
// run has ended on the text screen it blinks as a VGA's does, on and off
// every 16 frames of 70 Hz.
constexpr uint64_t CursorBlinkMs = 229;
bool cursorBlinks = false;
bool shownCursorPhase = false;
bool cursorPhase() { return !cursorBlinks || (SDL_GetTicks64() / CursorBlinkMs) % 2 == 0; }

// Puts rows first..last of the screen into the window (all of it when
// whole), scaled to the logical screen, and presents.
void drawFrame(bool whole, int first, int last) {
    const uint64_t start = realMicros();
    const pc::VideoMode mode = pc::videoMode();
    if (mode == pc::VideoMode::Text3) {
        Picture picture;
        renderScreen(&picture);
        shownCursorPhase = cursorPhase();
        if (shownCursorPhase) drawTextCursor(&picture);
        if (!ensureTexture(picture.width, picture.height)) return;
        SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
        whole = true;
    } else {
        const bool vesa = mode == pc::VideoMode::Vesa101;
        const int width = vesa ? 640 : 320, height = vesa ? 480 : 200;
        if (!ensureTexture(width, height)) return;
        if (textureFresh) whole = true;
        if (whole) first = 0, last = height - 1;
        SDL_Rect rows{0, first, width, last - first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) return;
        renderRows(static_cast<uint32_t*>(pixels), pitch / 4, first, last);
        SDL_UnlockTexture(texture);
        // Rows map onto whole output rows only in mode 101h at a whole scale.
        if (!vesa || layout.sharp || layout.dest.h % height != 0 || layout.dest.w % width != 0) whole = true;
    }
    textureFresh = false;
    if (whole) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // Every mode fills the 4:3 screen: 13h and text are stretched.
        drawScaled();
        first = 0, last = textureHeight - 1;
    } else {
        // The software renderer draws into the window's own surface, which
        // keeps the rest of the picture.
        const int scale = layout.dest.h / textureHeight;
        SDL_Rect rows{0, first, textureWidth, last - first + 1};
        SDL_Rect dest{layout.dest.x, layout.dest.y + first * scale, layout.dest.w, (last - first + 1) * scale};
        SDL_RenderCopy(renderer, texture, &rows, &dest);
    }
    SDL_RenderPresent(renderer);
    if (tracing) {
        const uint64_t end = realMicros();
        std::fprintf(stderr, "kt11 trace: present rows %d-%d took %llu us at %llu\n", first, last,
                     (unsigned long long)(end - start), (unsigned long long)end);
    }
}

// Looks at the screen and presents what changed.
void checkAndPresent() {
    lastCheckAt = realMicros();
    mayHaveChanged = false;
    const pc::ChangedRows rows = pc::takeChangedRows();
    const pc::VideoMode mode = pc::videoMode();
    bool whole = forcePresent || mode != lastMode || rows.palette;
    // The text screen says through the generation that a cell changed.
    if (mode == pc::VideoMode::Text3 && pc::videoGeneration() != lastGeneration) whole = true;
    if (mode == pc::VideoMode::Text3 && cursorPhase() != shownCursorPhase) whole = true;
    lastGeneration = pc::videoGeneration();
    lastMode = mode;
    if (!whole && rows.last < rows.first) return;
    forcePresent = false;
    drawFrame(whole, rows.first, rows.last);
}

// At a poll or a pump: looks at the screen when a frame has passed since
// the last look. While the program is busy (drawing, answering a key) a
// look waits until it has been busy for a frame, so that an answer shorter
// than a frame is presented once, finished, when the program stands still.
// Returns when the next look is due (real microseconds), or NoDeadline when
// nothing can have changed since the last one.
uint64_t presentIfDue(bool standingStill) {
    if (!renderer || (!mayHaveChanged && !forcePresent)) return pc::NoDeadline;
    const uint64_t now = realMicros();
    const uint64_t due = std::max(lastCheckAt, standingStill ? 0 : busySince) + frameMicros;
    if (now < due) return due;
    checkAndPresent();
    return pc::NoDeadline;
}

// A real-clock moment as a moment on the PC's clock.
uint64_t pcMomentOf(uint64_t real) {
    if (real == pc::NoDeadline) return pc::NoDeadline;
    const uint64_t now = realMicros();
    return pc::clockMicros() + (real > now ? real - now : 0);
}

// Into the user's pictures folder, never into the issue's.
void saveScreenshot() {
    std::string folder = picturesFolder();
    std::string name = screenshotPath(folder, std::time(nullptr));
    std::string error = folder.empty() ? "no home folder" : "cannot make " + folder;
    if (name.empty() || !writeScreenPng(name, &error))
        std::fprintf(stderr, "kt11: screenshot failed: %s\n", error.c_str());
    else
        std::fprintf(stderr, "kt11: screenshot saved as %s\n", name.c_str());
}

bool keyOfEvent(const SDL_KeyboardEvent& e, pc::BiosKey* key) {
    SDL_Scancode sc = e.keysym.scancode;
    SDL_Keycode sym = e.keysym.sym;
    // Left Alt is Alt; right Alt stays AltGr for national layouts.
    bool alt = (e.keysym.mod & KMOD_LALT) != 0;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    bool shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    if (alt) {
        if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
            return namedKey("Alt-" + std::string(1, char('1' + (sc - SDL_SCANCODE_1))), key);
        if (sc == SDL_SCANCODE_0) return namedKey("Alt-0", key);
        if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
            return namedKey("Alt-" + std::string(1, char('A' + (sc - SDL_SCANCODE_A))), key);
    }
    if (ctrl && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        char letter = char('a' + (sc - SDL_SCANCODE_A));
        *key = pc::BiosKey{uint8_t(letter - 'a' + 1), scanOfAscii(char32_t(letter))};
        return true;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return namedKey("F" + std::to_string(1 + (sym - SDLK_F1)), key);
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return namedKey("Enter", key);
    case SDLK_ESCAPE: return namedKey("Esc", key);
    case SDLK_BACKSPACE: return namedKey("Backspace", key);
    case SDLK_TAB:
        if (shift) return *key = pc::BiosKey{0, 0x0F}, true;
        return namedKey("Tab", key);
    case SDLK_UP: return namedKey("Up", key);
    case SDLK_DOWN: return namedKey("Down", key);
    case SDLK_LEFT: return namedKey("Left", key);
    case SDLK_RIGHT: return namedKey("Right", key);
    case SDLK_PAGEUP: return namedKey("PgUp", key);
    case SDLK_PAGEDOWN: return namedKey("PgDn", key);
    case SDLK_HOME: return namedKey("Home", key);
    case SDLK_END: return namedKey("End", key);
    case SDLK_INSERT: return namedKey("Insert", key);
    case SDLK_DELETE: return namedKey("Delete", key);
    default: return false;
    }
}

// Window coordinates to the screen's, clamped in the bars around it.
void mouseAt(int x, int y) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (renderer && SDL_GetRendererOutputSize(renderer, &ow, &oh) == 0 && ww > 0 && wh > 0)
        x = int(int64_t(x) * ow / ww), y = int(int64_t(y) * oh / wh);
    int sx = 0, sy = 0;
    outputToScreen(layout, x, y, &sx, &sy);
    pc::hostMouseMoved(sx, sy);
}

// The key left of "1" is the grave accent (the bookmark page) whatever the
// layout: on a Hungarian keyboard it is "0", which Shift still types there.
bool graveKey(const SDL_KeyboardEvent& e) {
    if (e.keysym.scancode != SDL_SCANCODE_GRAVE || (e.keysym.mod & (KMOD_RALT | KMOD_CTRL))) return false;
    SDL_Keycode own = SDL_GetKeyFromScancode(SDL_SCANCODE_GRAVE);
    const bool digit = own >= '0' && own <= '9';
    if (e.keysym.mod & KMOD_LALT) {
        // Alt with the 0 printed there sets bookmark 0, as Alt with any digit does.
        pc::BiosKey key;
        if (!digit || !namedKey("Alt-" + std::string(1, char(own)), &key)) return false;
        pc::pushKey(key);
        return true;
    }
    bool shift = (e.keysym.mod & KMOD_SHIFT) != 0;
    if (shift && !digit) return false;  // the layout's own shifted character
    pc::BiosKey key;
    if (!characterKey(shift ? char32_t(own) : U'`', &key)) return false;
    key.scanCode = 0x29;
    pc::pushKey(key);
    // The text this key types arrives as text input right behind it.
    SDL_Event text;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1 &&
        text.text.timestamp - e.timestamp < 50)
        SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return true;
}

void traceKey(const pc::BiosKey& key) {
    if (tracing)
        std::fprintf(stderr, "kt11 trace: key %02X %02X at %llu\n", key.character, key.scanCode,
                     (unsigned long long)realMicros());
}

void handleEvent(const SDL_Event& e) {
    if (e.type == wakeEvent) {
        woken = true;
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        closeClicked = woken = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeClicked = woken = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) applyScale();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            forcePresent = true;
        break;
    case SDL_KEYDOWN: {
        if (e.key.keysym.sym == SDLK_F11 ||
            ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
             (e.key.keysym.mod & KMOD_ALT))) {
            toggleFullScreen();
            break;
        }
        if (e.key.keysym.sym == SDLK_F12) {
            saveScreenshot();
            break;
        }
        if (graveKey(e.key)) {
            delivered = true;
            break;
        }
        pc::BiosKey key;
        if (keyOfEvent(e.key, &key)) {
            traceKey(key);
            pc::pushKey(key);
            delivered = true;
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // Alt combinations come from key-downs; their text is a duplicate.
        if (SDL_GetModState() & (KMOD_LALT | KMOD_CTRL)) break;
        std::string_view text = e.text.text;
        for (size_t pos = 0; pos < text.size();) {
            pc::BiosKey key;
            if (characterKey(nextUtf8(text, &pos), &key)) {
                traceKey(key);
                pc::pushKey(key);
                delivered = true;
            }
        }
        break;
    }
    case SDL_MOUSEMOTION:
        mouseAt(e.motion.x, e.motion.y);
        delivered = true;
        break;
    case SDL_MOUSEWHEEL: {
        // The wheel pages as a reader expects: up PgUp, down PgDn.
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (steps == 0) break;
        pc::pushKey(pc::BiosKey{0, uint8_t(steps > 0 ? 0x49 : 0x51)});
        delivered = true;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uint16_t bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!bit) break;
        buttons = e.type == SDL_MOUSEBUTTONDOWN ? uint16_t(buttons | bit) : uint16_t(buttons & ~bit);
        mouseAt(e.button.x, e.button.y);
        queueButtons(buttons);
        break;
    }
    default:
        break;
    }
}

// Returns true when a key or a mouse change reached the PC. The display's
// queue is read at most every 4 ms (a quarter of a frame): a loop that
// polls without pause, or waits for every retrace, would otherwise spend
// its time in reading it. A sleep until the next event reads it at once.
uint64_t lastPumpAt = 0;
constexpr uint64_t PumpIntervalMicros = 4000;

bool takeEvents() {
    if (!hasDisplay) return false;
    const uint64_t now = realMicros();
    if (now - lastPumpAt >= PumpIntervalMicros) {
        lastPumpAt = now;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleEvent(e);
    }
    const bool reached = feedButtons() || delivered;
    delivered = false;
    return reached;
}

void sleepMicrosPrecisely(uint64_t micros) {
    timespec t{time_t(micros / 1000000), long(micros % 1000000) * 1000};
    nanosleep(&t, nullptr);
}

constexpr uint64_t ExactSleepMicros = 20000;

// Sleeps until an event comes (true; it is handled) or the PC's clock
// reaches `until` (false).
bool waitForEvent(uint64_t until) {
    for (;;) {
        const uint64_t now = pc::clockMicros();
        if (until != pc::NoDeadline && now >= until) return false;
        const uint64_t left = until == pc::NoDeadline ? pc::NoDeadline : until - now;
        if (!hasDisplay) {
            // Nothing can come: the deadline alone ends the sleep.
            if (left == pc::NoDeadline) return false;
            sleepMicrosPrecisely(left);
            continue;
        }
        // SDL counts whole milliseconds, and a retrace lasts one: a short
        // sleep to a deadline is slept exactly, and events wait for its end.
        if (left < ExactSleepMicros) {
            sleepMicrosPrecisely(left);
            continue;
        }
        SDL_Event e;
        const int got = left == pc::NoDeadline ? SDL_WaitEvent(&e)
                                               : SDL_WaitEventTimeout(&e, int(std::min<uint64_t>(left / 1000, 3600000)));
        if (got) {
            handleEvent(e);
            return true;
        }
    }
}


} // namespace

bool windowOpen(const Config&, std::string* error) {
    const char* scaleText = std::getenv("KT11_SCALE");
    if (!parseScaleSetting(scaleText ? scaleText : "", &scaleSetting, error)) return false;
    closeClicked = false;
    cursorBlinks = false;
    hasDisplay = false;
    forcePresent = true;
    buttons = 0;
    resetButtons();
    // Without a display SDL falls back to an offscreen driver; ask only for real ones.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        sdlStarted = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        hasDisplay = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    }
    if (hasDisplay) {
        SDL_Rect usable{0, 0, ScreenWidth, ScreenHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        int width = ScreenWidth, height = ScreenHeight;
        initialWindowSize(usable.w, usable.h, scaleSetting, &width, &height);
        window = SDL_CreateWindow("KORVENTA 11", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_RESIZABLE);
        // The software renderer: presenting through llvmpipe under Xvfb costs far more.
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!renderer) {
            if (window) SDL_DestroyWindow(window);
            window = nullptr;
            hasDisplay = false;
        }
    }
    if (!hasDisplay) {
        std::fprintf(stderr, "kt11: no display found; to run without a window set KT11_HOST=headless\n");
        return true;
    }
    SDL_SetWindowMinimumSize(window, ScreenWidth, ScreenHeight);
    applyScale();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    // Presents no faster than the display shows them.
    SDL_DisplayMode displayMode;
    frameMicros = 16667;
    if (SDL_GetWindowDisplayMode(window, &displayMode) == 0 && displayMode.refresh_rate >= 30)
        frameMicros = uint64_t(1000000 / displayMode.refresh_rate);
    if (wakeEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != Uint32(-1)) wakeEvent = type;
    }
    const char* trace = std::getenv("KT11_TRACE");
    tracing = trace && std::strcmp(trace, "1") == 0;
    mayHaveChanged = true;
    lastCheckAt = 0;
    windowPresentNow();
    return true;
}

void windowClose() {
    wakeEvent = 0;
    if (prescaled) SDL_DestroyTexture(prescaled);
    prescaled = nullptr;
    prescaledWidth = prescaledHeight = 0;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr, renderer = nullptr, window = nullptr;
    textureWidth = textureHeight = 0;
    windowAudioClose();
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlStarted = false;
    hasDisplay = false;
}

bool windowHasDisplay() { return hasDisplay; }

bool windowCloseRequested() {
    bool requested = closeClicked;
    closeClicked = false;
    return requested;
}

namespace {

// An idle poll on the real clock after a streak: the program stands still
// until an event, or until a clock it read may answer otherwise. What it
// drew is presented first (at once, or when a frame has passed since the
// last present).
void standStill() {
    const uint64_t deadline =
        std::min({pc::idleDeadline(), heldTapDeadline(), pc::clockMicros() + LongestSleepMicros});
    for (;;) {
        const uint64_t lookAt = pcMomentOf(presentIfDue(true));
        if (waitForEvent(std::min(deadline, lookAt)) || pc::clockMicros() >= deadline) break;
    }
    busySince = realMicros();
}

// Sleeps until the PC's clock reaches until or an event comes, presenting
// when a look is due.
void sleepSome(uint64_t until, bool standingStill) {
    for (;;) {
        const uint64_t lookAt = pcMomentOf(presentIfDue(standingStill));
        if (waitForEvent(std::min(until, lookAt)) || pc::clockMicros() >= until) return;
    }
}

void idlePoll() {
    const uint64_t now = realMicros();
    const bool drew = pc::videoGeneration() != idleGeneration;
    idleGeneration = pc::videoGeneration();
    if (drew || now - lastReturnAt > StreakGapMicros) idleStreak = 0;
    ++idleStreak;
    const bool sustainedDrawing = drew && drewBefore;
    drewBefore = drew;
    if (sustainedDrawing) {
        // An animation (the intro's particles): it polls on at the pace it had.
        sleepSome(std::min(pc::idleDeadline(), pc::clockMicros() + 1000), false);
    } else if (idleStreak < StreakPolls) {
        presentIfDue(false);
    } else if (!pc::keyboardIdle() || !pc::mouseStateSeen()) {
        // Something waits that this loop does not look at (a key while it
        // waits for a button's release): it polls on at the pace it had.
        sleepSome(pc::clockMicros() + 1000, true);
    } else {
        standStill();
        idleStreak = 0;
    }
}

} // namespace

void windowInputPoll(bool idle) {
    mayHaveChanged = true;
    bool reached = takeEvents();
    // Without a script nothing is stepped: its settle rule looks at the whole screen.
    if (!reached && scriptCommandsLeft() > 0 && stepScript(idle && pc::keyboardIdle()) == ScriptStep::Delivered)
        reached = true;
    if (!idle || reached) {
        idleStreak = 0;
        presentIfDue(false);
    } else if (pc::virtualClockInUse()) {
        presentIfDue(false);
        pc::advanceVirtualClock(1000);
    } else if (scriptCommandsLeft() > 0) {
        // A script steps at polls, on its own timing.
        presentIfDue(false);
        SDL_Delay(1);
    } else {
        idlePoll();
    }
    lastReturnAt = realMicros();
}

void windowPump() {
    mayHaveChanged = true;
    takeEvents();
    presentIfDue(false);
}

// A delay or a retrace wait: the program stands still meanwhile.
void windowSleepUntil(uint64_t micros) {
    woken = false;
    for (;;) {
        // A sleep shorter than a frame (a retrace wait) is not cut for a
        // look that is not due yet: the next one makes it.
        uint64_t lookAt = pcMomentOf(presentIfDue(true));
        if (micros - std::min(micros, pc::clockMicros()) < frameMicros) lookAt = pc::NoDeadline;
        waitForEvent(std::min(micros, lookAt));
        takeEvents();
        if (woken || pc::clockMicros() >= micros) break;
    }
    busySince = realMicros();
}

void windowWake() {
    const Uint32 type = wakeEvent;
    if (type == 0) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

bool windowHoldStep() {
    if (!hasDisplay) return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 40)) {
        do {
            switch (e.type) {
            case SDL_QUIT:
            case SDL_MOUSEBUTTONDOWN:
                return false;
            case SDL_KEYDOWN:
                if (!e.key.repeat) return false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    forcePresent = true;
                break;
            default:
                break;
            }
        } while (SDL_PollEvent(&e));
    }
    cursorBlinks = true;
    checkAndPresent();
    return true;
}

void windowPresentNow() {
    if (!renderer) return;
    forcePresent = true;
    checkAndPresent();
}

bool windowReadPixels(Picture* picture) {
    if (!renderer) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return false;
    picture->width = w, picture->height = h;
    picture->pixels.assign(size_t(w) * size_t(h), 0);
    // The whole output, bars included.
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels.data(), w * 4) == 0;
}

namespace {
void SDLCALL audioCallback(void*, Uint8* stream, int length) {
    if (audioFill && audioFrameBytes > 0) audioFill(stream, length / audioFrameBytes);
}
} // namespace

namespace {
// The sound library below SDL prints its own lines when no device opens (no
// sound card, no sound server); the host says it in one line of its own.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved >= 0) ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    }
};
} // namespace

bool windowAudioOpen(int rate, int channels, int bits, AudioFill fill) {
    windowAudioClose();
    QuietStderr quiet;
    if (!audioStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        audioStarted = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(channels);
    // About a tenth of a second a block (4096 frames at 44.1 kHz): the
    // audio thread wakes ten times a second, and a volume change is heard
    // within that.
    want.samples = 256;
    while (want.samples < 8192 && want.samples * 2 <= rate / 10) want.samples = Uint16(want.samples * 2);

    want.callback = audioCallback;
    audioFill = fill;
    audioFrameBytes = channels * bits / 8;
    // SDL converts to what the device takes; the kit keeps its own format.
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice == 0) {
        audioFill = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

void windowAudioClose() {
    if (audioDevice) SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    audioFill = nullptr;
}

void windowAudioLock() {
    if (audioDevice) SDL_LockAudioDevice(audioDevice);
}

void windowAudioUnlock() {
    if (audioDevice) SDL_UnlockAudioDevice(audioDevice);
}


} // namespace host
