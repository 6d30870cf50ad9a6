/*
 * Works out where the 4:3 screen sits in an output area and how it is enlarged. A setting is
 * parsed from text; layoutFor and initialWindowSize then weigh the largest 4:3 rectangle against
 * the largest whole multiple of 640x480, with the same share test in automatic mode.
 * outputToScreen goes the other way, from a point of the output through the layout back to the
 * screen. All of it is arithmetic on the arguments, with no state kept.
 */
#include "host/scale.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr double WholeShare = 0.85;
// Room for a title bar and a frame, which the usable area does not leave out.
constexpr int Decorations = 48;

// The largest 4:3 rectangle inside the output, centred.
Rect fitted(int width, int height) {
    Rect r;
    // Cross-multiplying compares the ratios without rounding, and 64 bits keep the products from
    // overflowing. For 1920x1080, 921600 exceeds 691200, so the height limits: 1440x1080, with x =
    // 240.
    if (int64_t(width) * ScreenHeight <= int64_t(height) * ScreenWidth) {
        r.w = width;
        r.h = int(int64_t(width) * ScreenHeight / ScreenWidth);
    } else {
        r.h = height;
        r.w = int(int64_t(height) * ScreenWidth / ScreenHeight);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// The offsets turn negative if the multiple is larger than the output, so the caller caps the
// factor.
Rect whole(int width, int height, int factor) {
    Rect r{0, 0, ScreenWidth * factor, ScreenHeight * factor};
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// 0 means that not even 640x480 fits; 1920x1080 gives min(3, 2) = 2.
int largestWhole(int width, int height) { return std::min(width / ScreenWidth, height / ScreenHeight); }

int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 1; }

} // namespace

bool parseScaleSetting(const std::string& text, ScaleSetting* setting, std::string* error) {
    *setting = ScaleSetting{};
    // Empty text must leave here: all_of accepts an empty range, and std::stoi would then throw.
    if (text.empty()) return true;
    if (text == "fit") return setting->mode = ScaleMode::Fit, true;
    if (text == "sharp") return setting->mode = ScaleMode::Sharp, true;
    // The limit of two digits keeps std::stoi in range; other text becomes 0 and fails the range
    // test below.
    bool digits = text.size() <= 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    int n = digits ? std::stoi(text) : 0;
    if (n < 1 || n > 16) {
        *error = "KT11_SCALE must be a whole number from 1 to 16, fit or sharp, not '" + text + "'";
        return false;
    }
    setting->mode = ScaleMode::Whole;
    setting->factor = n;
    return true;
}

ScaleLayout layoutFor(int width, int height, int sourceW, int sourceH, const ScaleSetting& setting) {
    ScaleLayout layout;
    // An output without area, such as a minimised window may have, gets an empty rectangle.
    if (width <= 0 || height <= 0) return layout;
    const Rect fit = fitted(width, height);
    const int most = largestWhole(width, height);
    switch (setting.mode) {
    case ScaleMode::Whole:
        if (most >= 1) {
            // A factor too large for the output is lowered: 4 becomes 2 at 1920x1080.
            layout.dest = whole(width, height, std::min(setting.factor, most));
            return layout;
        }
        layout.dest = fit;  // smaller than the screen: scaled down
        return layout;
    case ScaleMode::Fit:
        layout.dest = fit;
        return layout;
    case ScaleMode::Auto:
        // At 1920x1080 a factor of 2 gives 960 rows, above 0.85 * 1080 = 918, so it is taken. At
        // 1366x768 a factor of 1 gives 480, below 652.8, so the sharp path is used.
        if (most >= 1 && double(most * ScreenHeight) >= WholeShare * fit.h) {
            layout.dest = whole(width, height, most);
            return layout;
        }
        break;
    case ScaleMode::Sharp:
        break;
    }
    layout.dest = fit;
    layout.sharp = true;
    // The smallest whole multiple at least as large as the final size: the
    // linear step then only shrinks, which blurs an edge by at most a pixel.
    if (sourceW > 0 && sourceH > 0) {
        // The axes are rounded up separately, as a 320x200 source has no square pixels at 4:3.
        // Filling 1024x768 takes 4 by 4, a picture of 1280x800.
        layout.prescaleX = std::max(1, ceilDiv(fit.w, sourceW));
        layout.prescaleY = std::max(1, ceilDiv(fit.h, sourceH));
    }
    return layout;
}

void initialWindowSize(int usableW, int usableH, const ScaleSetting& setting, int* w, int* h) {
    const int roomW = std::max(usableW, ScreenWidth);
    // A usable height of 1080 leaves 1032. Small desktops are raised to 640x480, so the window
    // does not open below that size.
    const int roomH = std::max(usableH - Decorations, ScreenHeight);
    const int most = std::max(1, largestWhole(roomW, roomH));
    // The asked-for factor is used as it is, even beyond the desktop; layoutFor caps it to the
    // output later.
    if (setting.mode == ScaleMode::Whole) {
        *w = ScreenWidth * setting.factor, *h = ScreenHeight * setting.factor;
        return;
    }
    const Rect fit = fitted(roomW, roomH);
    if (setting.mode == ScaleMode::Auto && double(most * ScreenHeight) >= WholeShare * fit.h) {
        *w = ScreenWidth * most, *h = ScreenHeight * most;
        return;
    }
    *w = fit.w, *h = fit.h;
}

void outputToScreen(const ScaleLayout& layout, int x, int y, int* sx, int* sy) {
    const Rect& d = layout.dest;
    // With the screen 1440 wide at x = 240, output x 960 becomes 720 * 640 / 1440 = 320. Points in
    // the border are clamped to the nearest edge, and an empty rectangle gives 0 instead of a
    // division by zero.
    int px = d.w > 0 ? int(std::floor(double(x - d.x) * ScreenWidth / d.w)) : 0;
    int py = d.h > 0 ? int(std::floor(double(y - d.y) * ScreenHeight / d.h)) : 0;
    *sx = std::clamp(px, 0, ScreenWidth - 1);
    *sy = std::clamp(py, 0, ScreenHeight - 1);
}

} // namespace host
