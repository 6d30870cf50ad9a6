// Any bytes as an article of a small issue: opened by the page viewer, every
// page drawn forward, then paged back to the first, with a search term taken
// from the input. Nothing may read past the article or write past the link
// and picture tables (ASan watches both), and the viewer must not hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/xms.h"
#include "common/state.h"
#include "host/headless.h"
#include "host/script.h"
#include "ktbuild/ktbuild.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "reader/history.h"
#include "reader/viewer.h"
#include "screen/vesa.h"
#include "fuzz/support/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine::enterOwnFolder("fuzz-markup");
    pc::resetMachineForTest();
    host::clearScript();
    kt::displayState = {};
    kt::historyDepth = 0;

    // Bytes behind the article, so that reading past its end would show.
    std::vector<ktb::IssueFile> files(3);
    files[0].name = "FOMENU.TXT";
    files[0].bytes = {'M', '\r', '\n', 'x'};
    files[1].name = "FUZZ.TXT";
    files[1].bytes.assign(data, data + size);
    files[2].name = "UTANA.TXT";
    files[2].bytes.assign(40000, 0xEF);
    fuzz_machine::openIssue(files, size > 0 && (data[0] & 1));

    // The search term: up to 6 bytes from the input's end.
    kt::highlightTerm.assign(reinterpret_cast<const char*>(data) + (size > 6 ? size - 6 : 0), size > 6 ? 6 : size);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i) lineEnds += data[i] == '\r';
    const size_t pages = lineEnds / 18 + 2;
    std::string keys;
    for (size_t i = 0; i < pages; ++i) keys += "key PgDn\n";
    for (size_t i = 0; i < pages; ++i) keys += "key PgUp\n";
    keys += "key End\n";
    std::string error;
    if (!host::appendScript(keys, "fuzz", &error)) std::abort();
    host::setEndWhenScriptUsedUp(true);

    uint16_t page = 0;
    uint16_t link = size > 1 ? data[1] : 0;  // also a selection past the page's links
    try {
        kt::enterGraphicsMode();
        kt::restoreUiColours();
        kt::viewArticle("FUZZ.TXT", page, link);
        // End reopens at the last page by the recorded count.
        std::string error2;
        host::appendScript("key PgUp\nkey Home\n", "fuzz", &error2);
        kt::viewArticle("FUZZ.TXT", page, link);
    } catch (const pc::ProgramEnd&) {
        // The script ran out while the viewer waited: the expected end.
    }
    if (kt::linkCount > kt::MaxLinks || kt::pictureCount > kt::MaxPictures) __builtin_trap();
    host::clearScript();
    return 0;
}
