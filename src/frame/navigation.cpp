// The loop over one Target at a time.
#include "frame/navigation.h"

#include "archive/archive.h"
#include "archive/export.h"
#include "common/state.h"
#include "music/music.h"
#include "reader/history.h"
#include "reader/viewer.h"
#include "screen/pcx.h"
#include "screen/pointer.h"
#include "settings/options.h"

namespace kt {

std::string Target;
std::string nextTarget;
uint16_t targetPage = 0;
uint16_t targetLink = 0;

static void popIntoNextTarget() { popHistory(nextTarget, targetPage, targetLink); }

// Target must be set before the call, because the body runs once before the loop condition is
// tested. Each pass acts on Target by its extension, leaves the successor in nextTarget, and
// settles the two underscore names before the next pass.
void runNavigationLoop() {
    do {
        const std::string extension = extensionOf(Target);
        if (extension == "MOD" || extension == "S3M") {
            stopMusic();
            // Playback does not hold the loop: the history entry popped below becomes the next
            // target.
            musicPlaying = playModule(Target);
            setMusicVolume(musicVolume);
            popIntoNextTarget();
        } else if (extension == "TXT") {
            nextTarget = viewArticle(Target, targetPage, targetLink);
        } else if (extension == "PCX") {
            hidePointer();
            showPictureTarget(Target);
            showFullScreenPicture("MENUKEP.PCX");
            // The backdrop just drawn shows every button released.
            for (int b = 1; b <= ButtonCount; ++b) buttonPressed[b] = false;
            popIntoNextTarget();
            showPointer();
        } else {
            // Any other extension, or none, ends up here.
            extractFile(Target);
            popIntoNextTarget();
        }

        // Resolved before nextTarget becomes Target, since the branches above know only file
        // names.
        if (nextTarget == "_OPTIONS") {
            if (runOptionsScreen()) {
                nextTarget = "SEARCH.TXT";
                targetPage = 0;
                targetLink = 0;
            } else {
                popIntoNextTarget();
            }
        }
        // Tested after the options branch, so an "_EXIT" popped there is confirmed too.
        if (nextTarget == "_EXIT" && !confirmExit()) popIntoNextTarget();

        // The comparisons at the top and in the loop condition use upper-case names.
        Target = nextTarget.substr(0, 255);
        upperCaseName(Target);
    } while (Target != "_EXIT");
}

} // namespace kt
