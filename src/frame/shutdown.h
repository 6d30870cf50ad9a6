// Every ending of the program: the shutdown, and what any other ending does
// first so that the reader loses nothing.
#pragma once

namespace kt {

// How far the run has come; each ending undoes what was done.
extern bool dataFileAttributesCleared;  // startUp cleared them (restore them)
extern bool dataFileOpen;               // startUp opened it (cut and close it)
extern bool settingsLoaded;             // loadSettings ran (save them at shutdown)
extern bool navigationStarted;          // the reader could change bookmarks and brightness

// Back to the start of a run (program entry, tests).
void resetEndings();

// The normal end, from wherever the run is: the music faded and stopped, the
// data file cut and closed with its attributes back, memory freed, the
// settings saved, the exit message; status 0, or what a close request or a
// signal asked for. Requests that come meanwhile do not cut it short.
[[noreturn]] void shutDown();

// Any other ending (an error, KIMENT, the cancelled sound set-up): the data
// file back as a normal end leaves it, and the settings saved once the
// navigation loop had started. Called while the end unwinds.
void finishEnding();

} // namespace kt
