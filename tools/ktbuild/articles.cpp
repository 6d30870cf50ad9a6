#include "articles.h"

#include "pc/dosname.h"

#include <cstdio>

namespace ktb {

namespace {

// The character each byte shows: CP437 glyphs with the nine Hungarian letters
// at their places. 00h has no glyph and 15h's CP437 glyph (§) belongs to 9Dh
// here, so both take Unicode control pictures to keep every byte unique.
// 0Ah and 0Dh show their glyphs too: that is how a lone LF or CR is written.
constexpr char32_t ByteCharacters[256] = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x2415, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00CD, 0x00C4, 0x00C1,
    0x00C9, 0x00E6, 0x00C6, 0x0151, 0x00F6, 0x00D3, 0x0171, 0x00DA,
    0x0170, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A7, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x0150,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

char32_t characterOfByte(uint8_t byte) { return ByteCharacters[byte]; }

bool byteOfCharacter(char32_t c, uint8_t* byte) {
    if (c >= 0x20 && c <= 0x7E) {
        *byte = uint8_t(c);
        return true;
    }
    for (int b = 0; b < 256; ++b) {
        if (ByteCharacters[b] == c) {
            *byte = uint8_t(b);
            return true;
        }
    }
    return false;
}

bool decodeUtf8(const std::string& text, std::u32string* out, size_t* badOffset) {
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        uint8_t b = uint8_t(text[i]);
        int extra;
        char32_t c;
        if (b < 0x80) { extra = 0; c = b; }
        else if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
        else { *badOffset = i; return false; }
        if (extra > 0 && i + size_t(extra) >= text.size()) {
            *badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            uint8_t n = uint8_t(text[i + k]);
            if ((n & 0xC0) != 0x80) { *badOffset = i; return false; }
            c = (c << 6) | (n & 0x3F);
        }
        static constexpr char32_t Least[4] = {0, 0x80, 0x800, 0x10000};
        if (c < Least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            *badOffset = i;
            return false;
        }
        out->push_back(c);
        i += size_t(extra) + 1;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool nameFromSource(const std::string& utf8, std::string* name) {
    std::u32string chars;
    size_t bad = 0;
    if (!decodeUtf8(utf8, &chars, &bad)) return false;
    name->clear();
    for (char32_t c : chars) {
        uint8_t b;
        if (!byteOfCharacter(c, &b)) return false;
        *name += char(b);
    }
    return true;
}

std::string nameToSource(const std::string& name) {
    std::string out;
    for (char ch : name) appendUtf8(out, characterOfByte(uint8_t(ch)));
    return out;
}

uint8_t upperCaseByte(uint8_t b) { return pc::dosUpperCase(b); }

std::vector<uint8_t> articleFromSource(const std::string& utf8, const std::string& file,
                                       std::vector<Diagnostic>* diagnostics) {
    std::vector<uint8_t> bytes;
    bytes.reserve(utf8.size());
    int line = 1;
    // A byte-order mark that an editor put first is no character of the article.
    size_t i = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    auto fault = [&](const std::string& message) {
        if (diagnostics) diagnostics->push_back({file, line, message});
    };
    while (i < utf8.size()) {
        uint8_t lead = uint8_t(utf8[i]);
        if (lead == '\n') {
            bytes.push_back(0x0D);
            bytes.push_back(0x0A);
            ++line;
            ++i;
            continue;
        }
        if (lead == '\r') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                bytes.push_back(0x0D);
                bytes.push_back(0x0A);
                ++line;
                i += 2;
            } else {
                fault("a CR without LF in the source (write \xE2\x99\xAA for a lone CR byte)");
                ++i;
            }
            continue;
        }
        // One UTF-8 sequence.
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                   : (lead & 0xF8) == 0xF0 ? 4 : 0;
        std::u32string one;
        size_t bad = 0;
        if (length == 0 || i + size_t(length) > utf8.size() ||
            !decodeUtf8(utf8.substr(i, size_t(length)), &one, &bad) || one.size() != 1) {
            fault("malformed UTF-8");
            ++i;
            while (i < utf8.size() && (uint8_t(utf8[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        uint8_t b;
        if (!byteOfCharacter(one[0], &b)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(one[0]));
            fault(std::string("character ") + code + " has no byte in the code page");
        } else {
            bytes.push_back(b);
        }
        i += size_t(length);
    }
    return bytes;
}

std::string articleToSource(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0x0D && i + 1 < bytes.size() && bytes[i + 1] == 0x0A) {
            out += '\n';
            ++i;
            continue;
        }
        appendUtf8(out, characterOfByte(bytes[i]));
    }
    return out;
}

} // namespace ktb
