// The settings file: bookmarks and text brightness.
#pragma once
#include <cstdint>
#include <string>

namespace kt {

constexpr uint32_t SettingsRecordSize = 772;
constexpr uint32_t BookmarkSlotSize = 77;

// The file's one record, byte for byte.
struct SettingsRecord {
    uint8_t reserved;        // 0 from defaults, else carried from the file
    uint8_t textBrightness;  // grey of palette entry 100
    // Per slot: name length, 12 places; label length, 60 places; page LE; link.
    uint8_t bookmarks[10][BookmarkSlotSize];
};
static_assert(sizeof(SettingsRecord) == SettingsRecordSize);

extern const char* const SettingsFolder;        // "C:\KT#11"
extern const char* const LocalSettingsName;     // "KT#11.CFG"
extern const char* const FallbackSettingsName;  // "C:\KT#11\KT#11.CFG"

// The reserved byte as it was read, written back unchanged.
extern uint8_t settingsReserved;
// Where the file was found and is written; it can only become the fallback.
extern std::string settingsFileName;

void loadSettings();
void saveSettings();

// The live state (bookmarks, brightness, reserved byte) as a record, and back.
// Unpacking cuts every string to its field, whatever its length byte says.
void packSettings(SettingsRecord& record);
void unpackSettings(const SettingsRecord& record);

} // namespace kt
