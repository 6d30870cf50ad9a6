// Program entry and start-up in its fixed order.
#include "frame/startup.h"

#include "archive/archive.h"
#include "archive/export.h"
#include "archive/xms.h"
#include "common/endings.h"
#include "common/state.h"
#include "frame/navigation.h"
#include "frame/shutdown.h"
#include "input/mouse.h"
#include "jokes/jokes.h"
#include "music/music.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/timer.h"
#include "reader/history.h"
#include "reader/viewer.h"
#include "screen/intro.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "screen/vesa.h"
#include "settings/settings.h"

namespace kt {

bool xmsAllowed = true;
uint16_t savedDataFileAttributes = 0;

pc::FarPtr transferBufferAddress;
uint8_t* TransferBuffer = nullptr;
pc::FarPtr articleBufferAddress;
uint8_t* articleBuffer = nullptr;

constexpr uint32_t BufferBytes = 30000;

void allocateBuffer(pc::FarPtr& address, uint8_t*& view) {
    if (pc::dosLargestFreeBlock() <= BufferBytes) fatalError(2);
    if (!pc::dosAllocate(BufferBytes, &address)) fatalError(2);
    view = pc::hostPointer(address, BufferBytes);
    if (!view) fatalError(2);
}

bool matchSwitch(std::string_view word) {
    for (const std::string& parameter : pc::commandLine()) {
        std::string upper = parameter.substr(0, 255);
        upperCaseName(upper);
        if (upper.find(word) != std::string::npos) return true;
    }
    return false;
}

void parseSwitches() {
    if (matchSwitch("NOSOUND")) soundEnabled = false;
    if (matchSwitch("NOXMS")) xmsAllowed = false;
    if (matchSwitch("SETUP")) forceSoundSetup();
    if (matchSwitch("KIMENT")) exportAllArticles();
}

void startUp() {
    LowMemoryMode = true;
    xmsAllowed = true;
    soundEnabled = true;
    pc::setBreakChecking(false, false);
    currentPointerShape = 1;
    highlightTerm.clear();

    if (!detectVesa()) fatalError(5);

    pc::consoleWriteLine(TitleBanner);
    pc::consoleWriteLine("");

    // A read-only data file is made plain so it can be opened for writing;
    // shutDown gives it back its attributes.
    savedDataFileAttributes = 0;
    pc::dosGetAttributes(DataFileName, &savedDataFileAttributes);
    pc::dosSetAttributes(DataFileName, 0);
    dataFileAttributesCleared = true;
    if (pc::dosOpen(DataFileName, pc::OpenMode::ReadWrite, &dataFile) != pc::DosOk) fatalError(3);
    dataFileOpen = true;

    allocateBuffer(transferBufferAddress, TransferBuffer);
    allocateBuffer(articleBufferAddress, articleBuffer);

    if (!pc::commandLine().empty()) parseSwitches();

    startSound();
    if (soundEnabled) {
        musicPlaying = playModule("KT#11_01.MOD");
        musicVolume = 63;
        setMusicVolume(63);
    }
    copyArchiveToXms();
    loadSettings();
    settingsLoaded = true;
}

namespace {

void runReader() {
    startUp();
    enterGraphicsMode();
    mousePresent = mouseReset();
    showFullScreenPicture("VLLOGO.PCX");
    runIntroEffect(254, true, 5);
    showFullScreenPicture("FOCIM.PCX");
    runIntroEffect(254, false, 5);
    showFullScreenPicture("MENUKEP.PCX");

    historyDepth = 0;
    Target = "FOMENU.TXT";
    targetPage = 0;
    targetLink = 0;
    upperCaseName(Target);
    if (mousePresent) mouseSetLimits(0, 0, 625, 470);
    showPointer();

    navigationStarted = true;
    runNavigationLoop();
}

} // namespace

// Closing the window or a signal, at any wait, unwinds to here and the
// shutdown runs from where the run was. Every other ending passes through
// here too, to put the data file back before the program ends.
void programEntry() {
    for (bool& pressed : buttonPressed) pressed = false;
    resetEndings();
    pc::answerShutdownRequests(true);
    try {
        runReader();
    } catch (const pc::ShutdownRequest&) {
        // answered below
    } catch (const pc::ProgramEnd&) {
        finishEnding();
        throw;
    }
    shutDown();
}

} // namespace kt
