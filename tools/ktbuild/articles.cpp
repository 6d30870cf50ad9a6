/*
 * Converts between UTF-8 source text and the program's one-byte characters, in both directions.
 * characterOfByte is the one table: byteOfCharacter searches it backwards, and the name and
 * article converters go through these two, so both directions agree. Names pass through decodeUtf8
 * whole, whereas an article is taken one sequence at a time, so that a fault gets its line number
 * and the conversion goes on. Line ends are LF in a source and CR LF in the program's bytes.
 */
#include "articles.h"

#include "pc/codepage.h"
#include "pc/dosname.h"

#include <cstdio>

namespace ktb {

// The character each byte shows: the program's code page, except that 00h has
// no glyph and 15h's CP437 glyph (§) belongs to 9Dh here, so both take
// Unicode control pictures to keep every byte unique. 0Ah and 0Dh show their
// glyphs too: that is how a lone LF or CR is written.
char32_t characterOfByte(uint8_t byte) {
    if (byte == 0x00) return 0x2400;
    if (byte == 0x15) return 0x2415;
    return pc::unicodeOf(byte, pc::CodePage::Program);
}

bool byteOfCharacter(char32_t c, uint8_t* byte) {
    if (c >= 0x20 && c <= 0x7E) {
        *byte = uint8_t(c);
        return true;
    }
    // Searches for the inverse of characterOfByte, so a change to that mapping needs no second
    // table. When nothing matches, *byte is left as it was.
    for (int b = 0; b < 256; ++b) {
        if (characterOfByte(uint8_t(b)) == c) {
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
        // The last continuation byte sits at i + extra, which must be inside the text: a
        // three-byte lead at offset 0 of a two-byte text gives 0 + 2 >= 2 and fails.
        if (extra > 0 && i + size_t(extra) >= text.size()) {
            *badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            uint8_t n = uint8_t(text[i + k]);
            if ((n & 0xC0) != 0x80) { *badOffset = i; return false; }
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is
        // refused as an overlong form; surrogates and values above 10FFFF are refused too.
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

// On a character without a byte, *name keeps the part converted so far, so callers must go by the
// result.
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

// Faulty input is reported and left out, and the conversion continues, so one run lists the faults
// of the whole source. The returned bytes are complete only if no fault was added; diagnostics may
// be null.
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
            // Steps over the lead and the continuation bytes after it, so that one broken sequence
            // gives one fault and not one for each byte.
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
        // Only a CR LF pair becomes a newline. A lone CR or LF goes out as its glyph, which
        // articleFromSource turns back into the same byte.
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
