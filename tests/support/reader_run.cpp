/*
 * Runs the built reader as a separate process and reads back what it leaves behind. A test makes a
 * work folder, copies the issue into it, calls runReader with a script file, and then examines the
 * text output or screenshots. The folders run and c must exist before copyIssue and runReader use
 * them, and nothing here deletes the work folder afterwards.
 */
#include "support/reader_run.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace reader_run {

fs::path binaryPath() { return fs::path(KT11_BINARY_DIR) / "kt11"; }
fs::path issuePath() { return fs::path(KT11_BINARY_DIR) / "issue"; }

bool readerBuilt() { return fs::exists(binaryPath()) && fs::exists(issuePath() / "KT#11.DAT"); }

fs::path makeWorkFolder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("kt11-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    const fs::path work = pattern;
    fs::create_directories(work / "run");
    fs::create_directories(work / "c");
    return work;
}

// A copy, so the build's data file is never changed.
void copyIssue(const fs::path& work, bool withDataFile) {
    for (const auto& entry : fs::directory_iterator(issuePath())) {
        if (!withDataFile && entry.path().filename() == "KT#11.DAT") continue;
        fs::copy_file(entry.path(), work / "run" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    // A machine whose sound was set up once: Sound Blaster, defaults, 22050 Hz,
    // 16-bit stereo; so the reader starts its music instead of the set-up screen.
    const uint8_t soundCfg[14] = {3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x56, 10, 0};
    std::ofstream(work / "run" / "SOUND.CFG", std::ios::binary).write(reinterpret_cast<const char*>(soundCfg), 14);
}

Result runReader(const fs::path& work, const fs::path& script, const std::string& arguments,
                 const std::vector<std::pair<std::string, std::string>>& env, bool stderrToOut) {
    // The command goes through a shell. Paths and values stand in single quotes and so must not
    // contain one, while the arguments are left bare so that the shell splits them into words. The
    // script path should be absolute, since the reader starts after the cd.
    std::string command = "cd '" + (work / "run").string() +
                          "' && env KT11_HOST=headless KT11_CLOCK=virtual KT11_AUDIO=none KT11_DRIVE_C='" +
                          (work / "c").string() + "' KT11_SCRIPT='" + script.string() + "'";
    // These follow the fixed settings because env lets a later assignment of the same name win.
    for (const auto& [name, value] : env) command += " " + name + "='" + value + "'";
    command += " '" + binaryPath().string() + "' " + arguments + " > '" + (work / "out.txt").string() + "'";
    // 2>&1 has to stand after the redirection of stdout, or stderr would go to the old stdout.
    command += stderrToOut ? " 2>&1" : " 2> '" + (work / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    Result r;
    // std::system returns a wait status rather than an exit code, so the macros must unpack it.
    r.exited = WIFEXITED(raw);
    r.status = r.exited ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<DirectoryRow> readDirectoryTable() {
    std::ifstream in(fs::path(KT11_BINARY_DIR) / "directory.tsv");
    std::vector<DirectoryRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, name, offset, size;
        std::getline(fields, number, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, offset, '\t');
        std::getline(fields, size, '\t');
        // Skips the heading and blank lines, and must come before std::stoull, which throws on
        // text that is not a number.
        if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0]))) continue;
        rows.push_back({name, std::stoull(offset), std::stoull(size)});
    }
    return rows;
}

bool readShot(const fs::path& path, Shot* shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is chosen after the header is read and before PNG_IMAGE_SIZE, which depends on
    // it. At three bytes a pixel, 640 by 480 needs 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    shot->width = int(image.width);
    shot->height = int(image.height);
    shot->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means rows without padding, which the index sum in Shot::at relies on. If
    // decoding fails, the size is already set, so the shot counts only when the result is true.
    const bool ok = png_image_finish_read(&image, nullptr, shot->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace reader_run
