#pragma once

#include <cstdint>
#include <string_view>

namespace KorvaExt::AUPlugin {
// The component version of a version text: with two or more dots the first
// three fields at bits 16, 8 and 0 ("1.2.3" is 0x00010203); with fewer, the
// first field at bit 16 and the second read one digit per byte from bit 8
// down, a leading '0' taking a byte without adding ("2.79" is 0x00020709,
// "2.05" is 0x00020005). Fields that are no number count 0.
uint32_t ParseAUVersionNumber(std::string_view text);
} // namespace KorvaExt::AUPlugin
