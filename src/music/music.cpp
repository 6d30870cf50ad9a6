// Music through the sound kit: the start-up with its settings file and
// set-up screen, one module at a time, and the master volume.
#include "music/music.h"

#include <string>

#include "common/state.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/soundkit/soundkit.h"
#include "pc/video.h"

namespace kt {

// Prepares the sound kit's settings, plays one module file at a time and sets the volume.
// startSound comes first and may clear soundEnabled, after which playModule, stopMusic and
// setMusicVolume do nothing. playModule picks the player and loads the module; the other two then
// work on that module and player. They act only while musicPlaying is true, a flag none of these
// functions changes, so the caller has to keep it in step with playModule and stopMusic.
bool soundEnabled = true;
bool musicPlaying = false;
uint8_t musicVolume = 0;

namespace kit = pc::soundkit;

namespace {

kit::Player currentPlayer = kit::Player::S3m;
kit::ModuleHandle currentModule = 0;

void check(int error) {
    if (error != kit::KitOk) kit::errorReport(error);
}

// The kit takes zero-terminated names; ours are at most 255 characters.
std::string zeroTerminated(std::string_view name) { return std::string(name.substr(0, 255)); }

void bannerAndEmptyLine() {
    pc::clearScreen();
    pc::consoleWriteLine(TitleBanner);
    pc::consoleWriteLine("");
}

} // namespace

// Matters only before startSound, which shows the set-up screen when it finds no settings file.
void forceSoundSetup() { pc::dosDelete("sound.cfg"); }

void startSound() {
    if (soundEnabled) {
        pc::FileHandle probe;
        if (pc::dosOpen("KT#11_01.MOD", pc::OpenMode::Read, &probe) == pc::DosOk) {
            pc::dosClose(probe);
        } else {
            // Code page 852: ö = 94h.
            pc::consoleWrite("Valaki let\x94r\x94lte a MOD fileokat! Nem lesz zene...:(( ",
                             pc::CodePage::Cp852);
            while (pc::keyPressed()) pc::readKey();
            // The loop above empties the keyboard buffer, so this read waits for a fresh key and
            // the message stays visible.
            pc::readKey();
            soundEnabled = false;
        }
    }
    if (!soundEnabled) return;

    kit::setDefaults();
    int exists = 0;
    check(kit::fileExists("SOUND.CFG", &exists));
    if (exists == 1) {
        check(kit::loadSettings("sound.cfg"));
    } else {
        int confirmed = 0;
        check(kit::setupScreen(&confirmed));
        // An aborted set-up ends the program before saveSettings, so no settings file is written
        // and the next start asks again.
        if (confirmed == 0) {
            pc::clearScreen();
            pc::consoleWriteLine(TitleBanner);
            pc::consoleWriteLine("");
            pc::consoleWriteLine("Configuration aborted...", pc::CodePage::Cp852);
            pc::endProgram(0);
        }
        check(kit::saveSettings("SOUND.CFG"));
        bannerAndEmptyLine();
    }
    // Applies to loaded and newly chosen settings alike; playModule then returns false before it
    // opens a file.
    if (kit::deviceNumber() == kit::SilentDevice) soundEnabled = false;
}

bool playModule(std::string_view name) {
    if (!soundEnabled) return false;
    const std::string file = zeroTerminated(name);
    pc::FileHandle probe;
    if (pc::dosOpen(file, pc::OpenMode::Read, &probe) != pc::DosOk) return false;

    pc::FarPtr header;
    check(kit::allocateMemory(kit::HeaderBytes, &header));
    pc::FileHandle handle;
    check(kit::openFile(file, &handle));
    check(kit::readFile(handle, header, kit::HeaderBytes));
    check(kit::closeFile(handle));

    bool known = false;
    for (kit::Player player : {kit::Player::S3m, kit::Player::Mod}) {
        int recognised = 0;
        check(kit::identifyHeader(player, header, &recognised));
        if (recognised == 1) {
            // The first player to recognise the header wins, S3m before Mod. The choice is kept
            // because loadModule and later setMusicVolume need it.
            currentPlayer = player;
            known = true;
            break;
        }
    }
    if (int error = kit::freeMemory(header); error != kit::KitOk) {
        pc::consoleWriteLine("Ittahiba!!!", pc::CodePage::Cp852);
        kit::errorReport(error);
    }
    if (!known) {
        // On the text screen, where the reader can see it; an error, not a
        // success, ends the run.
        if (pc::videoMode() != pc::VideoMode::Text3) pc::biosSetMode(3);
        pc::consoleWriteLine(std::string(" ") + "Unknown Module Format" + " Error!", pc::CodePage::Cp852);
        kit::close();
        pc::endProgram(kit::ErrorStatus + kit::KitInvalidModule);
    }
    check(kit::initialise());
    check(kit::loadModule(file, currentPlayer, nullptr, &currentModule));
    check(kit::playModule(currentModule, 0));
    pc::dosClose(probe);
    return true;
}

void stopMusic() {
    if (!musicPlaying || !soundEnabled) return;
    // Undoes playModule in reverse order: stop, free the module, then close the kit that
    // initialise opened.
    check(kit::stopModule(currentModule));
    check(kit::freeModule(currentModule));
    check(kit::close());
}

// Leaves musicVolume as it is, so a caller can mute with 0 and later restore the level by passing
// musicVolume.
void setMusicVolume(uint8_t volume) {
    if (!musicPlaying || !soundEnabled) return;
    check(kit::setMasterVolume(currentPlayer, volume));
}

} // namespace kt
