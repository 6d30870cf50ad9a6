// The settings file: one 772-byte record with the ten bookmarks and the text
// brightness, read at the end of start-up and written at shutdown.
#include "settings/settings.h"

#include <algorithm>
#include <cstring>

#include "common/state.h"
#include "pc/dos.h"

namespace kt {

const char* const SettingsFolder = "C:\\KT#11";
const char* const LocalSettingsName = "KT#11.CFG";
const char* const FallbackSettingsName = "C:\\KT#11\\KT#11.CFG";

uint8_t textBrightness = 180;
uint8_t settingsReserved = 0;
std::string settingsFileName = LocalSettingsName;

namespace {

constexpr uint8_t NamePlaces = 12;
constexpr uint8_t LabelPlaces = 60;
constexpr int NameAt = 0;
constexpr int LabelAt = 13;
constexpr int PageAt = 74;
constexpr int LinkAt = 76;

void packString(uint8_t* field, uint8_t places, const std::string& text) {
    const auto length = static_cast<uint8_t>(std::min<size_t>(text.size(), places));
    field[0] = length;
    std::memcpy(field + 1, text.data(), length);
}

std::string unpackString(const uint8_t* field, uint8_t places) {
    const uint8_t length = std::min(field[0], places);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void setTextColour(uint8_t grey) {
    UiColourTable[0].red = grey;
    UiColourTable[0].green = grey;
    UiColourTable[0].blue = grey;
}

bool readRecord(SettingsRecord& record) {
    uint16_t attributes = 0;
    const bool hadAttributes = pc::dosGetAttributes(settingsFileName, &attributes) == pc::DosOk;
    if (hadAttributes) pc::dosSetAttributes(settingsFileName, 0);

    bool whole = false;
    pc::FileHandle handle = 0;
    if (pc::dosOpen(settingsFileName, pc::OpenMode::Read, &handle) == pc::DosOk) {
        uint32_t done = 0;
        whole = pc::dosRead(handle, &record, SettingsRecordSize, &done) == pc::DosOk &&
                done == SettingsRecordSize;
        pc::dosClose(handle);
    }
    // Also after a short read: the file must not stay open nor lose its
    // read-only bit.
    if (hadAttributes) pc::dosSetAttributes(settingsFileName, attributes);
    return whole;
}

// Written only when the whole record reached the file: a full disk fails the
// write or the close, and then the fallback folder is tried as for a
// read-only file.
bool writeRecord(const SettingsRecord& record) {
    pc::FileHandle handle = 0;
    if (pc::dosCreate(settingsFileName, &handle) != pc::DosOk) return false;
    uint32_t done = 0;
    const bool written = pc::dosWrite(handle, &record, SettingsRecordSize, &done) == pc::DosOk &&
                         done == SettingsRecordSize;
    const bool closed = pc::dosClose(handle) == pc::DosOk;
    return written && closed;
}

} // namespace

void packSettings(SettingsRecord& record) {
    std::memset(&record, 0, sizeof record);
    record.reserved = settingsReserved;
    record.textBrightness = textBrightness;
    for (int k = 0; k < BookmarkCount; ++k) {
        uint8_t* slot = record.bookmarks[k];
        const BookmarkSlot& b = bookmarks[k];
        packString(slot + NameAt, NamePlaces, b.name);
        packString(slot + LabelAt, LabelPlaces, b.label);
        slot[PageAt] = static_cast<uint8_t>(b.page & 0xFF);
        slot[PageAt + 1] = static_cast<uint8_t>(b.page >> 8);
        slot[LinkAt] = b.link;
    }
}

void unpackSettings(const SettingsRecord& record) {
    settingsReserved = record.reserved;
    textBrightness = record.textBrightness;
    for (int k = 0; k < BookmarkCount; ++k) {
        const uint8_t* slot = record.bookmarks[k];
        BookmarkSlot& b = bookmarks[k];
        b.name = unpackString(slot + NameAt, NamePlaces);
        b.label = unpackString(slot + LabelAt, LabelPlaces);
        b.page = static_cast<uint16_t>(slot[PageAt] | (slot[PageAt + 1] << 8));
        b.link = slot[LinkAt];
    }
}

void loadSettings() {
    if (pc::dosExists(FallbackSettingsName)) settingsFileName = FallbackSettingsName;

    SettingsRecord record;
    if (!readRecord(record)) {
        std::memset(&record, 0, sizeof record);
        record.textBrightness = UiColourTable[0].red;
    }
    unpackSettings(record);
    setTextColour(textBrightness);
}

// Every failure is silent: a record that cannot be written is lost.
void saveSettings() {
    SettingsRecord record;
    packSettings(record);
    if (writeRecord(record)) return;
    pc::dosMakeDirectory(SettingsFolder);
    settingsFileName = FallbackSettingsName;
    writeRecord(record);
}

} // namespace kt
