// The set-up screen: seven lines in a framed box on blue, the chosen line
// in a bar; Up/Down choose a line, Left/Right change it, Enter confirms,
// Esc cancels. Drawn in code page 852 (its box-drawing characters).
#include "pc/soundkit/setup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"

namespace pc::soundkit {

namespace {

// One entry of a line: the value as SoundSettings stores it and the text shown for it.
struct Choice {
    int16_t value;
    std::string label;
};

// The order gives both the index into Labels and the row on the screen, so a new line needs its
// place in each; LineCount is where the selection wraps.
enum Line { DeviceLine, CardLine, PortLine, IrqLine, DmaLine, RateLine, ModeLine, LineCount };

const char* const Labels[LineCount] = {"Sound card",  "Card type",   "I/O port",   "IRQ",
                                       "DMA channel", "Mixing rate", "Output mode"};

// The box covers columns 15 to 64 and rows 6 to 18. The seven lines take rows 8 to 14 and the note
// under them row 16.
constexpr int BoxLeft = 15, BoxTop = 6, BoxWidth = 50, BoxHeight = 13;
// A value starts at column 35 and is 24 cells wide, so it ends at 58, inside the right border.
constexpr int LabelColumn = BoxLeft + 4, ValueColumn = BoxLeft + 20, ValueWidth = 24;

enum : uint8_t { Black = 0, Blue = 1, Cyan = 3, LightGrey = 7, Yellow = 14, White = 15 };

// Port 544 becomes "220h".
std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%Xh", value);
    return text;
}

// Builds the list of a line for the given device. Only devices 0 to 3 index the tables below; for
// others, such as -1 (autodetect), the card type, port, IRQ and DMA lines offer Default alone.
std::vector<Choice> choicesFor(int line, int device) {
    std::vector<Choice> list;
    const bool real = device >= 0 && device <= 3;
    switch (line) {
    case DeviceLine:
        for (int d = -1; d < DeviceCount; ++d) list.push_back({int16_t(d), deviceName(d)});
        return list;
    case CardLine: {
        list.push_back({-1, "Default"});
        // One row for each device in deviceName's order. The stored value is the place in the row
        // plus 1, so Sound Blaster 16 is 4.
        static const std::vector<std::vector<const char*>> models = {
            {"UltraSound", "UltraSound MAX"},
            {"Pro Audio Spectrum", "PAS Plus", "PAS 16"},
            {"Windows Sound System"},
            {"Sound Blaster 1.x", "Sound Blaster 2.0", "Sound Blaster Pro", "Sound Blaster 16"}};
        if (real)
            for (size_t i = 0; i < models[size_t(device)].size(); ++i)
                list.push_back({int16_t(i + 1), models[size_t(device)][i]});
        return list;
    }
    case PortLine: {
        list.push_back({-1, "Default"});
        // The rows follow the same device order as the models above.
        static const std::vector<std::vector<int>> ports = {
            {0x210, 0x220, 0x230, 0x240, 0x250, 0x260},
            {0x388, 0x384, 0x38C, 0x288},
            {0x530, 0x604, 0xE80, 0xF40},
            {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280}};
        if (real)
            for (int p : ports[size_t(device)]) list.push_back({int16_t(p), hex(p)});
        return list;
    }
    case IrqLine:
        list.push_back({-1, "Default"});
        if (real)
            for (int irq : {2, 3, 5, 7, 10, 11, 12, 15}) list.push_back({int16_t(irq), std::to_string(irq)});
        return list;
    case DmaLine:
        list.push_back({-1, "Default"});
        if (real)
            for (int dma : {0, 1, 3, 5, 6, 7}) list.push_back({int16_t(dma), std::to_string(dma)});
        return list;
    // 44100 does not fit int16_t and is stored as -21436; whoever reads it casts through uint16_t
    // to get 44100 back.
    case RateLine:
        for (int rate : {11025, 16000, 22050, 32000, 44100})
            list.push_back({int16_t(rate), std::to_string(rate) + " Hz"});
        return list;
    default:
        return {{5, "8-bit mono"}, {6, "8-bit stereo"}, {9, "16-bit mono"}, {10, "16-bit stereo"}};
    }
}

// Returns a reference into s, so the same call serves to read a field and to change it; the result
// lives only as long as s.
int16_t& fieldOf(SoundSettings& s, int line) {
    switch (line) {
    case DeviceLine: return s.device;
    case CardLine: return s.cardType;
    case PortLine: return s.port;
    case IrqLine: return s.irq;
    case DmaLine: return s.dma;
    case RateLine: return s.mixingRate;
    default: return s.outputMode;
    }
}

// The choices of a line with the settings' own value among them: a value
// from a settings file that the list lacks is kept as it is.
std::vector<Choice> listWith(int line, const SoundSettings& s, int16_t value) {
    std::vector<Choice> list = choicesFor(line, s.device);
    for (const Choice& c : list)
        if (c.value == value) return list;
    // The casts undo the signed storage: a rate of 48000, held as -17536, is shown as "48000 Hz".
    std::string label = line == PortLine ? hex(uint16_t(value))
                        : line == RateLine ? std::to_string(uint16_t(value)) + " Hz"
                                           : std::to_string(value);
    // The extra value goes to the end, so a step to the right from it wraps round to the first
    // choice.
    list.push_back({value, label});
    return list;
}

// Sets both colours on each call, so that no text depends on what was drawn before it.
void put(int column, int row, std::string_view text, uint8_t fore, uint8_t back) {
    gotoXY(column, row);
    textColor(fore);
    textBackground(back);
    consoleWrite(text, CodePage::Cp852);
}

// Cuts or fills to exactly this width, which also wipes the rest of a longer text drawn there
// earlier.
std::string padded(std::string text, size_t width) {
    if (text.size() > width) text.resize(width);
    text.append(width - text.size(), ' ');
    return text;
}

void drawFrame() {
    textBackground(Blue);
    textColor(White);
    clearScreen();
    put(1, 1, padded("  Sound kit set-up", 80), Black, Cyan);
    const std::string title = " Sound card settings ";
    std::string top(BoxWidth - 2, '\xcd');
    // The title replaces as many border characters as it has: 21 of 48, starting at (48 - 21) / 2
    // = 13, so the border keeps its width.
    top.replace(size_t(BoxWidth - 2 - int(title.size())) / 2, title.size(), title);
    put(BoxLeft, BoxTop, "\xc9" + top + "\xbb", White, Blue);
    for (int row = BoxTop + 1; row < BoxTop + BoxHeight - 1; ++row)
        put(BoxLeft, row, "\xba" + std::string(BoxWidth - 2, ' ') + "\xba", White, Blue);
    put(BoxLeft, BoxTop + BoxHeight - 1, "\xc8" + std::string(BoxWidth - 2, '\xcd') + "\xbc", White, Blue);
    // One cell short of the full row, since writing the last cell of the bottom row can make a
    // text console scroll.
    put(1, 25, padded("  \x18\x19 choose a line    \x1b\x1a change it    Enter confirm    Esc cancel", 79),
        Black, Cyan);
}

void drawLine(int line, const SoundSettings& s, bool selected) {
    // fieldOf wants settings it may change, hence the copy of the const ones.
    SoundSettings copy = s;
    const int16_t value = fieldOf(copy, line);
    std::string label = "Default";
    // listWith makes sure that the value is in the list, so a match replaces the starting label.
    for (const Choice& c : listWith(line, s, value))
        if (c.value == value) label = c.label;
    const int row = BoxTop + 2 + line;
    const uint8_t back = selected ? Cyan : Blue;
    put(LabelColumn - 1, row, " " + padded(Labels[line], 15), selected ? White : LightGrey, back);
    // The arrows and the blanks that stand in for them are both two cells wide, so the field is 24
    // cells either way and a moved bar leaves nothing behind.
    put(ValueColumn, row, std::string(selected ? "\x11 " : "  ") + padded(label, ValueWidth - 4) +
                              (selected ? " \x10" : "  "),
        selected ? White : Yellow, back);
}

void drawAll(const SoundSettings& s, int selected) {
    for (int line = 0; line < LineCount; ++line) drawLine(line, s, line == selected);
    // Written even when empty: the 42 blanks wipe the note once another card is chosen.
    put(LabelColumn, BoxTop + BoxHeight - 3,
        padded(s.device == SilentDevice ? "Music stays off with this card." : "", BoxWidth - 8),
        LightGrey, Blue);
    gotoXY(1, 24);
}

// Moves a line's value one step; a new device puts the card's own lines
// back to their defaults where the old values do not fit it.
void step(SoundSettings& s, int line, int direction) {
    // A reference into s: the assignment below changes the settings at once, so the check of the
    // dependent lines already sees the new device.
    int16_t& field = fieldOf(s, line);
    std::vector<Choice> list = listWith(line, s, field);
    size_t at = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value == field) at = i;
    const int count = int(list.size());
    // Adding count keeps the remainder from going negative: a step left from the first of 5 rates
    // gives (0 - 1 + 5) % 5 = 4, the last.
    at = size_t((int(at) + direction + count) % count);
    field = list[at].value;
    if (line != DeviceLine) return;
    // Asks choicesFor and not listWith, which would add the old value and make everything fit.
    // From Sound Blaster to Windows Sound System, port 220h goes back to -1 while IRQ 5 stays.
    for (int dependent : {CardLine, PortLine, IrqLine, DmaLine}) {
        bool fits = false;
        for (const Choice& c : choicesFor(dependent, s.device))
            fits = fits || c.value == fieldOf(s, dependent);
        if (!fits) fieldOf(s, dependent) = -1;
    }
}

} // namespace

bool runSetupScreen(SoundSettings* settings) {
    SoundSettings s = *settings;
    // Settings never chosen have no output mode: the screen starts at the best.
    if (s.outputMode != 5 && s.outputMode != 6 && s.outputMode != 9 && s.outputMode != 10)
        s.outputMode = 10;
    int selected = 0;
    drawFrame();
    bool confirmed = false;
    for (bool done = false; !done;) {
        drawAll(s, selected);
        const uint8_t c = readKey();
        if (c == 13) {
            confirmed = done = true;
        } else if (c == 27) {
            done = true;
        } else if (c == 9) {
            selected = (selected + 1) % LineCount;
        } else if (c == ' ') {
            step(s, selected, 1);
        } else if (c == 0) {
            // The second read takes the scan code held back by readKey without waiting. Left
            // unread, it would be taken for a character on the next pass.
            switch (readKey()) {
            case 0x48: selected = (selected + LineCount - 1) % LineCount; break;  // Up
            case 0x50: selected = (selected + 1) % LineCount; break;              // Down
            case 0x47: selected = 0; break;                                       // Home
            case 0x4F: selected = LineCount - 1; break;                           // End
            case 0x4B: step(s, selected, -1); break;                              // Left
            case 0x4D: step(s, selected, 1); break;                               // Right
            default: break;
            }
        }
    }
    // Enter and Esc both leave light grey on black for whatever is written next.
    textColor(LightGrey);
    textBackground(Black);
    if (confirmed) *settings = s;
    return confirmed;
}

} // namespace pc::soundkit
