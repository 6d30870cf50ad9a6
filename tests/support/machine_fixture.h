// A fresh PC for each test: the headless host on the virtual clock, run in a
// temporary folder that is the current directory, with its own C:\ folder.
//
// Input is queued in the input-script language and taken at the program's
// polls, as the headless host takes a script. When the queued input is used
// up, the next poll ends the run with status 70 (like kt11 does), so a test
// of a waiting loop never hangs: run it with runToEnd and look at the status.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace machine_test {

// Runs body; the status it ended with through pc::endProgram, or nullopt
// when it returned normally.
std::optional<int> runToEnd(const std::function<void()>& body);

// Makes a fresh machine; for tests that do not use the fixture.
void freshMachine();

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& workDir() const { return work_; }
    const std::filesystem::path& driveC() const { return driveC_; }

    // Lines of the input-script language ("key PgDn", "move 10 20", "wait 500", ...).
    void script(std::string_view lines);
    // A key name ("Enter", "F2", "Alt-3") or one character ("k", "ő").
    void key(std::string_view nameOrCharacter);
    void typeText(std::string_view utf8);
    void moveMouse(int x, int y);
    void click(bool left, int x, int y);
    void letTimePass(uint32_t milliseconds);
    // false: when the queued input is used up, polls just let time pass.
    void endWhenInputUsedUp(bool end);

    // Every line the console mirrored since SetUp.
    const std::string& consoleOutput() const { return console_; }

    // Writes a file into the current directory (or any path relative to it).
    void writeFile(const std::filesystem::path& path, std::string_view bytes);
    std::string readFile(const std::filesystem::path& path) const;

private:
    std::filesystem::path previous_, work_, driveC_;
    std::string console_;
};

} // namespace machine_test
