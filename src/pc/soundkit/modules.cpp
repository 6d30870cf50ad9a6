/*
 * Decides whether bytes are an S3M or MOD module and loads them through libopenmpt. The two header
 * tests read fixed offsets and take no size, so their caller must have HeaderBytes bytes readable.
 * modulePlayable checks that first, then the header, then makes a trial load that it throws away
 * again.
 */
#include "pc/soundkit/modules.h"

#include <libopenmpt/libopenmpt.h>

#include <cstring>

namespace pc::soundkit {

bool s3mHeader(const uint8_t* h) {
    return std::memcmp(h + 44, "SCRM", 4) == 0 && h[28] == 0x1A && h[29] == 16;
}

bool modHeader(const uint8_t* h) {
    const char* s = reinterpret_cast<const char*>(h + 1080);
    auto is = [s](const char* signature) { return std::memcmp(s, signature, 4) == 0; };
    // Matches three fixed characters and a last one within a range: FLT with '4' to '9' takes FLT4
    // but not FLT3.
    auto prefix = [s](const char* three, char low, char high) {
        return std::memcmp(s, three, 3) == 0 && s[3] >= low && s[3] <= high;
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The signatures libopenmpt's MOD loader reads, with the channel counts it takes.
    const bool known =
        is("M.K.") || is("M!K!") || is("M&K!") || is("N.T.") || is("FEST") || is("PATT") || is("NSMS") ||
        is("LARD") || is("OKTA") || is("OCTA") || is("CD81") || is("CD61") ||
        std::memcmp(s, "M\0\0\0", 4) == 0 || std::memcmp(s, "8\0\0\0", 4) == 0 ||
        prefix("FLT", '4', '9') || prefix("EXO", '4', '9') || prefix("FA0", '4', '8') || prefix("TDZ", '1', '9') ||
        (s[0] >= '1' && s[0] <= '9' && std::memcmp(s + 1, "CHN", 3) == 0) ||
        (s[0] >= '1' && s[0] <= '9' && digit(s[1]) && (std::memcmp(s + 2, "CH", 2) == 0 || std::memcmp(s + 2, "CN", 2) == 0));
    return known && h[950] >= 1 && h[950] <= 128;
}

// The caller owns the result and has to pass it to openmpt_module_destroy. The error code is
// dropped; a null pointer alone reports the failure.
openmpt_module* openModule(const uint8_t* bytes, size_t size) {
    int error = 0;
    return openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent, nullptr,
                                              openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
}

bool modulePlayable(const uint8_t* bytes, size_t size, std::string* why) {
    if (size < HeaderBytes) {
        *why = "is " + std::to_string(size) + " bytes; the reader reads a module's first " +
               std::to_string(HeaderBytes) + " to know it";
        return false;
    }
    // A successful load would not be enough, since libopenmpt also reads formats other than these
    // two.
    if (!s3mHeader(bytes) && !modHeader(bytes)) {
        *why = "has no S3M or MOD header that the sound kit's players take";
        return false;
    }
    openmpt_module* module = openModule(bytes, size);
    if (!module) {
        *why = "is not a module that the sound kit can load";
        return false;
    }
    openmpt_module_destroy(module);
    return true;
}

} // namespace pc::soundkit
