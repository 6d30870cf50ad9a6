// How the 4:3 screen fills a window: where it goes, and whether it is drawn
// by whole pixels, fractionally, or sharp (nearest-neighbour to a whole
// multiple, then linear to the final size). Plain arithmetic, free of SDL.
#pragma once
#include <string>

namespace host {

enum class ScaleMode : unsigned char { Auto, Whole, Fit, Sharp };

struct ScaleSetting {
    ScaleMode mode = ScaleMode::Auto;
    int factor = 0;  // Whole: the asked-for factor
};

// KT11_SCALE: empty (auto), a whole factor 1..16, "fit" or "sharp".
bool parseScaleSetting(const std::string& text, ScaleSetting* setting, std::string* error);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct ScaleLayout {
    Rect dest;             // the 4:3 screen inside the output
    bool sharp = false;    // draw through a prescaled picture, then linear
    int prescaleX = 1;     // whole multiples of the source for the prescaled picture
    int prescaleY = 1;
};

// The screen's place in an output of width x height for a source picture of
// sourceW x sourceH (every mode is shown 4:3). Auto: whole-number when that
// fills at least 85 % of the height the largest 4:3 picture would, else sharp.
ScaleLayout layoutFor(int width, int height, int sourceW, int sourceH, const ScaleSetting& setting);

// The window size to open with, for a usable desktop area.
void initialWindowSize(int usableW, int usableH, const ScaleSetting& setting, int* w, int* h);

// A point of the output in 640x480 screen coordinates, clamped to the screen.
void outputToScreen(const ScaleLayout& layout, int x, int y, int* sx, int* sy);

} // namespace host
