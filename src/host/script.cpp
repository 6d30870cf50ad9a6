#include "host/script.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/keymap.h"
#include "host/render.h"
#include "pc/console.h"
#include "pc/video.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/timer.h"

namespace host {

namespace {

struct Command {
    enum Kind { Key, Move, Buttons, Click, Wait, Shot, TextShot, Signal, Close } kind;
    pc::BiosKey key{};
    int x = -1, y = -1;
    uint16_t buttons = 0;  // Buttons: the new state; Click: the button
    uint64_t micros = 0;
    int signal = 0;
    std::string path;
    std::string origin;  // "file:line", for messages
};

std::deque<Command> commands;
constexpr uint64_t ClickHoldMicros = 30000;

enum class Pending { None, Key, Mouse, ClickRelease, Wait } pending = Pending::None;
uint16_t heldButtons = 0;
uint16_t clickButton = 0;
uint64_t waitUntil = 0;
// A command the program never takes in (a click while it does not look at
// the mouse) is given up after this much time, so a run cannot hang on it.
constexpr uint64_t StallMicros = 10000000;
uint64_t pendingSince = 0;
std::string pendingOrigin;
bool stallReported = false;

// An input command goes once the program has answered the one before and
// waits for input again: it looked at the keyboard twice, finding nothing,
// and drew nothing in between (a wait loop's pass). The first look after an
// answer may be a flush of the keyboard, which would drop a key given then.
// A screen that never stands still (the intro, a blinking cursor), or a wait
// that reads only the mouse, counts as waiting after a stretch of idle polls.
// Counting polls, not time, keeps a pause inside the answer from counting.
constexpr int WaitingPolls = 100;
bool answering = false;  // input was taken in; the program has not waited again yet
int idlePollsSince = 0;
uint64_t keyboardPollsSeen = 0;
bool haveKeyboardSignature = false;
uint64_t keyboardSignature = 0;

void startAnswer() {
    idlePollsSince = 0;
    keyboardPollsSeen = pc::idleKeyboardPolls();
    haveKeyboardSignature = false;
}

uint64_t screenSignature() {
    uint64_t h = 1469598103934665603ull ^ uint64_t(pc::videoMode());
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    if (pc::videoMode() == pc::VideoMode::Text3) {
        for (int row = 0; row < pc::ConsoleRows; ++row)
            for (int column = 0; column < pc::ConsoleColumns; ++column) {
                pc::ConsoleCell cell = pc::consoleCell(column, row);
                mix(uint64_t(cell.character) << 8 | cell.attribute);
            }
    } else {
        size_t bytes = pc::videoMode() == pc::VideoMode::Vesa101 ? 640u * 480u : 320u * 200u;
        const uint8_t* memory = pc::videoMemory();
        for (size_t i = 0; i + 8 <= bytes; i += 8) {
            uint64_t v;
            std::memcpy(&v, memory + i, 8);
            mix(v);
        }
    }
    for (int i = 0; i < 256; ++i)
        mix(uint64_t(pc::dacComponent(uint8_t(i), 0)) << 16 | uint64_t(pc::dacComponent(uint8_t(i), 1)) << 8 |
            pc::dacComponent(uint8_t(i), 2));
    return h;
}

// At a poll once the previous command was taken in: is the program
// waiting for input again?
bool waitingAgain(bool idle) {
    const uint64_t keyboardPolls = pc::idleKeyboardPolls();
    const bool keyboardPoll = keyboardPolls != keyboardPollsSeen;
    keyboardPollsSeen = keyboardPolls;
    if (!idle) return false;
    ++idlePollsSince;
    if (keyboardPoll) {
        const uint64_t signature = screenSignature();
        if (haveKeyboardSignature && signature == keyboardSignature) return true;
        haveKeyboardSignature = true;
        keyboardSignature = signature;
    }
    return idlePollsSince >= WaitingPolls;
}

bool inputCommand(const Command& c) {
    return c.kind == Command::Key || c.kind == Command::Move || c.kind == Command::Buttons ||
           c.kind == Command::Click;
}

bool stalled() {
    if (pc::clockMicros() - pendingSince < StallMicros) return false;
    if (stallReported) return true;
    stallReported = true;
    std::fprintf(stderr, "kt11: %s: the program did not take this in for 10 s; going on\n",
                 pendingOrigin.c_str());
    return true;
}

// Splits a line into words; a double-quoted word may hold blanks, \" and \\.
// '#' outside quotes starts a comment.
bool splitWords(const std::string& line, std::vector<std::string>* words, std::vector<bool>* quoted,
                std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) return *error = "unclosed quote", false;
            words->push_back(word);
            quoted->push_back(true);
        } else {
            std::string word;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#')
                word += line[i++];
            words->push_back(word);
            quoted->push_back(false);
        }
    }
    return true;
}

bool number(const std::string& s, long max, long* out) {
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

bool buttonOf(const std::string& s, uint16_t* button) {
    if (s == "left") return *button = 1, true;
    if (s == "right") return *button = 2, true;
    return false;
}

bool parseLine(const std::string& line, const std::string& origin, std::vector<Command>* out,
               std::string* error) {
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!splitWords(line, &w, &q, error)) return false;
    if (w.empty()) return true;
    const std::string& verb = w[0];
    size_t args = w.size() - 1;
    Command c{};
    c.origin = origin;
    if (verb == "key") {
        if (args != 1) return *error = "key takes one key name or one quoted character", false;
        c.kind = Command::Key;
        if (q[1]) {
            size_t pos = 0;
            if (w[1].empty()) return *error = "key \"\" has no character", false;
            char32_t ch = nextUtf8(w[1], &pos);
            if (pos != w[1].size()) return *error = "key \"...\" takes one character; use type", false;
            if (!characterKey(ch, &c.key))
                return *error = "the character in key \"" + w[1] + "\" has no byte in the code page", false;
        } else if (!namedKey(w[1], &c.key)) {
            return *error = "unknown key name '" + w[1] + "'", false;
        }
        out->push_back(c);
    } else if (verb == "type") {
        if (args != 1 || !q[1]) return *error = "type takes one quoted text", false;
        for (size_t pos = 0; pos < w[1].size();) {
            char32_t ch = nextUtf8(w[1], &pos);
            Command k = c;
            k.kind = Command::Key;
            if (!characterKey(ch, &k.key))
                return *error = "a character of the typed text has no byte in the code page", false;
            out->push_back(k);
        }
    } else if (verb == "move") {
        long x, y;
        if (args != 2 || !number(w[1], 65535, &x) || !number(w[2], 65535, &y))
            return *error = "move takes X and Y", false;
        c.kind = Command::Move, c.x = int(x), c.y = int(y);
        out->push_back(c);
    } else if (verb == "press" || verb == "release") {
        uint16_t b;
        if (args != 1 || !buttonOf(w[1], &b)) return *error = verb + " takes left or right", false;
        c.kind = Command::Buttons;
        c.buttons = b | (verb == "press" ? 0x8000 : 0);
        out->push_back(c);
    } else if (verb == "click") {
        uint16_t b;
        long x = -1, y = -1;
        if ((args != 1 && args != 3) || !buttonOf(w[1], &b) ||
            (args == 3 && (!number(w[2], 65535, &x) || !number(w[3], 65535, &y))))
            return *error = "click takes left or right, and optionally X and Y", false;
        // A hand moves before it clicks: the program sees the pointer there
        // (and redraws it) before the press, as with a real mouse.
        if (args == 3) {
            Command m = c;
            m.kind = Command::Move, m.x = int(x), m.y = int(y);
            out->push_back(m);
        }
        c.kind = Command::Click, c.buttons = b;
        out->push_back(c);
    } else if (verb == "wait") {
        long ms;
        if (args != 1 || !number(w[1], 100000000, &ms)) return *error = "wait takes milliseconds", false;
        c.kind = Command::Wait, c.micros = uint64_t(ms) * 1000;
        out->push_back(c);
    } else if (verb == "shot" || verb == "textshot") {
        if (args != 1 || w[1].empty()) return *error = verb + " takes a file name", false;
        c.kind = verb == "shot" ? Command::Shot : Command::TextShot;
        c.path = w[1];
        out->push_back(c);
    } else if (verb == "signal") {
        // A signal from outside (a terminal closed, kill); close: the window's close button.
        if (args != 1) return *error = "signal takes INT, TERM or HUP", false;
        c.kind = Command::Signal;
        c.signal = w[1] == "INT" ? SIGINT : w[1] == "TERM" ? SIGTERM : w[1] == "HUP" ? SIGHUP : 0;
        if (!c.signal) return *error = "signal takes INT, TERM or HUP", false;
        out->push_back(c);
    } else if (verb == "close") {
        if (args != 0) return *error = "close takes nothing", false;
        c.kind = Command::Close;
        out->push_back(c);
    } else {
        return *error = "unknown command '" + verb + "'", false;
    }
    return true;
}

void reportFailure(const Command& c, const std::string& what) {
    std::fprintf(stderr, "kt11: %s: %s\n", c.origin.c_str(), what.c_str());
}

} // namespace

bool appendScript(std::string_view text, std::string_view origin, std::string* error) {
    std::vector<Command> parsed;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string where = std::string(origin) + ":" + std::to_string(number);
        std::string message;
        if (!parseLine(line, where, &parsed, &message)) {
            *error = where + ": " + message;
            return false;
        }
    }
    commands.insert(commands.end(), parsed.begin(), parsed.end());
    return true;
}

bool loadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the input script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return appendScript(text.str(), path, error);
}

void clearScript() {
    commands.clear();
    pending = Pending::None;
    answering = false;
    startAnswer();
    heldButtons = 0;
    clickButton = 0;
}

size_t scriptCommandsLeft() {
    return commands.size() + (pending == Pending::ClickRelease ? 1 : 0);
}

namespace {

// Taken in? Without a mouse driver nobody sees mouse states, so they count as seen.
bool takenIn() {
    const bool mouseSeen = pc::mouseStateSeen() || !pc::mouseInstalled();
    switch (pending) {
    case Pending::Key: return pc::keyboardIdle() || stalled();
    case Pending::Mouse: return mouseSeen || stalled();
    // A wait loop reads the driver several times a pass (position, then
    // buttons): a press released at the first status call that saw it
    // would be missed by the button test, so a click is held a moment.
    case Pending::ClickRelease:
        return (mouseSeen && pc::clockMicros() - pendingSince >= ClickHoldMicros) || stalled();
    case Pending::Wait: return pc::clockMicros() >= waitUntil;
    case Pending::None: return true;
    }
    return true;
}

void begin(const Command& c) {
    pendingSince = pc::clockMicros();
    pendingOrigin = c.origin;
    stallReported = false;
}

// An input command that was taken in: the program answers it now.
void answerBegins() {
    answering = true;
    pending = Pending::None;
    startAnswer();
}

// A wait starts, and a request from outside (a signal, the close button)
// goes, as soon as the command before was taken in: they do not wait for
// the program. True when a request was made.
bool runTimedCommands() {
    while (pending == Pending::None && !commands.empty()) {
        const Command c = commands.front();
        if (c.kind == Command::Wait) {
            commands.pop_front();
            begin(c);
            waitUntil = pc::clockMicros() + c.micros;
            pending = Pending::Wait;
            return false;
        }
        if (c.kind != Command::Signal && c.kind != Command::Close) return false;
        commands.pop_front();
        if (c.kind == Command::Signal)
            deliverSignal(c.signal);
        else
            askToClose();
        return true;
    }
    return false;
}

} // namespace

void stepScriptAtPump() {
    if (pending == Pending::ClickRelease) return;
    if (pending != Pending::None && !takenIn()) return;
    if (pending == Pending::Key || pending == Pending::Mouse) answerBegins();
    pending = Pending::None;
    runTimedCommands();
}

ScriptStep stepScript(bool idle) {
    if (pending != Pending::None && pending != Pending::Wait && !takenIn()) return ScriptStep::Busy;
    if (pending == Pending::ClickRelease) {
        if (!idle) return ScriptStep::Busy;
        pendingSince = pc::clockMicros();
        stallReported = false;
        heldButtons &= uint16_t(~clickButton);
        pc::hostMouseButtons(heldButtons);
        pending = Pending::Mouse;
        return ScriptStep::Delivered;
    }
    if (pending == Pending::Key || pending == Pending::Mouse) answerBegins();
    // The program's waiting is watched while a wait passes too.
    // (Nothing to watch once the script is done and answered.)
    const bool waiting = (commands.empty() && !answering) || waitingAgain(idle);
    if (waiting) answering = false;
    if (pending == Pending::Wait) {
        if (!takenIn()) return ScriptStep::Busy;
        pending = Pending::None;
    }
    // A request is served at the next poll, before the script can end the run.
    if (runTimedCommands() || pending == Pending::Wait || !idle) return ScriptStep::Busy;
    while (!commands.empty()) {
        Command c = commands.front();
        // Input waits until the program waits for it; a shot, until it has
        // answered the input before.
        if (inputCommand(c) ? !waiting : answering) return ScriptStep::Busy;
        commands.pop_front();
        begin(c);
        switch (c.kind) {
        case Command::Key:
            pc::pushKey(c.key);
            pending = Pending::Key;
            return ScriptStep::Delivered;
        case Command::Move:
            pc::hostMouseMoved(c.x, c.y);
            pending = Pending::Mouse;
            return ScriptStep::Delivered;
        case Command::Buttons:
            if (c.buttons & 0x8000)
                heldButtons |= uint16_t(c.buttons & 3);
            else
                heldButtons &= uint16_t(~c.buttons);
            pc::hostMouseButtons(heldButtons);
            pending = Pending::Mouse;
            return ScriptStep::Delivered;
        case Command::Click:
            if (c.x >= 0) pc::hostMouseMoved(c.x, c.y);
            heldButtons |= c.buttons;
            clickButton = c.buttons;
            pc::hostMouseButtons(heldButtons);
            pending = Pending::ClickRelease;
            return ScriptStep::Delivered;
        case Command::Shot: {
            std::string error;
            if (!writeScreenPng(c.path, &error)) reportFailure(c, error);
            break;
        }
        case Command::TextShot: {
            std::string error;
            if (!writeTextScreen(c.path, &error)) reportFailure(c, error);
            break;
        }
        case Command::Wait:
        case Command::Signal:
        case Command::Close:
            commands.push_front(c);
            runTimedCommands();
            return ScriptStep::Busy;
        }
    }
    // Used up only once the program has answered the last input and waits again.
    return answering ? ScriptStep::Busy : ScriptStep::UsedUp;
}

} // namespace host
