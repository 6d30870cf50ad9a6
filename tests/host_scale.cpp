// The window's scaling: whole-number where it fills most of the height,
// sharp fractional elsewhere, 4:3 kept, the KT11_SCALE overrides; the mouse
// mapped back through the same layout.
#include <gtest/gtest.h>

#include "host/scale.h"

namespace {

using host::ScaleMode;
using host::ScaleSetting;

ScaleSetting setting(const std::string& text) {
    ScaleSetting s;
    std::string error;
    EXPECT_TRUE(host::parseScaleSetting(text, &s, &error)) << error;
    return s;
}

struct LayoutCase {
    const char* scale;
    int width, height;   // the output
    int x, y, w, h;      // where the 640x480 screen goes
    bool sharp;
    int prescale;        // of a 640x480 picture, both ways
};

TEST(HostScale, LayoutForOutputs) {
    const LayoutCase cases[] = {
        // A 1366x768 laptop: 1x would fill 62 % of the height; sharp 1.6x.
        {"", 1366, 768, 171, 0, 1024, 768, true, 2},
        // 1920x1080: 2x fills 89 % of it, so whole pixels.
        {"", 1920, 1080, 320, 60, 1280, 960, false, 1},
        {"", 1280, 960, 0, 0, 1280, 960, false, 1},
        {"", 640, 480, 0, 0, 640, 480, false, 1},
        // A tall window: 1x fills 91 % of the 4:3 height there.
        {"", 700, 1000, 30, 260, 640, 480, false, 1},
        {"sharp", 700, 1000, 0, 237, 700, 525, true, 2},
        // Smaller than the screen: scaled down, linear from the picture itself.
        {"", 320, 240, 0, 0, 320, 240, true, 1},
        {"fit", 1920, 1080, 240, 0, 1440, 1080, false, 1},
        {"sharp", 1920, 1080, 240, 0, 1440, 1080, true, 3},
        {"1", 1920, 1080, 640, 300, 640, 480, false, 1},
        {"3", 1920, 1080, 320, 60, 1280, 960, false, 1},  // 3x does not fit: 2x
        {"2", 600, 400, 0, 0, 533, 400, false, 1},        // nothing whole fits
    };
    for (const LayoutCase& c : cases) {
        host::ScaleLayout l = host::layoutFor(c.width, c.height, 640, 480, setting(c.scale));
        SCOPED_TRACE(std::string("KT11_SCALE=") + c.scale + " at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        EXPECT_EQ(l.dest.w, c.w);
        EXPECT_EQ(l.dest.h, c.h);
        if (c.w != 533) {
            EXPECT_EQ(l.dest.x, c.x);
            EXPECT_EQ(l.dest.y, c.y);
        }
        EXPECT_EQ(l.sharp, c.sharp);
        if (l.sharp) {
            EXPECT_EQ(l.prescaleX, c.prescale);
            EXPECT_EQ(l.prescaleY, c.prescale);
        }
    }
}

TEST(HostScale, PrescaleCoversTheFinalSizeForEveryMode) {
    // 320x200 (13h) and 640x400 (text) are stretched to 4:3 as well.
    for (auto [sw, sh] : {std::pair{320, 200}, std::pair{640, 400}, std::pair{640, 480}}) {
        host::ScaleLayout l = host::layoutFor(1366, 768, sw, sh, setting("sharp"));
        EXPECT_GE(sw * l.prescaleX, l.dest.w);
        EXPECT_GE(sh * l.prescaleY, l.dest.h);
        EXPECT_LT(sw * (l.prescaleX - 1), l.dest.w);
        EXPECT_LT(sh * (l.prescaleY - 1), l.dest.h);
    }
}

TEST(HostScale, SettingsAndTheirErrors) {
    EXPECT_EQ(setting("").mode, ScaleMode::Auto);
    EXPECT_EQ(setting("fit").mode, ScaleMode::Fit);
    EXPECT_EQ(setting("sharp").mode, ScaleMode::Sharp);
    EXPECT_EQ(setting("4").factor, 4);
    for (const char* bad : {"0", "17", "-1", "2x", "Fit", "1.5", "100"}) {
        ScaleSetting s;
        std::string error;
        EXPECT_FALSE(host::parseScaleSetting(bad, &s, &error)) << bad;
        EXPECT_NE(error.find("KT11_SCALE"), std::string::npos);
    }
}

TEST(HostScale, FirstWindowSize) {
    int w = 0, h = 0;
    // The laptop: not 640x480 any more, the largest 4:3 below the title bar.
    host::initialWindowSize(1366, 768, setting(""), &w, &h);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(w, 960);
    host::initialWindowSize(1920, 1050, setting(""), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    host::initialWindowSize(800, 600, setting(""), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    host::initialWindowSize(1920, 1050, setting("1"), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(HostScale, MouseThroughTheLayout) {
    host::ScaleLayout l = host::layoutFor(1366, 768, 640, 480, setting(""));
    int x = -1, y = -1;
    host::outputToScreen(l, 171, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    host::outputToScreen(l, 171 + 1023, 767, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    host::outputToScreen(l, 171 + 512, 384, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // The bars clamp to the edge.
    host::outputToScreen(l, 10, -30, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    host::outputToScreen(l, 1360, 900, &x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
}

} // namespace
