#include "fuzz/support/fuzz_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "archive/xms.h"
#include "common/state.h"
#include "frame/startup.h"
#include "pc/dos.h"

namespace fuzz_machine {

const std::filesystem::path& enterOwnFolder(const std::string& tag) {
    static std::filesystem::path folder;
    if (!folder.empty()) return folder;
    // In memory where the system has it: the DOS layer syncs every file it
    // creates, which on a disk costs more than the rest of a run.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                      : std::filesystem::temp_directory_path();
    std::string pattern = (base / ("kt11-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::filesystem::current_path(folder);
    return folder;
}

void writeIssue(const ktb::BuiltIssue& issue) {
    {
        std::ofstream out(kt::DataFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(issue.dataFile.data()), std::streamsize(issue.dataFile.size()));
    }
    ktb::installDirectory(issue);
}

void openDataFile() {
    if (pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile) != pc::DosOk) std::abort();
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    kt::allocateBuffer(kt::articleBufferAddress, kt::articleBuffer);
}

void openIssue(const std::vector<ktb::IssueFile>& files, bool withXms) {
    writeIssue(ktb::assemble(files));
    kt::LowMemoryMode = true;
    kt::xmsAllowed = true;
    kt::xmsPosition = 0;
    kt::releaseXmsMoveRecord(false);  // the machine's memory was reset under it
    openDataFile();
    if (withXms) kt::copyArchiveToXms();
}

} // namespace fuzz_machine
