// Pictures: 256-colour RLE PCX as the reader's decoder reads it, PNG input,
// and quantizing into the palette entries a picture's role allows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ktb {

using Palette = std::array<uint8_t, 768>;  // 256 triples of 8-bit red, green, blue

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height palette indices, line by line
    Palette palette{};
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height triples
};

// Version 5, 8 bits, 1 plane, RLE; runs end at line ends and the fill byte of
// an odd width is one literal right after the line, so the reader's decoder
// (which skips exactly one byte at each line end) reads it too.
std::vector<uint8_t> encodePcx(const Picture& picture);

// Reads a PCX that the reader can show; false with a message for any other.
bool decodePcx(const std::vector<uint8_t>& pcx, Picture* picture, std::string* fault);

// A PNG file: an indexed one (indices and palette kept) or any other (as RGB).
bool readPng(const std::string& path, bool* indexed, Picture* picture, RgbImage* rgb, std::string* fault);

// Writes an 8-bit indexed PNG of a picture, or an RGB one of an image.
bool writeIndexedPng(const std::string& path, const Picture& picture);
bool writeRgbPng(const std::string& path, const RgbImage& image);

// Chooses colours for the entries in slots from every image together (entries
// outside slots keep what palette holds) and returns each image mapped onto
// them; mapping may also use the entries listed in extra.
std::vector<std::vector<uint8_t>> quantize(const std::vector<const RgbImage*>& images,
                                           const std::vector<int>& slots, const std::vector<int>& extra,
                                           Palette* palette);

// Maps an image onto the given entries of a fixed palette (nearest colour).
std::vector<uint8_t> mapToPalette(const RgbImage& image, const Palette& palette, const std::vector<int>& entries);

} // namespace ktb
