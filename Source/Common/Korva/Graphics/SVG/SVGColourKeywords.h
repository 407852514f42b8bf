#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Korva::Graphics::SVGValues {
// The colour of a named SVG / CSS colour keyword ("crimson", "Navy") as
// 0x00BBGGRR, in any letter case; nothing for any other text.
std::optional<std::uint32_t> FindColourKeyword(std::string_view name);
} // namespace Korva::Graphics::SVGValues
