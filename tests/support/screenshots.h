// The issue's own pictures and saved screens for the screen tests. With
// KT11_SCREENSHOTS set to a folder, the screens are written there as PNGs.
#pragma once
#include <string>
#include <vector>

#include "ktbuild/ktbuild.h"
#include "ktbuild/pcx.h"

namespace screenshots {

// KT11_SCREENSHOTS made absolute; empty when unset.
std::string outputFolder();

// The screen as FOLDER/FILE; nothing when folder is empty.
void saveScreen(const std::string& folder, const std::string& file);

// issue/pictures/NAME.png of the source tree, which must be indexed.
void readIssuePicture(const std::string& name, ktb::Picture* picture);

// The files installed and opened from the data file, graphics mode entered
// with a fresh display, the mouse reset and the arrow chosen but hidden.
void openWithPointer(const std::vector<ktb::IssueFile>& files);

} // namespace screenshots
