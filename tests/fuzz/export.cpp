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
#include "common/state.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/viewer.h"
#include "fuzz/support/fuzz_machine.h"

namespace {

const std::string Masthead = "Impresszum\r\nKORVENTA 11\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-export");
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
    files[3].bytes.assign(2048, 'u');
    // The XMS copy in one run of 16: its block of 768 KB and more costs more than the rest.
    fuzz_machine::openIssue(files, size > 0 && (data[0] & 15) == 1);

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
