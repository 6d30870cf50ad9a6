/*
 * Converts pictures between PNG files, palette indices and the PCX bytes of an issue, and reduces
 * RGB images to a limited set of palette entries. The PCX decoder reads the data twice, once as
 * whole padded lines and once in the reader's manner, and accepts a picture only when both give
 * the same pixels. Quantizing counts the colours of all the images together, cuts them into boxes,
 * writes the averages into the palette and then maps each pixel to its nearest permitted entry.
 * PNG errors come back through a long jump, which dictates where the objects in those functions
 * are set up.
 */
#include "pcx.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace ktb {

namespace {

constexpr size_t HeaderSize = 128;
constexpr size_t PaletteTail = 769;  // the marker 0Ch and 768 bytes

// Header words are stored low byte first: 3Fh 01h is 013Fh, or 319.
uint16_t word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

void putWord(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}

} // namespace

std::vector<uint8_t> encodePcx(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    // Lines are padded to an even number of bytes: a width of 5 gives 6, a width of 6 stays 6.
    const int bytesPerLine = w + (w & 1);
    std::vector<uint8_t> out(HeaderSize, 0);
    out[0] = 0x0A;  // maker
    out[1] = 5;     // version with a 256-colour palette at the end
    out[2] = 1;     // RLE
    out[3] = 8;     // bits per pixel
    // The header holds the last column and row, not the size, so a 320-pixel width is stored as
    // 319. The first column and row, at 4 and 6, stay zero.
    putWord(out, 8, w - 1);
    putWord(out, 10, h - 1);
    putWord(out, 12, 72);
    putWord(out, 14, 72);
    out[65] = 1;  // planes
    putWord(out, 66, bytesPerLine);
    putWord(out, 68, 1);  // colour palette
    // Only an estimate to save reallocations; single pixels of C0h and above take two bytes each,
    // and the vector grows if they are many.
    out.reserve(HeaderSize + size_t(w) * size_t(h) + PaletteTail + size_t(h) * 2);
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = picture.pixels.data() + size_t(y) * size_t(w);
        int x = 0;
        while (x < w) {
            uint8_t v = line[x];
            // A run stays within its line and stops at 63, the most that six bits hold: 70 equal
            // pixels become FFh v, C7h v.
            int run = 1;
            while (x + run < w && run < 63 && line[x + run] == v) ++run;
            // A byte above C0h would be read as a run count, so even a single such pixel needs a
            // run of one: C5h is written as C1h C5h. Lower values stand for themselves.
            if (run > 1 || v >= 0xC0) {
                out.push_back(uint8_t(0xC0 + run));
                out.push_back(v);
            } else {
                out.push_back(v);
            }
            x += run;
        }
        // Never joined to a run of zeros before it, since the reader skips one byte of the file
        // here and not one pixel.
        if (w & 1) out.push_back(0x00);  // the fill byte, a literal
    }
    out.push_back(0x0C);
    out.insert(out.end(), picture.palette.begin(), picture.palette.end());
    return out;
}

bool decodePcx(const std::vector<uint8_t>& pcx, Picture* picture, std::string* fault) {
    // Header, marker and palette take 128 + 769 = 897 bytes. With fewer, the fixed offsets used
    // below would lie outside the data.
    if (pcx.size() < HeaderSize + PaletteTail) {
        *fault = "not a PCX picture: " + std::to_string(pcx.size()) + " bytes";
        return false;
    }
    if (pcx[0] != 0x0A || pcx[2] != 1) {
        *fault = "not a run-length encoded PCX picture";
        return false;
    }
    if (pcx[1] != 5 || pcx[3] != 8 || pcx[65] != 1) {
        *fault = "not a 256-colour PCX (version 5, 8 bits, 1 plane): version " + std::to_string(pcx[1]) +
                 ", " + std::to_string(pcx[3]) + " bits, " + std::to_string(pcx[65]) + " planes";
        return false;
    }
    const int xmin = word(pcx, 4), ymin = word(pcx, 6), xmax = word(pcx, 8), ymax = word(pcx, 10);
    if (xmax < xmin || ymax < ymin) {
        *fault = "empty picture area in the header";
        return false;
    }
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    const int bytesPerLine = word(pcx, 66);
    // The padding must be the least that makes the line even; a wider one is valid in other PCX
    // files but would shift the reader, which skips at most one byte a line.
    if (bytesPerLine != w + (w & 1)) {
        *fault = "bytes per line is " + std::to_string(bytesPerLine) + ", the width " + std::to_string(w) +
                 " needs " + std::to_string(w + (w & 1));
        return false;
    }
    // The palette is found from the end of the file, so bytes added after it would hide the
    // marker.
    const size_t markerAt = pcx.size() - PaletteTail;
    if (pcx[markerAt] != 0x0C) {
        *fault = "no palette marker 0Ch before the last 768 bytes";
        return false;
    }
    const uint8_t* data = pcx.data() + HeaderSize;
    const size_t length = markerAt - HeaderSize;

    // How any PCX reader takes it: whole lines of bytesPerLine.
    const size_t expected = size_t(bytesPerLine) * size_t(h);
    std::vector<uint8_t> lines;
    lines.reserve(expected);
    size_t at = 0;
    while (lines.size() < expected && at < length) {
        uint8_t b = data[at++];
        // C0h itself would be a run of zero, and is taken as a plain pixel here and in the second
        // reading.
        if (b > 0xC0) {
            if (at >= length) break;
            uint8_t v = data[at++];
            lines.insert(lines.end(), size_t(b - 0xC0), v);
        } else {
            lines.push_back(b);
        }
    }
    if (lines.size() < expected) {
        *fault = "the image data ends before the last line";
        return false;
    }
    // A last run may overshoot the final line, or bytes may be left before the marker. Both are
    // refused, so the data must end exactly where the pixels do.
    if (lines.size() > expected || at != length) {
        *fault = "image data runs past the last line";
        return false;
    }

    // How the reader takes it: W pixels a line, exactly one byte skipped after
    // each line of an odd width, until the marker.
    std::vector<uint8_t> drawn;
    drawn.reserve(size_t(w) * size_t(h));
    bool same = true;
    at = 0;
    // Counts from 1 to w, the place of the next pixel in its line.
    int column = 1;
    while (at < length && same) {
        uint8_t b = data[at++];
        int count = 1;
        uint8_t v = b;
        if (b > 0xC0) {
            count = b - 0xC0;
            if (at >= length) { same = false; break; }  // its value would be the marker
            v = data[at++];
        }
        for (int k = 0; k < count; ++k) {
            drawn.push_back(v);
            if (++column > w) {
                column = 1;
                // The skip happens inside the run. With a width of 5, a run of 6 ends the line at
                // its fifth pixel, skips the next code byte and puts its sixth pixel on the
                // following line. The first reading takes that sixth value as padding, so the two
                // results part.
                if (w & 1) ++at;
            }
        }
        // Stops soon after too many pixels, as no later data could make the picture right again.
        if (drawn.size() > size_t(w) * size_t(h)) same = false;
    }
    // A skip at the last line can also carry the position beyond the marker, which this catches as
    // well.
    if (at != length || drawn.size() != size_t(w) * size_t(h)) same = false;
    picture->width = w;
    picture->height = h;
    picture->pixels.resize(size_t(w) * size_t(h));
    // Copies w bytes of each padded line, which leaves the fill byte out of the pixels.
    for (int y = 0; y < h; ++y)
        std::memcpy(picture->pixels.data() + size_t(y) * size_t(w), lines.data() + size_t(y) * size_t(bytesPerLine),
                    size_t(w));
    if (same) same = drawn == picture->pixels;
    if (!same) {
        *fault = w & 1 ? "the reader would decode it differently: with an odd width every line must end "
                         "its runs and be followed by one literal fill byte"
                       : "the reader would decode it differently";
        return false;
    }
    // Copied only on success; after a mismatch the caller's picture has the new size and pixels
    // but its former palette.
    std::memcpy(picture->palette.data(), pcx.data() + markerAt + 1, 768);
    return true;
}

namespace {

// Owns the libpng structures and the open file of one reading, so every return from readPng
// releases them. It also carries the error text across the jump.
struct PngReading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    char message[200] = "";
    ~PngReading() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// libpng does not allow an error handler to return. The text is copied first, cut to the 200-byte
// buffer, and the jump lands in the setjmp branch of readPng.
void pngError(png_structp png, png_const_charp text) {
    auto* r = static_cast<PngReading*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", text);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

} // namespace

bool readPng(const std::string& path, bool* indexed, Picture* picture, RgbImage* rgb, std::string* fault) {
    PngReading r;
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        *fault = "cannot open";
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) {
        *fault = "out of memory";
        return false;
    }
    // Both are set up ahead of the setjmp, so a jump back to it passes over no object whose
    // destructor has still to run.
    std::vector<uint8_t>* target = nullptr;
    std::vector<png_bytep> rows;
    // Exactly one of the two results is filled below; clearing both keeps old pixels from being
    // taken for new ones.
    picture->pixels.clear();
    rgb->rgb.clear();
    if (setjmp(png_jmpbuf(r.png))) {
        *fault = std::string("not a readable PNG: ") + r.message;
        return false;
    }
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
    // The limit bounds the buffer to 4096 * 4096 * 3 = 50,331,648 bytes. The jump takes the same
    // way out as an error from libpng.
    if (w == 0 || h == 0 || w > 4096 || h > 4096) {
        std::snprintf(r.message, sizeof r.message, "size %ux%u", unsigned(w), unsigned(h));
        png_longjmp(r.png, 1);
    }
    const int colourType = png_get_color_type(r.png, r.info);
    size_t channels;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        *indexed = true;
        // Spreads indices of 1, 2 or 4 bits to one byte each, while the index values stay as they
        // are.
        png_set_packing(r.png);
        picture->width = int(w);
        picture->height = int(h);
        // A PNG palette may have fewer than 256 entries; the rest stay black.
        picture->palette.fill(0);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(r.png, r.info, &entries, &count) & PNG_INFO_PLTE) {
            for (int i = 0; i < count && i < 256; ++i) {
                picture->palette[size_t(i) * 3] = entries[i].red;
                picture->palette[size_t(i) * 3 + 1] = entries[i].green;
                picture->palette[size_t(i) * 3 + 2] = entries[i].blue;
            }
        }
        target = &picture->pixels;
        channels = 1;
    } else {
        *indexed = false;
        // These four steps bring grey, 16-bit and transparent images to three 8-bit bytes a pixel.
        // Transparency is dropped, not blended with a background.
        png_set_expand(r.png);
        png_set_strip_16(r.png);
        png_set_strip_alpha(r.png);
        png_set_gray_to_rgb(r.png);
        rgb->width = int(w);
        rgb->height = int(h);
        target = &rgb->rgb;
        channels = 3;
    }
    png_set_interlace_handling(r.png);
    // Must follow the transformations, because only then does the row size asked for next describe
    // the converted rows.
    png_read_update_info(r.png, r.info);
    // The row pointers below assume rows without gaps; a longer row would be written over the
    // start of the next.
    if (png_get_rowbytes(r.png, r.info) != w * channels) {
        std::snprintf(r.message, sizeof r.message, "unexpected row layout");
        png_longjmp(r.png, 1);
    }
    target->resize(size_t(w) * size_t(h) * channels);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = target->data() + size_t(y) * w * channels;
    png_read_image(r.png, rows.data());
    png_read_end(r.png, nullptr);
    return true;
}

namespace {

bool writePng(const std::string& path, int width, int height, bool indexed, const Palette* palette,
              const std::vector<uint8_t>& data) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before the setjmp, and sized here, so the part that can jump creates no vector.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    bool ok = png && info;
    // An error inside libpng returns here with a nonzero value; the cleanup below then runs as it
    // does after success.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colours[256];
        if (indexed) {
            for (int i = 0; i < 256; ++i)
                colours[i] = {(*palette)[size_t(i) * 3], (*palette)[size_t(i) * 3 + 1], (*palette)[size_t(i) * 3 + 2]};
            png_set_PLTE(png, info, colours, 256);
        }
        png_write_info(png, info);
        const size_t stride = size_t(width) * (indexed ? 1 : 3);
        // libpng asks for pointers to changeable rows but only reads them when writing, hence the
        // cast.
        for (int y = 0; y < height; ++y) rows[size_t(y)] = const_cast<png_bytep>(data.data() + size_t(y) * stride);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // fclose comes first so that the file is closed even after an error, and a failure to flush
    // the last bytes counts as one.
    return std::fclose(file) == 0 && ok;
}

} // namespace

bool writeIndexedPng(const std::string& path, const Picture& picture) {
    return writePng(path, picture.width, picture.height, true, &picture.palette, picture.pixels);
}

bool writeRgbPng(const std::string& path, const RgbImage& image) {
    return writePng(path, image.width, image.height, false, nullptr, image.rgb);
}

namespace {

struct ColourCount {
    uint32_t rgb;
    uint32_t count;
};

// Channel 0 is red, 1 green, 2 blue: for 123456h, channel 1 shifts by 8 and gives 34h.
int channel(uint32_t rgb, int c) { return int((rgb >> (16 - 8 * c)) & 0xFF); }

// Median cut over the weighted colours, into at most n boxes.
std::vector<uint32_t> medianCut(std::vector<ColourCount> colours, size_t n) {
    std::vector<uint32_t> result;
    if (colours.empty() || n == 0) return result;
    // With enough entries for all, the colours are kept exactly and nothing is averaged.
    if (colours.size() <= n) {
        for (const ColourCount& c : colours) result.push_back(c.rgb);
        return result;
    }
    // A half-open range of colours. The boxes together cover the list without overlap, which lets
    // one be sorted without touching the others.
    struct Box {
        size_t begin, end;
    };
    std::vector<Box> boxes = {{0, colours.size()}};
    auto widest = [&](const Box& b, int* axis) {
        // Starting below zero makes sure axis is set even for a range of 0. Equal ranges go to the
        // earlier channel, red before green before blue.
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) {
                lo = std::min(lo, channel(colours[i].rgb, c));
                hi = std::max(hi, channel(colours[i].rgb, c));
            }
            if (hi - lo > best) {
                best = hi - lo;
                *axis = c;
            }
        }
        return best;
    };
    while (boxes.size() < n) {
        int bestRange = 0, bestAxis = 0;
        size_t bestBox = boxes.size();
        for (size_t k = 0; k < boxes.size(); ++k) {
            // A box of one colour cannot be split. When only such boxes remain, the loop ends with
            // fewer than n.
            if (boxes[k].end - boxes[k].begin < 2) continue;
            int axis = 0;
            int range = widest(boxes[k], &axis);
            if (range > bestRange) {
                bestRange = range;
                bestAxis = axis;
                bestBox = k;
            }
        }
        if (bestBox == boxes.size()) break;
        Box b = boxes[bestBox];
        std::sort(colours.begin() + long(b.begin), colours.begin() + long(b.end),
                  [&](const ColourCount& x, const ColourCount& y) {
                      int cx = channel(x.rgb, bestAxis), cy = channel(y.rgb, bestAxis);
                      // Equal channel values are ordered by the whole colour, so the same image
                      // gives the same palette with any std::sort.
                      return cx != cy ? cx < cy : x.rgb < y.rgb;
                  });
        uint64_t total = 0;
        for (size_t i = b.begin; i < b.end; ++i) total += colours[i].count;
        uint64_t half = 0;
        size_t cut = b.begin + 1;
        // Cuts where half of the pixels are reached, not half of the colours, and leaves at least
        // one colour on either side. Counts 1, 1, 8 total 10: the sum is only 2 when the loop
        // ends, so the cut falls before the 8.
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            half += colours[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        boxes[bestBox] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    for (const Box& b : boxes) {
        uint64_t sum[3] = {0, 0, 0}, weight = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += uint64_t(channel(colours[i].rgb, c)) * colours[i].count;
            weight += colours[i].count;
        }
        uint32_t rgb = 0;
        // A mean weighted by pixels and rounded to nearest: value 10 once and 20 three times give
        // (70 + 2) / 4 = 18.
        for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | uint32_t((sum[c] + weight / 2) / weight);
        result.push_back(rgb);
    }
    return result;
}

uint32_t pixelAt(const RgbImage& image, size_t i) {
    return uint32_t(image.rgb[i * 3]) << 16 | uint32_t(image.rgb[i * 3 + 1]) << 8 | image.rgb[i * 3 + 2];
}

} // namespace

std::vector<uint8_t> mapToPalette(const RgbImage& image, const Palette& palette, const std::vector<int>& entries) {
    // Without permitted entries the image becomes all zeros, still of the right size.
    std::vector<uint8_t> out(size_t(image.width) * size_t(image.height), entries.empty() ? 0 : uint8_t(entries[0]));
    if (entries.empty()) return out;
    // Remembers the answer for each colour, so the search through the entries runs once per
    // distinct colour and not once per pixel.
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t rgb = pixelAt(image, i);
        auto found = nearest.find(rgb);
        if (found != nearest.end()) {
            out[i] = found->second;
            continue;
        }
        long best = -1;
        int bestEntry = entries[0];
        for (int e : entries) {
            long d = 0;
            for (int c = 0; c < 3; ++c) {
                long diff = long(channel(rgb, c)) - long(palette[size_t(e) * 3 + size_t(c)]);
                d += diff * diff;
            }
            // Compares squared distances. Only a strictly smaller one replaces the best, so the
            // entry listed first wins a tie.
            if (best < 0 || d < best) {
                best = d;
                bestEntry = e;
            }
        }
        nearest[rgb] = uint8_t(bestEntry);
        out[i] = uint8_t(bestEntry);
    }
    return out;
}

std::vector<std::vector<uint8_t>> quantize(const std::vector<const RgbImage*>& images,
                                           const std::vector<int>& slots, const std::vector<int>& extra,
                                           Palette* palette) {
    // An ordered map, so the colours reach the median cut in the same order on every run.
    std::map<uint32_t, uint32_t> histogram;
    for (const RgbImage* image : images)
        for (size_t i = 0; i < size_t(image->width) * size_t(image->height); ++i) ++histogram[pixelAt(*image, i)];
    // Colours that an extra entry already shows exactly need no slot.
    std::vector<ColourCount> colours;
    for (auto [rgb, count] : histogram) {
        bool fixed = false;
        for (int e : extra) {
            uint32_t have = uint32_t((*palette)[size_t(e) * 3]) << 16 | uint32_t((*palette)[size_t(e) * 3 + 1]) << 8 |
                            (*palette)[size_t(e) * 3 + 2];
            if (have == rgb) fixed = true;
        }
        if (!fixed) colours.push_back({rgb, count});
    }
    std::vector<uint32_t> chosen = medianCut(colours, slots.size());
    for (size_t k = 0; k < slots.size(); ++k) {
        // Slots with no colour to hold are set to black, whatever the palette had there.
        uint32_t rgb = k < chosen.size() ? chosen[k] : 0;
        for (int c = 0; c < 3; ++c) (*palette)[size_t(slots[k]) * 3 + size_t(c)] = uint8_t(channel(rgb, c));
    }
    // The extra entries come first and so win ties against the slots.
    std::vector<int> entries = extra;
    // Leaves out the blackened slots, but keeps one when no colour was chosen, so the list is not
    // empty while there is a slot.
    for (size_t k = 0; k < slots.size() && k < std::max<size_t>(chosen.size(), 1); ++k) entries.push_back(slots[k]);
    std::vector<std::vector<uint8_t>> mapped;
    for (const RgbImage* image : images) mapped.push_back(mapToPalette(*image, *palette, entries));
    return mapped;
}

} // namespace ktb
