// The shutdown and the clean-up of the other endings.
#include "frame/shutdown.h"

#include "archive/archive.h"
#include "archive/xms.h"
#include "common/endings.h"
#include "common/state.h"
#include "jokes/jokes.h"
#include "music/music.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/timer.h"
#include "settings/settings.h"

namespace kt {

bool dataFileAttributesCleared = false;
bool dataFileOpen = false;
bool settingsLoaded = false;
bool navigationStarted = false;

namespace {

// Generated pages may have grown the data file: only 2 bytes of the search
// page stay. (A directory without the entry has nothing to cut.) When the
// handle is gone (every ending closes all handles) the file is opened again.
// Returns the first DOS error.
pc::DosError putDataFileBack(bool handleOpen) {
    pc::DosError first = pc::DosOk;
    auto note = [&first](pc::DosError error) {
        if (first == pc::DosOk) first = error;
    };
    const int search = findEntry("SEARCH.TXT");
    const bool cut = dataFileOpen && LowMemoryMode && search != 0;
    pc::FileHandle file = dataFile;
    bool open = dataFileOpen && handleOpen;
    if (cut && !open) open = pc::dosOpen(DataFileName, pc::OpenMode::ReadWrite, &file) == pc::DosOk;
    if (cut && open) {
        uint32_t ignored = 0;
        const int32_t at = ArchiveBase + ArchiveDirectory[search].offset + 2;
        pc::DosError error = pc::dosSeek(file, at, pc::SeekFrom::Start, &ignored);
        if (error == pc::DosOk) error = pc::dosTruncate(file);
        note(error);
    }
    if (open) note(pc::dosClose(file));
    dataFileOpen = false;
    if (dataFileAttributesCleared) pc::dosSetAttributes(DataFileName, savedDataFileAttributes);
    dataFileAttributesCleared = false;
    return first;
}

void freeBuffers() {
    if (TransferBuffer) pc::dosFree(transferBufferAddress);
    if (articleBuffer) pc::dosFree(articleBufferAddress);
    TransferBuffer = nullptr;
    articleBuffer = nullptr;
}

} // namespace

void resetEndings() {
    dataFileAttributesCleared = false;
    dataFileOpen = false;
    settingsLoaded = false;
    navigationStarted = false;
}

void finishEnding() {
    putDataFileBack(false);
    if (navigationStarted) saveSettings();
    navigationStarted = false;
}

void shutDown() {
    pc::shutdownUnderWay();
    try {
        if (musicPlaying && soundEnabled && musicVolume >= 1) {
            for (int volume = musicVolume; volume >= 1; --volume) {
                setMusicVolume(static_cast<uint8_t>(volume));
                pc::delay(15);
            }
        }
        stopMusic();
    } catch (const pc::ProgramEnd&) {
        finishEnding();  // a sound-kit error while stopping
        throw;
    }

    // A failed cut or close no longer leaves the attributes and the settings
    // behind: they are put back first, then the failure is shown.
    const pc::DosError error = putDataFileBack(true);
    if (!LowMemoryMode) freeXms();
    freeBuffers();
    if (settingsLoaded) saveSettings();
    navigationStarted = false;
    if (error != pc::DosOk) fileFailure(error, DataFileName);

    showExitMessage();
    const int requested = pc::requestedStatus();
    pc::endProgram(requested < 0 ? 0 : requested);
}

} // namespace kt
