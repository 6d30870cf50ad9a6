// The program's 8x16 font and text drawing, straight into the banked window.
#include "screen/font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/state.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "screen/vesa.h"

namespace kt {

namespace {

constexpr uint32_t CellLines = 16;

// For every glyph row byte, eight bytes of 0xFF (bit set) or 0x00 (clear),
// leftmost pixel (bit 7) in the lowest address. A row is then one 8-byte store.
constexpr std::array<uint64_t, 256> makeRowMasks() {
    std::array<uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        uint64_t mask = 0;
        for (int c = 0; c < 8; ++c) {
            if (bits & (0x80 >> c)) mask |= uint64_t{0xFF} << (8 * c);
        }
        masks[bits] = mask;
    }
    return masks;
}
constexpr std::array<uint64_t, 256> RowMasks = makeRowMasks();

// The masks are laid out for a little-endian store; a big-endian host would
// need them reversed, so say so at compile time instead of drawing mirrored.
static_assert(std::endian::native == std::endian::little);

// The 16 drawn rows of every glyph already spread into row masks, so a cell
// costs no table walk per row and two rows come in one 16-byte load.
struct GlyphMasks {
    alignas(16) uint64_t rows[256][CellLines];
};

GlyphMasks makeGlyphMasks() {
    GlyphMasks masks{};
    for (int g = 0; g < 256; ++g) {
        for (uint32_t r = 0; r < CellLines; ++r) masks.rows[g][r] = RowMasks[FontGlyphs[g][r]];
    }
    return masks;
}

// The font is constant-initialized, so it is complete before this runs.
const GlyphMasks glyphMasks = makeGlyphMasks();

inline const uint64_t* masksOf(uint8_t character) { return glyphMasks.rows[character]; }

// Set bits take the foreground, clear ones the background.
inline uint64_t rowPixels(uint64_t mask, uint64_t bgBytes, uint64_t diffBytes) {
    return bgBytes ^ (mask & diffBytes);
}

inline void storeRow(uint8_t* at, uint64_t pixels) { std::memcpy(at, &pixels, 8); }

// The direct path: rows 15 up to 0, from the bottom row's left pixel up one
// line per row, all in the window as it stands.
inline void drawCellRows(uint8_t* bottom, const uint64_t* masks, uint64_t bgBytes, uint64_t diffBytes) {
#if defined(__SSE2__)
    const __m128i bg = _mm_set1_epi64x(static_cast<long long>(bgBytes));
    const __m128i diff = _mm_set1_epi64x(static_cast<long long>(diffBytes));
    for (int pair = 7; pair >= 0; --pair) {
        const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(masks + 2 * pair));
        const __m128i pixels = _mm_xor_si128(bg, _mm_and_si128(m, diff));
        // Row 2p+1 lies one line below row 2p; rows go bottom up as on the other path.
        uint8_t* lower = bottom - ptrdiff_t(14 - 2 * pair) * ScreenWidth;
        // Rows land at any byte: stored through memcpy, which makes no alignment claim.
        storeRow(lower, static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pixels, pixels))));
        storeRow(lower - ScreenWidth, static_cast<uint64_t>(_mm_cvtsi128_si64(pixels)));
    }
#else
    for (int row = 15; row >= 0; --row) {
        storeRow(bottom, rowPixels(masks[row], bgBytes, diffBytes));
        bottom -= ScreenWidth;
    }
#endif
}

} // namespace

namespace {

// The row-by-row path, out of line so that the direct path keeps its
// registers: it changes banks per row, and a row across a bank boundary is
// written as two copies, one on each side.
[[gnu::noinline]] void drawCellRowByRow(uint16_t bottomLine, uint16_t left, uint8_t foreground, uint8_t background,
                                        uint8_t character) {
    const uint64_t* masks = masksOf(character);
    const uint64_t bgBytes = uint64_t{background} * 0x0101010101010101ull;
    const uint64_t diffBytes = uint64_t{static_cast<uint8_t>(foreground ^ background)} * 0x0101010101010101ull;
    // The window moves only here; take it again after a move.
    uint8_t* window = pc::videoWindow();
    uint8_t bank = displayState.currentBank;
    for (int row = 15; row >= 0; --row) {
        const uint16_t line = static_cast<uint16_t>(bottomLine - (15 - row));
        const uint32_t rowLeft = uint32_t{line} * ScreenWidth + left;
        const uint32_t rowBank = bankOf(rowLeft);
        // R + 8, not R + 7: a row ending on a bank's last byte is split too.
        if (bankOf(rowLeft + 8) == rowBank) {
            if (static_cast<uint8_t>(rowBank) != bank) {
                selectWriteBank(static_cast<uint16_t>(rowBank));
                window = pc::videoWindow();
                bank = displayState.currentBank;
            }
            // The rows above lie in this bank too as far as its start (and
            // line 0): stored at once, with no test per row.
            const uint32_t offset = bankOffsetOf(rowLeft);
            const uint32_t inBank = std::min<uint32_t>(offset / ScreenWidth, line);
            const int last = std::max<int>(0, row - static_cast<int>(inBank));
            uint8_t* at = window + offset;
            storeRow(at, rowPixels(masks[row], bgBytes, diffBytes));
            while (row > last) {
                --row;
                at -= ScreenWidth;
                storeRow(at, rowPixels(masks[row], bgBytes, diffBytes));
            }
        } else {
            // Across a bank's edge: the row's part in this bank, then the rest
            // at the start of the next, as putPixel would place them pixel by
            // pixel (left to right, the window moved where the bank changes).
            const uint64_t pixels = rowPixels(masks[row], bgBytes, diffBytes);
            uint8_t bytes[8];
            std::memcpy(bytes, &pixels, 8);
            const uint32_t here = bankBytes - bankOffsetOf(rowLeft);  // 1..8
            if (static_cast<uint8_t>(rowBank) != bank) selectWriteBank(static_cast<uint16_t>(rowBank));
            std::memcpy(pc::videoWindow() + bankOffsetOf(rowLeft), bytes, here);
            if (here < 8) {
                selectWriteBank(static_cast<uint16_t>(rowBank + 1));
                std::memcpy(pc::videoWindow(), bytes + here, 8 - here);
            }
            window = pc::videoWindow();
            bank = displayState.currentBank;
        }
    }
}

} // namespace

namespace {

inline uint64_t spread(uint8_t colour) { return uint64_t{colour} * 0x0101010101010101ull; }

// Where a cell's bottom row starts, and whether all of the cell lies in the
// bank of that byte (then it is drawn in the window as it stands).
struct CellPlace {
    uint16_t bottomLine, left;
    uint32_t bottomLeft, bank;
    bool direct;
};

inline CellPlace placeOf(uint16_t x, uint16_t y) {
    CellPlace c;
    c.bottomLine = static_cast<uint16_t>(y + 14);
    c.left = static_cast<uint16_t>(x - 1);
    c.bottomLeft = uint32_t{c.bottomLine} * ScreenWidth + c.left;
    c.bank = bankOf(c.bottomLeft);
    // Its top row's first byte and its bottom row's last one in that bank:
    // the rows between lie between them.
    c.direct = c.bottomLine >= CellLines - 1 && bankOf(c.bottomLeft + 7) == c.bank &&
               bankOf(c.bottomLeft - (CellLines - 1) * ScreenWidth) == c.bank;
    return c;
}

inline void drawPlaced(const CellPlace& c, uint8_t foreground, uint8_t background, uint8_t character) {
    if (c.direct) {
        if (static_cast<uint8_t>(c.bank) != displayState.currentBank) selectWriteBank(static_cast<uint16_t>(c.bank));
        drawCellRows(pc::videoWindow() + bankOffsetOf(c.bottomLeft), masksOf(character), spread(background),
                     spread(static_cast<uint8_t>(foreground ^ background)));
    } else {
        drawCellRowByRow(c.bottomLine, c.left, foreground, background, character);
    }
}

#if defined(__SSE2__)
// Two side-by-side cells of one bank, each row of both in one 16-byte store,
// bottom row first as for a single cell. The two never overlap, so the
// bytes are those of drawing the left one and then the right one.
inline void drawCellPairRows(uint8_t* bottom, const uint64_t* leftMasks, const uint64_t* rightMasks,
                             uint64_t bgBytes, uint64_t leftDiff, uint64_t rightDiff) {
    const __m128i bg = _mm_set1_epi64x(static_cast<long long>(bgBytes));
    const __m128i diff = _mm_set_epi64x(static_cast<long long>(rightDiff), static_cast<long long>(leftDiff));
    for (int pair = 7; pair >= 0; --pair) {
        const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(leftMasks + 2 * pair));
        const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(rightMasks + 2 * pair));
        // Row 2p of both cells, then row 2p+1 of both.
        const __m128i upper = _mm_xor_si128(bg, _mm_and_si128(_mm_unpacklo_epi64(l, r), diff));
        const __m128i lower = _mm_xor_si128(bg, _mm_and_si128(_mm_unpackhi_epi64(l, r), diff));
        uint8_t* lowerRow = bottom - ptrdiff_t(14 - 2 * pair) * ScreenWidth;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowerRow), lower);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowerRow - ScreenWidth), upper);
    }
}
#endif

#if defined(__x86_64__)
// Four side-by-side cells of one bank, each row of all four in one 32-byte
// store, bottom row first as for a single cell; whole fours only, and the
// count drawn is returned. Built for AVX2 and taken only where the processor
// has it: a page's text then takes half the instructions.
[[gnu::target("avx2")]] size_t drawCellQuads(uint8_t* bottom, const uint8_t* characters, const uint8_t* colours,
                                             size_t step, size_t count, uint8_t background) {
    const __m256i bg = _mm256_set1_epi8(static_cast<char>(background));
    size_t k = 0;
    for (; k + 3 < count; k += 4, bottom += 32) {
        const uint64_t* a = masksOf(characters[k]);
        const uint64_t* b = masksOf(characters[k + 1]);
        const uint64_t* c = masksOf(characters[k + 2]);
        const uint64_t* d = masksOf(characters[k + 3]);
        const __m256i diff = _mm256_set_epi64x(
            static_cast<long long>(spread(static_cast<uint8_t>(colours[(k + 3) * step] ^ background))),
            static_cast<long long>(spread(static_cast<uint8_t>(colours[(k + 2) * step] ^ background))),
            static_cast<long long>(spread(static_cast<uint8_t>(colours[(k + 1) * step] ^ background))),
            static_cast<long long>(spread(static_cast<uint8_t>(colours[k * step] ^ background))));
        if (k > 0) pc::disableInterrupts();
        for (int pair = 7; pair >= 0; --pair) {
            // Rows 2p and 2p+1 of a with those of c in the high half, b with d:
            // the low quadwords of each half are then row 2p of a, b, c, d.
            const __m256i ac = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(a + 2 * pair))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(c + 2 * pair)), 1);
            const __m256i bd = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(b + 2 * pair))),
                _mm_load_si128(reinterpret_cast<const __m128i*>(d + 2 * pair)), 1);
            const __m256i upper = _mm256_xor_si256(bg, _mm256_and_si256(_mm256_unpacklo_epi64(ac, bd), diff));
            const __m256i lower = _mm256_xor_si256(bg, _mm256_and_si256(_mm256_unpackhi_epi64(ac, bd), diff));
            uint8_t* lowerRow = bottom - ptrdiff_t(14 - 2 * pair) * ScreenWidth;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lowerRow), lower);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lowerRow - ScreenWidth), upper);
        }
        pc::enableInterrupts();
    }
    return k;
}

bool detectQuadStores() {
    __builtin_cpu_init();  // this may run before the constructor that would do it
    return __builtin_cpu_supports("avx2");
}
const bool quadStoresPresent = detectQuadStores();
bool quadStores = quadStoresPresent;
#endif

} // namespace

bool quadStoresAvailable() {
#if defined(__x86_64__)
    return quadStoresPresent;
#else
    return false;
#endif
}

void useQuadStores([[maybe_unused]] bool on) {
#if defined(__x86_64__)
    quadStores = on && quadStoresPresent;
#endif
}

void drawGlyph(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, uint8_t character) {
    pc::disableInterrupts();
    drawPlaced(placeOf(x, y), foreground, background, character);
    pc::enableInterrupts();
}

namespace {

// Colours: one for every cell, or (step 0) one for all.
inline void drawRun(uint16_t x, uint16_t y, uint8_t background, const uint8_t* characters, const uint8_t* colours,
                    size_t step, size_t count) {
    const uint64_t bgBytes = spread(background);
    for (size_t i = 0; i < count;) {
        const uint16_t cellLeft = static_cast<uint16_t>(x + 8 * i);
        const CellPlace c = placeOf(cellLeft, y);
        pc::disableInterrupts();
        if (!c.direct) {
            drawPlaced(c, colours[i * step], background, characters[i]);
            pc::enableInterrupts();
            ++i;
            continue;
        }
        // The cells from here on are direct in this bank too as long as their
        // right edge stays in it (their tops lie further right still) and x
        // does not wrap: one window choice for all of them, no tests per cell.
        const uint64_t bankEnd = (uint64_t{c.bank} + 1) * bankBytes;
        size_t group = static_cast<size_t>((bankEnd - 8 - c.bottomLeft) / 8) + 1;
        if (cellLeft == 0) group = 1;  // its left edge wrapped below zero
        group = std::min({group, count - i, static_cast<size_t>((0xFFFFu - cellLeft) / 8) + 1});
        if (static_cast<uint8_t>(c.bank) != displayState.currentBank) selectWriteBank(static_cast<uint16_t>(c.bank));
        uint8_t* bottom = pc::videoWindow() + bankOffsetOf(c.bottomLeft);
        // Interrupts are off for one glyph, or for the cells side by side drawn as one.
        size_t k = 0;
#if defined(__x86_64__)
        if (quadStores && group >= 4) {
            k = drawCellQuads(bottom, characters + i, colours + i * step, step, group, background);
            bottom += 8 * k;
        }
#endif
#if defined(__SSE2__)
        for (; k + 1 < group; k += 2, bottom += 16) {
            if (k > 0) pc::disableInterrupts();
            drawCellPairRows(bottom, masksOf(characters[i + k]), masksOf(characters[i + k + 1]), bgBytes,
                             spread(static_cast<uint8_t>(colours[(i + k) * step] ^ background)),
                             spread(static_cast<uint8_t>(colours[(i + k + 1) * step] ^ background)));
            pc::enableInterrupts();
        }
#endif
        for (; k < group; ++k, bottom += 8) {
            if (k > 0) pc::disableInterrupts();
            drawCellRows(bottom, masksOf(characters[i + k]), bgBytes,
                         spread(static_cast<uint8_t>(colours[(i + k) * step] ^ background)));
            pc::enableInterrupts();
        }
        i += group;
    }
}

} // namespace

void drawGlyphRun(uint16_t x, uint16_t y, uint8_t background, const uint8_t* characters, const uint8_t* colours,
                  size_t count) {
    drawRun(x, y, background, characters, colours, 1, count);
}

void drawGlyphRunInColour(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background,
                          const uint8_t* characters, size_t count) {
    drawRun(x, y, background, characters, &foreground, 0, count);
}

void drawText(uint16_t x, uint16_t y, uint8_t foreground, uint8_t background, std::string_view text) {
    // A stored string holds at most 255 characters.
    const size_t length = text.size() < 255 ? text.size() : 255;
    drawGlyphRunInColour(x, y, foreground, background, reinterpret_cast<const uint8_t*>(text.data()), length);
}

} // namespace kt
