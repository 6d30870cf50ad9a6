// Any bytes as an article through the article export. The export may not read
// past the article or the windows, the text it writes can never be longer
// than the body nor hold a markup escape, and only directory pictures are
// written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/export.h"
#include "archive/xms.h"
#include "frame/startup.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/viewer.h"

namespace {

const std::string Masthead = "Impresszum\r\nKORVENTA 11\r\n";

void enterOwnFolder() {
    static bool done = false;
    if (done) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kt11-fuzz-export-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
    done = true;
}

void openIssue(const std::vector<ktb::IssueFile>& files, bool withXms) {
    const ktb::BuiltIssue issue = ktb::assemble(files);
    {
        std::ofstream out(kt::DataFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(issue.dataFile.data()), std::streamsize(issue.dataFile.size()));
    }
    ktb::installDirectory(issue);
    kt::LowMemoryMode = true;
    kt::xmsAllowed = true;
    kt::xmsPosition = 0;
    kt::releaseXmsMoveRecord(false);  // the machine's memory was reset under it
    if (pc::dosOpen(kt::DataFileName, pc::OpenMode::ReadWrite, &kt::dataFile) != pc::DosOk) std::abort();
    kt::allocateBuffer(kt::transferBufferAddress, kt::TransferBuffer);
    kt::allocateBuffer(kt::articleBufferAddress, kt::articleBuffer);
    if (withXms) kt::copyArchiveToXms();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterOwnFolder();
    pc::resetMachineForTest();
    std::filesystem::remove("FUZZ.TXT");

    // Bytes behind the article, so that reading past its end would show.
    std::vector<ktb::IssueFile> files(4);
    files[0].name = "IMPRESUM.TXT";
    files[0].bytes.assign(Masthead.begin(), Masthead.end());
    files[1].name = "FUZZ.TXT";
    files[1].bytes.assign(data, data + size);
    files[2].name = "K.PCX";
    files[2].bytes.assign(300, 0x55);
    files[3].name = "UTANA.TXT";
    files[3].bytes.assign(40000, 'u');
    openIssue(files, size > 0 && (data[0] & 1));

    try {
        kt::exportArticle("FUZZ.TXT");
    } catch (const pc::ProgramEnd&) {
        __builtin_trap();  // nothing in this issue can fail
    }
    if (kt::pictureCount != 0) __builtin_trap();

    std::ifstream in("FUZZ.TXT", std::ios::binary);
    const std::vector<uint8_t> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (written.size() < Masthead.size() || written.size() > Masthead.size() + size) __builtin_trap();
    if (!std::equal(Masthead.begin(), Masthead.end(), written.begin())) __builtin_trap();
    if (std::find(written.begin() + long(Masthead.size()), written.end(), uint8_t(0xEF)) != written.end()) __builtin_trap();
    if (std::count(written.begin() + long(Masthead.size()), written.end(), uint8_t('u')) >
        std::count(data, data + size, uint8_t('u')))
        __builtin_trap();
    return 0;
}
