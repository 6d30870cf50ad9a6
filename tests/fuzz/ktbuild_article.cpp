// Any bytes as an article source, through the code page and the checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ktbuild/ktbuild.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<ktb::Diagnostic> faults;
    std::vector<uint8_t> article = ktb::articleFromSource(source, "FUZZ.TXT", &faults);
    // The raw bytes too, as an unpacked data file could hold them.
    std::vector<ktb::IssueFile> files = {
        {"FUZZ.TXT", article}, {"RAW.TXT", std::vector<uint8_t>(data, data + size)}, {"KEP.PCX", {}}};
    ktb::checkIssue(files, {"KT#11_01.MOD"}, false);
    ktb::countPages(article);
    std::vector<uint8_t> back = ktb::articleFromSource(ktb::articleToSource(article), "FUZZ.TXT", nullptr);
    if (back != article) __builtin_trap();  // the source form must round-trip every byte
    return 0;
}
