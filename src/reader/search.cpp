// The full-text search: every searchable article is read once through the
// shared window, hits are counted page by page, and SEARCH.TXT is written
// line by line while the articles are read.
#include "reader/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "archive/archive.h"
#include "archive/window.h"
#include "common/state.h"
#include "reader/viewer.h"
#include "screen/font.h"

namespace kt {

std::string lastSearchText;

namespace {

constexpr uint8_t CR = 0x0D;
constexpr char Escape = '\xEF';
constexpr uint8_t ProgressColour = 106;
constexpr int TitleField = 52;

// "Keresés: ", "Összesen ", " találat", " különböző cikkben." in the program's code page.
constexpr const char* SearchLabel = "Keres\x82s: ";
constexpr const char* TotalLabel = "\x99sszesen ";
constexpr const char* HitsWord = " tal\xA0lat";
constexpr const char* ArticlesWord = " k\x81l\x94nb\x94z\x93 cikkben.";

uint16_t pageHits[SearchPageTableSize + 1];

// upperCaseChar as a table, so the scan does no branching per byte.
const std::array<uint8_t, 256>& upperTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c) t[c] = upperCaseChar(static_cast<uint8_t>(c));
        return t;
    }();
    return table;
}

// The bytes that upper-case to the term's first character: one or two with
// the Hungarian mapping (the letter and its lower-case form).
struct FirstBytes {
    uint8_t a = 0, b = 0;
    bool any[256] = {};
    int count = 0;
};

FirstBytes firstBytesOf(uint8_t upper) {
    FirstBytes f;
    const auto& up = upperTable();
    for (int c = 0; c < 256; ++c) {
        if (up[c] != upper) continue;
        f.any[c] = true;
        if (f.count == 0) f.a = static_cast<uint8_t>(c);
        if (f.count == 1) f.b = static_cast<uint8_t>(c);
        ++f.count;
    }
    if (f.count == 1) f.b = f.a;
    return f;
}

#if defined(__SSE2__)
// Which of the 32 bytes at p can start a hit (bit i for p[i]), for a first
// byte of one or two forms.
uint32_t startsIn32(const uint8_t* p, const FirstBytes& f) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i m0, m1;
    if ((f.a ^ f.b) == 0x20) {
        // A letter in both cases: the bytes with bit 5 set are exactly the two.
        const __m128i fold = _mm_set1_epi8(0x20);
        const __m128i want = _mm_set1_epi8(static_cast<char>(f.a | 0x20));
        m0 = _mm_cmpeq_epi8(_mm_or_si128(v0, fold), want);
        m1 = _mm_cmpeq_epi8(_mm_or_si128(v1, fold), want);
    } else {
        const __m128i va = _mm_set1_epi8(static_cast<char>(f.a));
        const __m128i vb = _mm_set1_epi8(static_cast<char>(f.b));
        m0 = _mm_or_si128(_mm_cmpeq_epi8(v0, va), _mm_cmpeq_epi8(v0, vb));
        m1 = _mm_or_si128(_mm_cmpeq_epi8(v1, va), _mm_cmpeq_epi8(v1, vb));
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(m0)) | static_cast<uint32_t>(_mm_movemask_epi8(m1)) << 16;
}
#endif

// The first byte in [p, end) that can start a hit, or end.
const uint8_t* findStart(const uint8_t* p, const uint8_t* end, const FirstBytes& f) {
    if (f.count > 2) {
        while (p < end && !f.any[*p]) ++p;
        return p;
    }
    if (f.a == f.b) {
        const void* hit = std::memchr(p, f.a, static_cast<size_t>(end - p));
        return hit ? static_cast<const uint8_t*>(hit) : end;
    }
#if defined(__SSE2__)
    while (end - p >= 32) {
        const uint32_t starts = startsIn32(p, f);
        if (starts != 0) return p + std::countr_zero(starts);
        p += 32;
    }
#endif
    while (p < end && *p != f.a && *p != f.b) ++p;
    return p;
}

uint32_t countLineEnds(const uint8_t* p, const uint8_t* end) {
    uint32_t n = 0;
#if defined(__SSE2__)
    const uint8_t* const start = p;
    // Byte lanes count up to 255 compares, then fold into two 64-bit sums.
    const __m128i vcr = _mm_set1_epi8(static_cast<char>(CR));
    while (end - p >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && end - p >= 16; ++k, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, vcr));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        n += static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    // The last few bytes: the 16 that end the range, of which only those
    // not counted yet, instead of a loop whose end is hard to predict.
    if (p != end && end - start >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
        const uint32_t lanes = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vcr)));
        return n + static_cast<uint32_t>(std::popcount(lanes >> (16 - (end - p))));
    }
#endif
    for (; p < end; ++p) n += *p == CR;
    return n;
}

// One search's counters.
struct Totals {
    int32_t hits = 0;
    int32_t pages = 0;
    uint16_t articles = 0;
    int32_t lines = 0;
};

// Scanning one article: the term's match position carries over window
// refills, and line ends are counted only as far as a hit needs them (and
// at the end of each window but the last).
struct Scan {
    const std::string* term = nullptr;  // upper-cased
    FirstBytes first;
    size_t matched = 0;       // characters of the term matched so far
    uint32_t lineEnds = 0;    // CR bytes before `counted`
    const uint8_t* counted = nullptr;
    Totals* totals = nullptr;
};

void countHit(Scan& s, const uint8_t* last) {
    s.lineEnds += countLineEnds(s.counted, last + 1);
    s.counted = last + 1;
    ++s.totals->hits;
    // A hit in the title line belongs to no page; pages past the table are
    // counted in the total only.
    if (s.lineEnds == 0) return;
    const uint32_t page = (s.lineEnds + PageLines - 1) / PageLines;
    if (page <= SearchPageTableSize) ++pageHits[page];
}

// The match rule over [p, end): a byte that breaks a partial match is not
// tried again as the start of a new one.

void scanBytes(Scan& s, const uint8_t* p, const uint8_t* end) {
    const std::string& term = *s.term;
    if (term.empty()) return;
    const auto& up = upperTable();
    const uint8_t* const termBytes = reinterpret_cast<const uint8_t*>(term.data());
    const size_t termLength = term.size();
#if defined(__SSE2__)
    // Thirty-two bytes at a time while a whole term fits behind every byte
    // of the block: the starts of the block are taken in order, each one
    // that the rule does not skip compared whole, with no new search for
    // the next start.
    if (s.matched == 0 && termLength <= 32 && s.first.count <= 2) {
        while (end - p >= 64) {
            uint32_t starts = startsIn32(p, s.first);
            const uint8_t* next = p;  // the first byte that may start a hit
            while (starts != 0) {
                const uint8_t* const start = p + std::countr_zero(starts);
                starts &= starts - 1;
                if (start < next) continue;
                uint32_t differ = 0;
                for (size_t j = 1; j < termLength; ++j) differ |= uint32_t{up[start[j]] != termBytes[j]} << j;
                if (differ == 0) {
                    countHit(s, start + termLength - 1);
                    next = start + termLength;
                } else {
                    next = start + std::countr_zero(differ) + 1;  // the byte that broke the match is not a start
                }
            }
            p = std::max(next, p + 32);
        }
    }
#endif
    while (p < end) {
        if (s.matched == 0) {
            p = findStart(p, end, s.first);
            if (p == end) return;
            // The rest of the term at once, while it lies in this window: a
            // short term is compared whole, without a branch per byte, and
            // the first byte that differs tells where to go on.
            if (termLength <= 32 && static_cast<size_t>(end - p) >= termLength) {
                uint32_t differ = 0;
                for (size_t j = 1; j < termLength; ++j) differ |= uint32_t{up[p[j]] != termBytes[j]} << j;
                if (differ == 0) {
                    countHit(s, p + termLength - 1);
                    p += termLength;
                } else {
                    p += std::countr_zero(differ) + 1;  // the byte that broke the match is not a start
                }
                continue;
            }
            size_t k = 1;
            while (k < termLength && p + k < end && up[p[k]] == termBytes[k]) ++k;
            if (k == termLength) {
                countHit(s, p + k - 1);
                p += k;
                continue;
            }
            if (p + k == end) {
                s.matched = k;  // carried over into the next window
                return;
            }
            p += k + 1;  // the byte that broke the match is not a start
            continue;
        } else if (up[*p] == static_cast<uint8_t>(term[s.matched])) {
            ++s.matched;
        } else {
            s.matched = 0;
            ++p;
            continue;
        }
        if (s.matched == term.size()) {
            countHit(s, p);
            s.matched = 0;
        }
        ++p;
    }
}

std::string titleField(const std::string& title) {
    const size_t n = title.size();
    if (n > static_cast<size_t>(TitleField)) return title.substr(0, TitleField);
    const size_t before = (TitleField - n) / 2;
    return std::string(before, ' ') + title + std::string(before + (n % 2), ' ');
}

// Reads one article through the window, counts its hits into pageHits and
// gives back its upper-cased title.
std::string scanArticle(int entry, Scan& scan) {
    const int32_t size = ArchiveDirectory[entry].size;
    openArticle = entry;
    // Only the article's own bytes are read into the first window, also from
    // the XMS copy: the bytes behind it are never looked at, and most
    // articles are a small part of a window.
    const uint32_t first = static_cast<uint32_t>(std::clamp<int32_t>(size, 0, static_cast<int32_t>(WindowSize)));
    readArchiveBytes(entry, 0, articleBuffer, first);
    articlePosition = 1;
    windowIndex = 1;

    std::string title;
    const auto& up = upperTable();
    const int32_t inFirstWindow = std::min<int32_t>(size, static_cast<int32_t>(WindowSize));
    for (int32_t i = 0; i < inFirstWindow && articleBuffer[i] != CR && title.size() < 255; ++i)
        title += static_cast<char>(up[articleBuffer[i]]);

    scan.matched = 0;
    scan.lineEnds = 0;
    while (articlePosition <= size) {
        const int32_t left = size - articlePosition + 1;
        const int32_t inWindow = static_cast<int32_t>(WindowSize) - windowIndex + 1;
        const int32_t length = std::min(left, inWindow);
        const uint8_t* from = articleBuffer + (windowIndex - 1);
        const uint8_t* to = from + length;
        scan.counted = from;
        scanBytes(scan, from, to);
        articlePosition += length;
        windowIndex += length;
        if (articlePosition <= size) scan.lineEnds += countLineEnds(scan.counted, to);
        adjustWindow();
    }
    return title;
}

void writeResultLines(GeneratedPage& page, int entry, const std::string& title, Totals& totals) {
    const DirectoryEntry& e = ArchiveDirectory[entry];
    const int lastPage = std::min<int>(e.pages, SearchPageTableSize);
    bool anyPage = false;
    for (int p = 1; p <= lastPage; ++p) anyPage = anyPage || pageHits[p] != 0;
    if (anyPage) ++totals.articles;
    const std::string field = titleField(title);
    const std::string_view name(e.name, strnlen(e.name, 12));
    // One line buffer for all of the article's lines, built piece by piece.
    std::string line;
    line.reserve(128);
    for (int p = 1; p <= lastPage; ++p) {
        if (pageHits[p] == 0) continue;
        ++totals.pages;
        const std::string number = numberText(p);
        line.clear();
        line += Escape;
        line += '\'';
        line.append(name).append(":").append(number).append("'").append(field).append("  ");
        line.append(number).append(".OLDAL");
        line += Escape;
        line += Escape;
        line.append(": ").append(numberText(pageHits[p])).append(HitsWord);
        writeGeneratedPage(page, line);
        ++totals.lines;
    }
}

std::string counted(int32_t n) {
    std::string s;
    s += Escape;
    s += '4';
    s += numberText(n);
    s += Escape;
    s += '0';
    return s;
}

} // namespace

std::string numberText(int32_t number) { return std::to_string(number); }

std::string paddedNumberText(int32_t number) {
    if (number < 10) return "00" + numberText(number);
    if (number < 100) return "0" + numberText(number);
    return numberText(number);
}

bool searchableEntry(int entry) {
    if (entry < 1 || entry > EntryCount) return false;
    const std::string_view name(ArchiveDirectory[entry].name, strnlen(ArchiveDirectory[entry].name, 12));
    if (extensionOf(name) != "TXT") return false;
    return name != "SEARCH.TXT" && name != "BOOKMARK.TXT" && name != "IMPRESUM.TXT" && name != "KILEP.TXT";
}

void searchIssue(const std::string& text) {
    const std::string term = text.substr(0, 255);
    highlightTerm = term;
    lastSearchText = term;
    Totals totals;

    GeneratedPage page;
    beginGeneratedPage(page, findEntry("SEARCH.TXT"));

    const std::string heading = SearchLabel + term;
    writeGeneratedPage(page, heading);
    drawHeader(heading, false);
    std::string headingLine(11, ' ');
    headingLine += Escape;
    headingLine += '4';
    headingLine += headerText;
    headingLine += Escape;
    headingLine += "0\r\n";
    writeGeneratedPage(page, headingLine);
    totals.lines = 1;

    uint16_t searchable = 0;
    for (int i = 1; i <= EntryCount; ++i) searchable += searchableEntry(i);

    std::string upperTerm = term;
    upperCaseName(upperTerm);
    Scan scan;
    scan.term = &upperTerm;
    if (!upperTerm.empty()) scan.first = firstBytesOf(static_cast<uint8_t>(upperTerm[0]));
    scan.totals = &totals;

    uint16_t number = 0;
    for (int entry = 1; entry <= EntryCount; ++entry) {
        if (!searchableEntry(entry)) continue;
        ++number;
        drawText(545, 71, ProgressColour, 0, paddedNumberText(number) + "/" + paddedNumberText(searchable));
        std::memset(pageHits, 0, sizeof pageHits);
        const std::string title = scanArticle(entry, scan);
        writeResultLines(page, entry, title, totals);
    }

    std::string summary = "\r\n       ";
    summary += TotalLabel;
    summary += counted(totals.hits) + HitsWord + ", ";
    summary += counted(totals.pages) + " oldalon, ";
    summary += counted(totals.articles) + ArticlesWord;
    writeGeneratedPage(page, summary);
    totals.lines += 3;

    endGeneratedPage(page, static_cast<uint16_t>((totals.lines + PageLines - 1) / PageLines));
}

} // namespace kt
