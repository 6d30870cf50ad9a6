// 256-colour PCX pictures decoded from the archive straight into the video
// window, 30000 bytes of encoded data at a time.
#include "screen/pcx.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "common/state.h"
#include "archive/export.h"
#include "pc/video.h"
#include "screen/vesa.h"

namespace kt {

uint8_t pictureHeader[128];
uint16_t pictureWidth = 0;
uint16_t pictureHeight = 0;

namespace {

constexpr uint32_t BlockBytes = WindowSize;
constexpr int32_t HeaderBytes = 128;
constexpr int32_t PaletteBytes = 768;
constexpr uint8_t RunMarker = 0xC0;  // above it: a run; up to it: one pixel

// Finds the picture and reads its header; 0 when the name is not in the directory.
int readPictureHeader(std::string_view name) {
    std::string upper(name);
    upperCaseName(upper);
    const int entry = findEntry(upper);
    if (entry == 0) return 0;
    readArchiveBytes(entry, 0, pictureHeader, HeaderBytes);
    auto field = [](int at) {
        return static_cast<uint16_t>(pictureHeader[at] | (pictureHeader[at + 1] << 8));
    };
    pictureWidth = static_cast<uint16_t>(field(8) - field(4) + 1);
    pictureHeight = static_cast<uint16_t>(field(10) - field(6) + 1);
    return entry;
}

void loadPalette(int entry, int firstIndex) {
    uint8_t palette[PaletteBytes] = {};
    readArchiveBytes(entry, ArchiveDirectory[entry].size - PaletteBytes, palette, PaletteBytes);
    for (int i = firstIndex; i < 256; ++i) {
        setPaletteEntry(static_cast<uint8_t>(i), palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
    }
}

struct Decoder {
    int entry = 0;
    int32_t size = 0;
    uint32_t index = BlockBytes;  // in TransferBuffer, from 0; BlockBytes and above: used up
    int32_t consumed = HeaderBytes + PaletteBytes;
    bool stopOnEmptyBlock = false;
    bool anyBlockRead = false;
    uint32_t lastBlockCount = 0;
};

void nextBlock(Decoder& d) {
    d.lastBlockCount = d.anyBlockRead ? readNextArchiveBytes(TransferBuffer, BlockBytes)
                                      : readArchiveBytes(d.entry, HeaderBytes, TransferBuffer, BlockBytes);
    d.anyBlockRead = true;
    d.index -= BlockBytes;
}

inline uint8_t takeByte(Decoder& d) {
    if (d.index >= BlockBytes) nextBlock(d);
    return TransferBuffer[d.index++];
}

// Pixels in plain linear order from address 0, bank after bank.
struct LinearSink {
    uint8_t* window;
    uint32_t offset = 0;
    uint16_t bank = 0;

    uint32_t room() const { return bankBytes - offset; }
    void advance(uint32_t n, Decoder&) {
        offset += n;
        if (offset == bankBytes) {
            ++bank;
            selectWriteBank(bank);
            window = pc::videoWindow();
            offset = 0;
        }
    }
};

// Pixels in lines of W, each line P - W bytes after the last one's end.
struct PlacedSink {
    uint8_t* window;
    uint32_t offset;
    uint16_t bank;
    uint32_t width;
    uint16_t lineSkip;
    uint32_t column = 1;

    uint32_t room() const {
        // A width of 0 ends a line after every pixel.
        const uint32_t lineLeft = column <= width ? width - column + 1 : 1;
        return std::min(bankBytes - offset, lineLeft);
    }
    void advance(uint32_t n, Decoder& d) {
        offset += n;
        if (offset == bankBytes) {
            ++bank;
            selectWriteBank(bank);
            window = pc::videoWindow();
            offset = 0;
        }
        column += n;
        if (column > width) {
            column = 1;
            offset += lineSkip;
            if (offset >= bankBytes) {
                ++bank;
                selectWriteBank(bank);
                window = pc::videoWindow();
                offset -= bankBytes;
            }
            if (width & 1) {  // the fill byte, even in the middle of a run
                ++d.index;
                ++d.consumed;
            }
        }
    }
};

// Every write stays below offset bankBytes of the window: each piece is cut at
// the sink's room, which ends at the bank's last byte.
template <class Sink>
void decode(Decoder& d, Sink& sink) {
    const int32_t last = d.size - 1;
    while (d.consumed < last) {
        if (d.stopOnEmptyBlock && d.anyBlockRead && d.lastBlockCount == 0) break;
        if (d.index >= BlockBytes) nextBlock(d);
        const uint8_t code = TransferBuffer[d.index];
        if (code <= RunMarker) {
            // A row of single pixels taken at once: as far as the block, the
            // end of the image and the sink's next bank or line end allow.
            uint32_t limit = std::min({sink.room(), BlockBytes - d.index, static_cast<uint32_t>(last - d.consumed)});
            if (d.stopOnEmptyBlock && d.lastBlockCount == 0) limit = 1;
            const uint8_t* codes = TransferBuffer + d.index;
            uint32_t count = 1;
            while (count < limit && codes[count] <= RunMarker) ++count;
            std::memcpy(sink.window + sink.offset, codes, count);
            d.index += count;
            d.consumed += static_cast<int32_t>(count);
            sink.advance(count, d);
        } else {
            ++d.index;
            d.consumed += 2;
            uint32_t length = code & 0x3F;
            const uint8_t value = takeByte(d);
            while (length > 0) {
                const uint32_t piece = std::min(length, sink.room());
                std::memset(sink.window + sink.offset, value, piece);
                sink.advance(piece, d);
                length -= piece;
            }
        }
    }
}

} // namespace

void showFullScreenPicture(std::string_view name) {
    const int entry = readPictureHeader(name);
    if (entry == 0) return;  // not in the directory: nothing is drawn
    if (pictureWidth == 320 && pictureHeight == 200) setMode13();
    blackenPalette();
    selectWriteBank(0);

    Decoder d;
    d.entry = entry;
    d.size = ArchiveDirectory[entry].size;
    LinearSink sink{pc::videoWindow()};
    decode(d, sink);

    loadPalette(entry, 0);
}

void drawPictureAt(std::string_view name, uint16_t x, uint16_t y, bool withPalette) {
    std::string upper(name);
    upperCaseName(upper);
    if (findEntry(upper) == 0) return;  // not in the directory: nothing is drawn

    if (withPalette) {
        for (int i = 110; i < 256; ++i) setPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
    }
    selectWriteBank(0);
    const int entry = readPictureHeader(upper);

    const uint16_t lineBytes = lineLength();
    const uint32_t start = uint32_t{y} * lineBytes + x;
    const uint16_t bank = static_cast<uint16_t>(bankOf(start));
    selectWriteBank(bank);

    Decoder d;
    d.entry = entry;
    d.size = ArchiveDirectory[entry].size;
    d.stopOnEmptyBlock = true;
    PlacedSink sink{pc::videoWindow(), bankOffsetOf(start), bank, pictureWidth,
                    static_cast<uint16_t>(lineBytes - pictureWidth)};
    decode(d, sink);

    if (withPalette) loadPalette(entry, 110);
}

void showPictureTarget(std::string_view name) {
    const int entry = readPictureHeader(name);
    if (entry == 0) return;  // not in the directory: nothing is shown, nothing waited for
    const uint16_t width = pictureWidth;
    const uint16_t height = pictureHeight;

    if ((width == 320 && height == 200) || (width == 640 && height == 480)) {
        showFullScreenPicture(name);
    } else {
        if (width <= 320 && height <= 200) {
            setMode13();
            blackenPalette();
            drawPictureAt(name, static_cast<uint16_t>((320 - width) / 2),
                          static_cast<uint16_t>((200 - height) / 2), false);
        } else if (width <= 640 && height <= 480) {
            enterGraphicsMode();
            blackenPalette();
            drawPictureAt(name, static_cast<uint16_t>((640 - width) / 2),
                          static_cast<uint16_t>((480 - height) / 2), false);
        }
        // Too large to draw: the screen keeps what it showed, the palette still changes.
        loadPalette(entry, 0);
    }
    waitOnPicture(name);
    enterGraphicsMode();
}

} // namespace kt
