// Input scripts: one command a line, carried out at the program's input polls.
//
// A command is carried out when the program next polls its input; the next
// one waits until the program has taken the previous one in (the key read
// out of the buffer, the new mouse state seen by a status call) and waits
// for input again (see script.cpp). "signal NAME" and "close" stand for
// what comes from outside: they go as soon as the command before was taken
// in (or its wait has passed), also during a pause of the program.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Appends the commands of text; false with "origin:line: message" in *error
// (nothing is appended then).
bool appendScript(std::string_view text, std::string_view origin, std::string* error);
bool loadScript(const std::string& path, std::string* error);
void clearScript();

enum class ScriptStep {
    Delivered,  // a new key or mouse state is waiting for the program
    Busy,       // the previous command is not taken in yet, or a wait runs
    UsedUp,     // every command was carried out and taken in
};
// At an input poll; idle: nothing new was waiting.
ScriptStep stepScript(bool idle);

// During a pause (a delay, a status-port wait): a wait may end and a signal
// or close request go.
void stepScriptAtPump();

// Provided by the host: a request from outside, served at the next poll or pump.
void askToClose();
void deliverSignal(int number);

// Commands not yet carried out (a click counts until its release is seen).
size_t scriptCommandsLeft();

} // namespace host
