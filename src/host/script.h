// Input scripts: one command a line, carried out at the program's input polls.
//
// A command is carried out when the program next polls its input; the next
// one waits until the program has taken the previous one in (the key read
// out of the buffer, the new mouse state seen by a status call) and has
// settled: it goes on polling with nothing new waiting and the screen
// unchanged for 20 ms (or for 100 ms while the screen keeps moving).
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

// Commands not yet carried out (a click counts until its release is seen).
size_t scriptCommandsLeft();

} // namespace host
