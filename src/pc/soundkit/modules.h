// What the sound kit's players take: the header identification and loading
// through libopenmpt. The kit plays with these; ktbuild checks an issue's
// modules with the same calls, so that what it accepts is what the kit plays.
//
// Header identification, on the first 1084 bytes of a file:
//   S3M: "SCRM" at byte 44, the end-of-text byte 1Ah at 28 and the file type
//        16 (a module) at 29.
//   MOD: a signature at bytes 1080..1083, each one libopenmpt's MOD loader
//        reads: "M.K.", "M!K!", "M&K!", "N.T.", "FEST", "PATT", "NSMS", "LARD"
//        (4 channels), "OKTA", "OCTA", "CD81" (8), "CD61" (6), "M" or "8" and
//        three zero bytes, "FLTn" and "EXOn" (n 4..9), "FA0n" (n 4..8), "TDZn"
//        (n 1..9), "nCHN" (n 1..9), "nnCH" and "nnCN" (nn 10..99); and a song
//        length (byte 950) from 1 to 128.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct openmpt_module;

namespace pc::soundkit {

constexpr uint32_t HeaderBytes = 1084;

bool s3mHeader(const uint8_t* header1084);
bool modHeader(const uint8_t* header1084);

// libopenmpt's player for the bytes, its log silenced; nullptr when it
// cannot load them.
openmpt_module* openModule(const uint8_t* bytes, size_t size);

// A module file as the reader plays it: at least the 1084 header bytes, a
// header one of the players takes, and bytes the player loads. Else false
// and why.
bool modulePlayable(const uint8_t* bytes, size_t size, std::string* why);

} // namespace pc::soundkit
