// The settings file. Not read or written yet; the brightness keeps its start value.
#include "settings/settings.h"

namespace kt {

uint8_t textBrightness = 180;

void loadSettings() {}
void saveSettings() {}

} // namespace kt
