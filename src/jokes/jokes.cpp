// The two simulated system-error screens.
#include "jokes/jokes.h"

#include "common/state.h"
#include "music/music.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/video.h"

#include <string>

namespace kt {

// Bytes of the program's code page: ú = A3h, á = A0h.
const char* const TitleBanner = "KORVENTA #11 - magyar lemez\xa3js\xa0g, 11. sz\xa0m";

// é = 82h, ó = A2h, ő = 93h.
static const char* const ExitMessageLine =
    "WinErr: 815 Nincs el\x82g mem\xa2ria! Csak 50.352.962 byte \x82rhet\x93 el... ;)";

namespace {

struct FaultRow {
    int row;
    int blanks;
    const char* text;  // code page 852
};

// Rows 7..21 of the blue screen; the rows between them stay empty.
const FaultRow FaultRows[] = {
    {7, 5, "Hiba:0E, keletkezett:0028:C103B9E2 MSTCP(01) + 000041AE VxD H\xa1""v\xa0""s"},
    {8, 5, "helye:0028:C0039B38 NDIS(01) + 00000D7C VxD."},
    {9, 5, "Val\xa2""sz\xa1""n\x81""leg folytathatja."},
    {11, 9, "*  Az ESC billenty\xfb""vel visszat\x82""rhet a Windowshoz."},
    {12, 9, "*  Az ENTER billenty\xfb""vel bez\xa0""rhatja ezt az alkalmaz\xa0""st."},
    {13, 12, "Ez esetben minden olyan inform\xa0""ci\xa2""t elvesz\xa1""t az alkalmaz\xa0""sban,"},
    {14, 12, "amelyet nem mentett el."},
    {15, 9, "*  A CTRL+ALT+DEL billenty\xfb""k ism\x82""telt megnyom\xa0""s\xa0""val \xa3""jraind\xa1""thatja"},
    {16, 12, "a sz\xa0""m\xa1""t\xa2""g\x82""pet. Ekkor mindegyik alkalmaz\xa0""s el nem mentett"},
    {17, 12, "inform\xa0""ci\xa2""anyaga elveszik!"},
    {19, 12, "A folytat\xa0""shoz nyomja meg valamelyik billenty\xfb""t!"},
    {21, 24, "OK (ENTER) vagy m\x82""gsem (ESC): OK"},
};

constexpr uint8_t ScanAltQ = 0x10;

} // namespace

void showFakeWindowsFault() {
    setMusicVolume(0);
    pc::biosSetMode(3);
    pc::textBackground(1);
    pc::clearScreen();

    pc::textBackground(7);
    pc::textColor(1);
    pc::gotoXY(38, 5);
    pc::consoleWriteLine(" Windows ", pc::CodePage::Cp852);

    pc::textBackground(1);
    pc::textColor(15);
    int row = 6;
    for (const FaultRow& line : FaultRows) {
        for (; row < line.row; ++row) pc::consoleWriteLine("", pc::CodePage::Cp852);
        const std::string text = std::string(static_cast<size_t>(line.blanks), ' ') + line.text;
        if (line.row == 21) {
            pc::consoleWrite(text, pc::CodePage::Cp852);  // the cursor stays after "OK"
        } else {
            pc::consoleWriteLine(text, pc::CodePage::Cp852);
        }
        row = line.row + 1;
    }

    // Only Alt+Q leaves: every key the screen names is swallowed.
    for (;;) {
        if (pc::readKey() == 0 && pc::readKey() == ScanAltQ) break;
    }
    setMusicVolume(musicVolume);
}

void showExitMessage() {
    pc::biosSetMode(3);
    pc::textColor(7);
    pc::textBackground(0);
    pc::consoleWriteLine(TitleBanner);
    pc::consoleWriteLine("");
    pc::consoleWriteLine(ExitMessageLine);
}

} // namespace kt
