/*
 * Builds small issues in memory and brings the reader's global state to the point where a test can
 * use them. smallIssue and manifestIssue turn generated text and patterns into file lists,
 * installIssue makes a data file and directory from such a list, and openIssue opens that file, so
 * it has to come after installIssue. The data file's name is used without a folder, so everything
 * happens in the current directory, which the machine fixture makes a temporary one.
 * IssueMachineTest puts the shared kt:: variables back before a test, because they outlive it
 * within one process.
 */
#include "support/fixture_issue.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <stdexcept>

#include "common/state.h"
#include "archive/xms.h"
#include "frame/startup.h"
#include "frame/shutdown.h"
#include "frame/navigation.h"
#include "music/music.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/history.h"

namespace fixture {

std::vector<uint8_t> articleBytes(const std::string& title, int lines, const std::string& tag) {
    std::string text = title + "\r\n";
    for (int i = 1; i <= lines; ++i)
        text += tag + " line " + std::to_string(i) + " of the fixture article\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> patternBytes(uint32_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    // The second term shifts the pattern by 13 every 256 bytes; without it the bytes would repeat
    // with that period. With seed 3, byte 0 is 3 and byte 256 is 1792 + 13 + 3, which is 16 after
    // the cut to eight bits.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13 + seed);
    return bytes;
}

std::vector<ktb::IssueFile> smallIssue() {
    std::vector<ktb::IssueFile> files;
    files.push_back({"MENUKEP.PCX", patternBytes(5000, 3)});
    files.push_back({"FOMENU.TXT", articleBytes("Fomenu", 30, "menu")});
    // 1800 lines come to 70901 bytes with the title, so the text passes the end of a second
    // 30000-byte buffer.
    files.push_back({"11-10-26.TXT", articleBytes("Hosszu", 1800, "story")});
    files.push_back({"BOOKMARK.TXT", articleBytes("Konyvjelzok", 2, "jel")});
    files.push_back({"IMPRESUM.TXT", articleBytes("Impresszum", 5, "imp")});
    std::vector<uint8_t> search = articleBytes("Kereses", 2, "k");
    // The text alone is 75 bytes, so 31 spaces are added to reach the fixed size.
    search.resize(106, ' ');
    files.push_back({"SEARCH.TXT", search});
    return files;
}

std::vector<ktb::IssueFile> manifestIssue() {
    std::ifstream in(std::string(KT11_SOURCE_DIR) + "/issue/MANIFEST");
    if (!in) throw std::runtime_error("issue/MANIFEST is missing");
    std::vector<ktb::IssueFile> files;
    std::string line;
    while (std::getline(in, line)) {
        // The comment goes first, so that blanks standing before the # become trailing ones and
        // are trimmed too. A line with only a comment ends up empty and is skipped below.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(0, 1);
        if (line.empty()) continue;
        files.push_back({line, articleBytes(line, 1)});
    }
    return files;
}

ktb::BuiltIssue installIssue(const std::vector<ktb::IssueFile>& files) {
    ktb::BuiltIssue issue = ktb::assemble(files);
    std::ofstream out(kt::DataFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(issue.dataFile.data()), std::streamsize(issue.dataFile.size()));
    // Closing flushes the last bytes, so the check has to follow it to see a write that fails only
    // then.
    out.close();
    if (!out) throw std::runtime_error("cannot write KT#11.DAT");
    ktb::installDirectory(issue);
    return issue;
}

void openIssue(bool withXms) {
    kt::LowMemoryMode = true;
    kt::xmsAllowed = true;
    kt::xmsPosition = 0;
    kt::releaseXmsMoveRecord(false);  // the machine's memory was reset under it
    if (pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile) != pc::DosOk)
        throw std::runtime_error("cannot open KT#11.DAT");
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    kt::allocateBuffer(kt::articleBufferAddress, kt::articleBuffer);
    // As after the start-up: the shutdown cuts and closes the file and saves the settings.
    kt::dataFileOpen = true;
    kt::settingsLoaded = true;
    if (withXms) kt::copyArchiveToXms();
}

std::vector<uint8_t> readHostFile(const std::string& name) {
    // A file that cannot be opened gives an empty result, the same as an empty file; a test that
    // cares must check existence itself.
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> plainBytes(const ktb::BuiltIssue& issue, const std::string& name) {
    for (const kt::DirectoryEntry& e : issue.entries) {
        if (name != e.name) continue;
        std::vector<uint8_t> bytes(issue.dataFile.begin() + e.offset, issue.dataFile.begin() + e.offset + e.size);
        // XOR with the same key undoes itself, so this turns the stored bytes back into plain
        // ones.
        for (uint8_t& b : bytes) b ^= kt::ScrambleKey;
        return bytes;
    }
    throw std::runtime_error("no such file in the fixture issue: " + name);
}

void IssueMachineTest::SetUp() {
    // The base goes first: it resets the machine and enters the temporary folder before the
    // program's variables are set.
    machine_test::MachineTest::SetUp();
    kt::LowMemoryMode = true;
    kt::xmsAllowed = true;
    kt::mousePresent = false;
    kt::xmsPosition = 0;
    kt::xmsHandle = 0;
    kt::xmsStatus = 0;
    kt::releaseXmsMoveRecord(false);
    kt::historyDepth = 0;
    kt::soundEnabled = true;
    kt::musicPlaying = false;
    kt::musicVolume = 0;
    kt::Target.clear();
    kt::nextTarget.clear();
    kt::targetPage = 0;
    kt::targetLink = 0;
    kt::resetEndings();
}

void IssueMachineTest::TearDown() {
    kt::releaseXmsMoveRecord(false);
    std::memset(kt::ArchiveDirectory, 0, sizeof kt::ArchiveDirectory);
    // A test may leave the data file read-only; the folder must still go.
    std::error_code ignored;
    // The name is relative, so this must run before the base TearDown leaves the temporary folder.
    // Errors are dropped because a test need not have made the file.
    std::filesystem::permissions(kt::DataFileName,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ignored);
    machine_test::MachineTest::TearDown();
}

int runUntilEnd(const std::function<void()>& fn) {
    // An end with status 0 stays distinct from a plain return, which gives -1.
    const std::optional<int> status = machine_test::runToEnd(fn);
    return status ? *status : -1;
}

} // namespace fixture
