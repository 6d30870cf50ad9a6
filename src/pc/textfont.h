#pragma once
#include <cstdint>
namespace pc { extern const uint8_t TextFont437[256][16]; extern const uint8_t TextFont852[256][16]; }
