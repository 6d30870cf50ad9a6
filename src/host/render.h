// What the screen shows: pictures at the mode's own size, PNG files, and the
// text screen as text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row by row
};

// 640x480 in mode 101h, 320x200 in mode 13h, 640x400 in text mode.
void renderScreen(Picture* picture);
// Graphics modes: rows first..last of the picture, pitchPixels apart in out.
void renderRows(uint32_t* out, int pitchPixels, int first, int last);

// The text screen's cursor on a rendered text screen (640x400): an underline
// in the last two pixel rows of the cell under it, in the cell's colour.
void drawTextCursor(Picture* picture);

bool writePng(const std::string& path, const Picture& picture, std::string* error);
bool readPng(const std::string& path, Picture* picture, std::string* error);
bool writeScreenPng(const std::string& path, std::string* error);

// 25 lines of the characters (UTF-8), an empty line, 25 lines of the
// attributes as two hex digits a cell.
std::string textScreenDump();
bool writeTextScreen(const std::string& path, std::string* error);

} // namespace host
