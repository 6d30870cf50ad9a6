// Where F12 puts a screenshot: the user's pictures folder, a name by the
// time of day.
#pragma once
#include <ctime>
#include <string>

namespace host {

// XDG_PICTURES_DIR of the user-dirs file (as xdg-user-dir reads it), or
// ~/Pictures when that names nothing but the home folder; empty without HOME.
std::string picturesFolder();

// FOLDER/kt11-YYYYMMDD-HHMMSS.png for the local time, with -2, -3 ... when
// that name is taken. The folder is made when missing; empty when it cannot be.
std::string screenshotPath(const std::string& folder, std::time_t when);

} // namespace host
