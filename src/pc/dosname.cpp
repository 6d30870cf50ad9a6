/*
 * Checks, upper-cases and converts 8.3 file names between code page bytes and the host's UTF-8. A
 * host name is decoded to code points, turned into one byte per character and only then tested as
 * a DOS name; the other direction maps each byte without testing it. No state is kept between
 * calls.
 */
#include "pc/dosname.h"

#include <cstring>

#include "pc/codepage.h"

namespace pc {

namespace {

bool nameByte(uint8_t b) {
    // strchr also matches the terminating zero, but the lower bound has already refused a zero
    // byte.
    return b >= 0x21 && b != 0x7F && std::strchr("\"*+,./:;<=>?[\\]|", char(b)) == nullptr;
}

// UTF-8 to code points; false on a malformed sequence.
bool decodeUtf8(std::string_view text, std::u32string* out) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) return false;
        // The mask drops the length bits of the lead byte: C3h 81h gives 3, then 3 << 6 | 1 = C1h,
        // which is Á.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        out->push_back(c);
        i += size_t(extra) + 1;
    }
    return true;
}

} // namespace

bool isDosName(std::string_view name) {
    // Splits at the first dot; a second one lands in the extension, where nameByte refuses it, so
    // A.B.C fails.
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!nameByte(uint8_t(c))) return false;
    for (char c : ext)
        if (!nameByte(uint8_t(c))) return false;
    return true;
}

uint8_t dosUpperCase(uint8_t b) {
    if (b >= 'a' && b <= 'z') return uint8_t(b - 'a' + 'A');
    // The accented capitals lie at no fixed distance from their small letters, so each pair is
    // listed.
    switch (b) {
    case 0xA0: return 0x8F;  // á
    case 0x82: return 0x90;  // é
    case 0x93: return 0xA7;  // ő
    case 0xA3: return 0x97;  // ú
    case 0x94: return 0x99;  // ö
    case 0xA1: return 0x8D;  // í
    case 0x96: return 0x98;  // ű
    case 0xA2: return 0x95;  // ó
    case 0x81: return 0x9A;  // ü
    default: return b;
    }
}

std::string dosUpperCase(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = char(dosUpperCase(uint8_t(c)));
    return out;
}

std::string hostNameOf(std::string_view dosName) {
    std::string out;
    for (char c : dosName) appendUtf8(out, unicodeOf(uint8_t(c), CodePage::Program));
    return out;
}

// Case is kept, so callers must upper-case before comparing. *dosName is written only on success.
bool dosNameOf(std::string_view hostName, std::string* dosName) {
    std::u32string characters;
    if (!decodeUtf8(hostName, &characters)) return false;
    std::string bytes;
    for (char32_t c : characters) {
        uint8_t b = 0;
        // Control characters never stand in a name; byteOf would take them as bytes.
        if (c < 0x21 || !byteOf(c, CodePage::Program, &b)) return false;
        bytes += char(b);
    }
    // Lengths count code page bytes, not UTF-8: ÁRVÍZ is 5 here, though 7 bytes on the host.
    if (!isDosName(bytes)) return false;
    *dosName = bytes;
    return true;
}

} // namespace pc
