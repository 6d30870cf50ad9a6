/*
 * Gives each test a reset machine in its own temporary folder and feeds it input as script lines.
 * SetUp enters the folder and starts capturing the console; TearDown undoes this in an order that
 * leaves nothing pointing at the dying test object or standing in the deleted folder. The input
 * helpers only format text, and script hands it to the host, where it waits until the program
 * polls.
 */
#include "support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/headless.h"
#include "host/keymap.h"
#include "host/script.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace machine_test {

namespace fs = std::filesystem;

std::optional<int> runToEnd(const std::function<void()>& body) {
    try {
        // Only ProgramEnd is caught; other exceptions pass on to the caller.
        body();
    } catch (const pc::ProgramEnd& end) {
        return end.status;
    }
    return std::nullopt;
}

void freshMachine() { pc::resetMachineForTest(); }

void MachineTest::SetUp() {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "kt11-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the string must be writable and holds the
    // real name afterwards.
    if (!mkdtemp(pattern.data())) FAIL() << "no temporary folder";
    work_ = pattern;
    driveC_ = work_ / "drive-c";
    fs::create_directories(driveC_);
    fs::current_path(work_);
    pc::resetMachineForTest();
    pc::setDriveCFolder(driveC_.string());
    console_.clear();
    pc::setConsoleMirrorCapture(&console_);
}

void MachineTest::TearDown() {
    // The capture points at a member of this object, so it has to be dropped before the object
    // goes.
    pc::setConsoleMirrorCapture(nullptr);
    pc::dosResetHandles();
    host::clearScript();
    // Step out of the folder before deleting it.
    fs::current_path(previous_);
    std::error_code ignored;
    // Files made read-only by a test must not stop the clean-up.
    for (auto& entry : fs::recursive_directory_iterator(work_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(work_, ignored);
}

void MachineTest::script(std::string_view lines) {
    std::string error;
    ASSERT_TRUE(host::appendScript(lines, "test", &error)) << error;
}

void MachineTest::key(std::string_view nameOrCharacter) {
    std::string line = "key ";
    size_t end = 0;
    if (!nameOrCharacter.empty()) host::nextUtf8(nameOrCharacter, &end);
    // True when the first UTF-8 character fills the whole string. "ő" is two bytes and one
    // character, so it is sent quoted; "F2" has a second character and is sent bare as a key name.
    bool oneCharacter = !nameOrCharacter.empty() && end == nameOrCharacter.size();
    if (oneCharacter) {
        line += '"';
        for (char c : nameOrCharacter) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    } else {
        line += nameOrCharacter;
    }
    script(line);
}

void MachineTest::typeText(std::string_view utf8) {
    std::string line = "type \"";
    for (char c : utf8) {
        // Quotes and backslashes would otherwise end or alter the quoted string in the script
        // line.
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    script(line + "\"");
}

void MachineTest::moveMouse(int x, int y) {
    script("move " + std::to_string(x) + " " + std::to_string(y));
}

void MachineTest::click(bool left, int x, int y) {
    script(std::string("click ") + (left ? "left " : "right ") + std::to_string(x) + " " +
           std::to_string(y));
}

void MachineTest::letTimePass(uint32_t milliseconds) {
    script("wait " + std::to_string(milliseconds));
}

void MachineTest::endWhenInputUsedUp(bool end) { host::setEndWhenScriptUsedUp(end); }

void MachineTest::writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(work_ / path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string MachineTest::readFile(const fs::path& path) const {
    std::ifstream in(work_ / path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace machine_test
