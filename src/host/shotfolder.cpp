/*
 * Picks a folder from HOME and the user-dirs file, then creates it and finds a free file name in
 * it. Failure is an empty string throughout, and an empty folder gives an empty path, so a caller
 * can chain both steps and test only the last result. Nothing is kept between calls.
 */
#include "host/shotfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace host {

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures", the value
// either absolute or relative to $HOME.
std::string picturesFromUserDirs(const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/" becomes "/home/u/", which picturesFolder trims to the home
        // folder itself and so replaces with /home/u/Pictures.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (value.empty() || value[0] != '/') return "";
        return value;
    }
    return "";
}

} // namespace

std::string picturesFolder() {
    const std::string home = environment("HOME");
    if (home.empty()) return "";
    std::string folder = picturesFromUserDirs(home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A desktop without a pictures folder names the home folder itself.
    if (folder.empty() || folder == home) folder = home + "/Pictures";
    return folder;
}

std::string screenshotPath(const std::string& folder, std::time_t when) {
    namespace fs = std::filesystem;
    if (folder.empty()) return "";
    std::error_code ec;
    // The error code keeps this from throwing; the directory check that follows decides.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return "";
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = folder + "/kt11-" + stamp;
    std::string path = base + ".png";
    // Tries -2 up to -999. The return tests the last candidate again, so when all are taken the
    // result is empty, not an existing file.
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
    return fs::exists(path, ec) ? "" : path;
}

} // namespace host
