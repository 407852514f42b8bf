#pragma once

#include "Korva/Graphics/Text/IFont.h"

#include <cstdint>

namespace Korva::Graphics {
// Fills the description from a native font: its family, its size rounded in
// character mode, its italic and bold traits, cleartype quality, no underline.
void DescriptionFromNativeFont(NativeFontRef font, IFontDescription& description);
// A new native font (caller releases) for the description, or null. Weights
// other than 400 and 700 render as normal.
NativeFontRef CreateNativeFont(const IFontDescription& description);
// The user-interface font, made once; each call adds a reference for the
// caller.
NativeFontRef GetSystemUIFont();
void ReleaseNativeObject(NativeFontRef font);

// The 64-bit FNV-1a hash of a text's bytes (the font cache's key hash).
std::uint64_t HashFaceName(const char* name);

// Font files shipped with a skin, known to this process only.
bool RegisterFontFile(const char* path);
void UnregisterFontFile(const char* path);
} // namespace Korva::Graphics
