#pragma once

#include <cstdint>

namespace KorvaExt::VSTPlugin {

// The answers of the effect that depend on nothing but their argument.

// A version text ("2.79") as the VST2 vendor version (2790): the first
// field counts thousands, every further field fills the next decimal places
// as far as its leading zeros and digits reach ("2.05" gives 2050).
int32_t ParseVersionNumber(const char* text);

// The product information's category index (1 instrument, 14 effect ...)
// as a VST2 plug-in category; outside 0 to 14 kPlugCategUnknown.
int32_t MapPlugCategory(int categoryIndex);

// The extension magic the effect answers "hasVantrelExtensions" with and
// that every extension request carries as its index.
int32_t GetExtensionMagic();

// The effect's answer to effCanDo (null text: 0). hasEditor decides
// "hasCockosViewAsConfig".
int32_t AnswerCanDo(const char* text, bool hasEditor);

} // namespace KorvaExt::VSTPlugin
