// Music through the sound kit.
#pragma once
#include <cstdint>
#include <string_view>

namespace kt {

void forceSoundSetup();
void startSound();
bool playModule(std::string_view name);
void setMusicVolume(uint8_t volume);
void stopMusic();

} // namespace kt
