// Small issues for tests, built with the builder library.
//
// installIssue writes KT#11.DAT into the current directory (the machine
// fixture's temporary folder) and fills kt::ArchiveDirectory; openIssue then
// does what start-up does with it: opens it, takes the two buffers and, when
// asked, makes the copy into extended memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include <gtest/gtest.h>

#include "ktbuild/ktbuild.h"
#include "support/machine_fixture.h"

namespace fixture {

// An article in the program's bytes: a title line, then `lines` numbered
// lines ("<tag> line N ..."), each ended by CR LF.
std::vector<uint8_t> articleBytes(const std::string& title, int lines, const std::string& tag = "sor");

// `count` bytes of a pattern that differs at every position of a window and
// between windows, so misplaced reads show.
std::vector<uint8_t> patternBytes(uint32_t count, uint8_t seed);

// A small issue in directory order: MENUKEP.PCX (pattern, 5000 bytes),
// FOMENU.TXT, a long article 11-10-26.TXT (more than two windows),
// BOOKMARK.TXT, IMPRESUM.TXT, and SEARCH.TXT (106 bytes) last.
std::vector<ktb::IssueFile> smallIssue();

// The whole directory order of the demo issue, each file a few bytes:
// the fixed names stand at their places (FOMENU.TXT at 369, SEARCH.TXT last).
std::vector<ktb::IssueFile> manifestIssue();

// Writes KT#11.DAT into the current directory and installs the directory.
ktb::BuiltIssue installIssue(const std::vector<ktb::IssueFile>& files);

// As start-up: LowMemoryMode, data file open for reading and writing, the
// two 30000-byte buffers; with xms, copyArchiveToXms (needs a driver with room).
void openIssue(bool withXms);

// Bytes of a file in the host's current directory (empty when missing).
std::vector<uint8_t> readHostFile(const std::string& name);

// Plain bytes of one file of a built issue.
std::vector<uint8_t> plainBytes(const ktb::BuiltIssue& issue, const std::string& name);

// The machine fixture, with the spine's program-wide state (modes, XMS
// handle, history, targets, music flags) back at its start values.
class IssueMachineTest : public machine_test::MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs fn; the exit status when it ends the program, -1 when it returns.
int runUntilEnd(const std::function<void()>& fn);

} // namespace fixture
