/*
 * Turns key names, typed characters and UTF-8 text into pairs of character byte and scan code. A
 * name is folded to upper case, looked up in a fixed table, then tried as a function key and as an
 * Alt combination. A character takes its byte from the program's code page and its scan code from
 * scanOfAscii; text is first cut into characters by nextUtf8. No state is kept between calls, and
 * a failed lookup leaves the caller's key untouched.
 */
#include "host/keymap.h"

#include <cstring>
#include <string>

#include "pc/console.h"

namespace host {

namespace {

// A character of 0 marks a key that has a scan code but types nothing, such as the arrows.
struct NamedKey {
    const char* name;
    uint8_t character, scan;
};
const NamedKey NamedKeys[] = {
    {"ENTER", 13, 0x1C}, {"ESC", 27, 0x01},    {"BACKSPACE", 8, 0x0E}, {"TAB", 9, 0x0F},
    {"SPACE", 32, 0x39}, {"UP", 0, 0x48},      {"DOWN", 0, 0x50},      {"LEFT", 0, 0x4B},
    {"RIGHT", 0, 0x4D},  {"PGUP", 0, 0x49},    {"PGDN", 0, 0x51},      {"HOME", 0, 0x47},
    {"END", 0, 0x4F},    {"INSERT", 0, 0x52},  {"DELETE", 0, 0x53},
};

// Set-1 scan codes of the letter keys, A to Z.
const uint8_t LetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Folds ASCII letters alone, without the locale, so bytes of a UTF-8 sequence pass through
// unchanged.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

} // namespace

// Shift plays no part in the result: 'a' and 'A' both give 0x1E, '1' and '!' both 0x02.
uint8_t scanOfAscii(char32_t c) {
    if (c >= 'a' && c <= 'z') return LetterScans[c - 'a'];
    if (c >= 'A' && c <= 'Z') return LetterScans[c - 'A'];
    if (c >= '1' && c <= '9') return uint8_t(0x02 + (c - '1'));
    if (c == '0') return 0x0B;
    static const char* const shiftedDigits = "!@#$%^&*(";
    // strchr also finds the terminating zero, so 0 has to be kept out. The limit of 0x80 stops
    // larger code points from being cut down to a matching char: U+0121 would otherwise pass for
    // '!'.
    if (c < 0x80 && c != 0)
        if (const char* p = std::strchr(shiftedDigits, char(c))) return uint8_t(0x02 + (p - shiftedDigits));
    switch (c) {
    case ')': return 0x0B;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    case 13: return 0x1C;
    case 27: return 0x01;
    case 8: return 0x0E;
    case 9: return 0x0F;
    default: return 0;
    }
}

bool namedKey(std::string_view name, pc::BiosKey* key) {
    std::string u = upper(name);
    for (const NamedKey& k : NamedKeys) {
        if (u == k.name) {
            *key = pc::BiosKey{k.character, k.scan};
            return true;
        }
    }
    // Anything longer than a lone F that starts with F is decided here, as the table has no such
    // name.
    if (u.size() >= 2 && u[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < u.size(); ++i) {
            if (u[i] < '0' || u[i] > '9') return false;
            n = n * 10 + (u[i] - '0');
        }
        // F1 gives 0x3B and F10 gives 0x3B + 9 = 0x44. F01 is refused.
        if (n < 1 || n > 10 || (u.size() == 3 && u[1] == '0')) return false;
        *key = pc::BiosKey{0, uint8_t(0x3B + n - 1)};
        return true;
    }
    if (u.size() == 5 && u.compare(0, 4, "ALT-") == 0) {
        char c = u[4];
        // Alt with a digit: 78h..80h for 1..9, 81h for 0.
        if (c == '0') return *key = pc::BiosKey{0, 0x81}, true;
        if (c >= '1' && c <= '9') return *key = pc::BiosKey{0, uint8_t(0x78 + (c - '1'))}, true;
        // Alt keeps the letter's own scan code but clears the character: Alt-A is 0 with 0x1E.
        if (c >= 'A' && c <= 'Z') return *key = pc::BiosKey{0, LetterScans[c - 'A']}, true;
    }
    return false;
}

bool characterKey(char32_t character, pc::BiosKey* key) {
    uint8_t byte = 0;
    // The code page alone decides success. A character outside ASCII that has a byte there is
    // still accepted, with scan code 0.
    if (!pc::byteOf(character, pc::CodePage::Program, &byte)) return false;
    *key = pc::BiosKey{byte, scanOfAscii(character)};
    return true;
}

// *pos must be inside the text on entry. It moves on by at least one byte, so a loop over the text
// ends even on bad input.
char32_t nextUtf8(std::string_view text, size_t* pos) {
    auto byteAt = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b = byteAt(*pos);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte, or a sequence cut off by the end of the text, uses up one byte,
    // and decoding resumes at the next.
    if (extra < 0 || *pos + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++*pos;
        return extra == 0 ? b : 0xFFFD;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. C5 91 gives 5, then 5 * 64 + 0x11 = 0x151.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char n = byteAt(*pos + size_t(i));
        if ((n & 0xC0) != 0x80) {
            ++*pos;
            return 0xFFFD;
        }
        c = (c << 6) | (n & 0x3F);
    }
    *pos += size_t(extra) + 1;
    return c;
}

} // namespace host
