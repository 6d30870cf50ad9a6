// Music through the sound kit. Not wired to the kit yet: nothing plays.
#include "music/music.h"

namespace kt {

bool soundEnabled = true;
bool musicPlaying = false;
uint8_t musicVolume = 0;

void forceSoundSetup() {}
void startSound() {}
bool playModule(std::string_view) { return false; }
void setMusicVolume(uint8_t) {}
void stopMusic() {}

} // namespace kt
