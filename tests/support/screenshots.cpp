/*
 * Helps screen tests load reference pictures, open an issue with the pointer ready, and save what
 * the screen shows. Failures in saveScreen and readIssuePicture are reported through gtest
 * assertions, which leave only the helper, so the calling test goes on.
 */
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/state.h"
#include "host/render.h"
#include "input/mouse.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "support/fixture_issue.h"

namespace screenshots {

namespace fs = std::filesystem;

std::string outputFolder() {
    const char* out = std::getenv("KT11_SCREENSHOTS");
    // A relative value is resolved against the current folder at the time of the call, so call
    // this before the fixture moves into its temporary folder.
    return out ? fs::absolute(out).string() : std::string();
}

void saveScreen(const std::string& folder, const std::string& file) {
    if (folder.empty()) return;
    std::string error;
    fs::create_directories(folder);
    ASSERT_TRUE(host::writeScreenPng((fs::path(folder) / file).string(), &error)) << error;
}

void readIssuePicture(const std::string& name, ktb::Picture* picture) {
    const std::string path = std::string(KT11_SOURCE_DIR) + "/issue/pictures/" + name + ".png";
    bool indexed = false;
    ktb::RgbImage rgb;
    std::string fault;
    ASSERT_TRUE(ktb::readPng(path, &indexed, picture, &rgb, &fault)) << path << ": " << fault;
    ASSERT_TRUE(indexed) << path;
}

void openWithPointer(const std::vector<ktb::IssueFile>& files) {
    fixture::installIssue(files);
    fixture::openIssue(false);
    kt::displayState = {};
    kt::enterGraphicsMode();
    // mousePresent takes the result of the reset, replacing the false set by the fixture.
    kt::mousePresent = kt::mouseReset();
    kt::mouseSetLimits(0, 0, 625, 470);
    kt::pointerVisible = false;
    kt::currentPointerShape = 1;
}

} // namespace screenshots
