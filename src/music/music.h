// Music through the sound kit.
#pragma once
#include <cstdint>
#include <string_view>

namespace kt {

extern bool soundEnabled;
extern bool musicPlaying;
extern uint8_t musicVolume;  // 0..64

void forceSoundSetup();
void startSound();
bool playModule(std::string_view name);
void setMusicVolume(uint8_t volume);
void stopMusic();

} // namespace kt
