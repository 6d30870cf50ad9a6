// Any bytes as an article of a small issue: opened by the page viewer, paged
// forward, reopened at its last page by End, paged back and a link followed,
// with a search term taken from the input. Nothing may read past the article
// or write past the link and picture tables (ASan watches both), and the
// viewer must not hang. The keys go straight into the BIOS buffer, at most
// its 15, so no script settles between them: the pages are drawn into video
// memory one after the other, and the first wait with no key left ends the run.
#include <algorithm>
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
#include "pc/keyboard.h"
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
    files[2].bytes.assign(512, 0xEF);
    // The XMS copy in one run of 16: its block of 768 KB and more costs more than the rest.
    fuzz_machine::openIssue(files, size > 0 && (data[0] & 15) == 1);

    // The search term: up to 6 bytes from the input's end.
    kt::highlightTerm.assign(reinterpret_cast<const char*>(data) + (size > 6 ? size - 6 : 0), size > 6 ? 6 : size);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i) lineEnds += data[i] == '\r';
    const int pagesToTurn = int(std::min<size_t>(lineEnds / 18 + 1, 2));
    auto pushKeys = [](int count, uint8_t scan, uint8_t last, uint8_t lastCharacter) {
        pc::clearKeyboard();
        for (int i = 0; i < count; ++i) pc::pushKey({0, scan});
        pc::pushKey({lastCharacter, last});
    };
    host::setEndWhenScriptUsedUp(true);

    uint16_t page = 0;
    uint16_t link = size > 1 ? data[1] : 0;  // also a selection past the page's links
    try {
        kt::enterGraphicsMode();
        kt::restoreUiColours();
        pushKeys(pagesToTurn, 0x51, 0x4F, 0);  // PgDn..., End
        const std::string next = kt::viewArticle("FUZZ.TXT", page, link);
        // End reopens at the last page by the recorded count.
        if (next == "FUZZ.TXT") {
            pushKeys(pagesToTurn, 0x49, 0x1C, '\r');  // PgUp..., Enter
            kt::viewArticle("FUZZ.TXT", page, link);
        }
    } catch (const pc::ProgramEnd&) {
        // No key left while the viewer waited: the expected end.
    }
    if (kt::linkCount > kt::MaxLinks || kt::pictureCount > kt::MaxPictures) __builtin_trap();
    host::clearScript();
    return 0;
}
