/*
 * Translates between font descriptions and Core Text fonts, and supplies the user-interface font,
 * the face name hash and the registration of font files. A font from CreateNativeFont or
 * GetSystemUIFont carries a reference that the caller gives back, for instance with
 * ReleaseNativeObject.
 */
#include "Korva/Graphics/Text/FontFunctions.h"

#include "Platform/CoreGraphics/GraphicsHandles.h"
#include "Platform/Lifetime/KeptUntilUnload.h"

#include <cmath>
#include <mutex>

namespace Korva::Graphics {
void DescriptionFromNativeFont(NativeFontRef font, IFontDescription& description)
{
  // These defaults come first, so a null font still leaves an empty face name; size, weight and
  // italic then keep their former values.
  description.SetUnderline(false);
  description.SetExtraFlag(false);
  description.SetQuality(IFontDescription::kQualityClearType);
  description.SetFaceName("");
  if (font == nullptr)
    return;
  description.SetFaceName(font->GetFamilyName());
  description.SetSize(static_cast<int>(font->GetSize() + 0.5), IFontDescription::kSizeModeCharacter);
  const std::uint32_t traits = font->GetSymbolicTraits();
  description.SetItalic((traits & Platform::CTFont::kItalicTrait) != 0);
  description.SetWeight((traits & Platform::CTFont::kBoldTrait) != 0 ? IFontDescription::kWeightBold
                                                                     : IFontDescription::kWeightNormal);
}

NativeFontRef CreateNativeFont(const IFontDescription& description)
{
  Platform::CTFontHandle font(
      Platform::CTFont::CreateWithName(description.GetFaceName(), GetCharacterSize(description)));
  if (font == nullptr)
    return nullptr;
  const bool bold = description.GetWeight() == IFontDescription::kWeightBold;
  if (description.IsItalic() || description.IsUnderline() || bold)
  {
    std::uint32_t traits = 0;
    if (description.IsItalic())
      traits |= Platform::CTFont::kItalicTrait;
    if (bold)
      traits |= Platform::CTFont::kBoldTrait;
    // The mask names both traits, so one that is not wanted is cleared in the copy. If no styled
    // copy can be made, the plain font is returned.
    if (NativeFontRef styled = font->CreateCopyWithSymbolicTraits(
            traits, Platform::CTFont::kItalicTrait | Platform::CTFont::kBoldTrait))
      font.reset(styled);
  }
  return font.release();
}

NativeFontRef GetSystemUIFont()
{
  // The process's reference, given back after the static objects.
  static NativeFontRef const font = [] {
    NativeFontRef made = Platform::CTFont::CreateUIFont(0);
    Platform::KeepUntilUnload(made, [](void* kept) { static_cast<NativeFontRef>(kept)->Release(); });
    return made;
  }();
  // The caller's reference comes on top of the process's own, so giving it back does not free the
  // shared font.
  if (font != nullptr)
    font->Retain();
  return font;
}

void ReleaseNativeObject(NativeFontRef font)
{
  if (font != nullptr)
    font->Release();
}

std::uint64_t HashFaceName(const char* name)
{
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Bytes are read as unsigned, so that those above 127 are not sign-extended into the upper bits
  // of the hash. A null name hashes like an empty one.
  for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(name); byte != nullptr && *byte != 0; ++byte)
  {
    hash ^= *byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool RegisterFontFile(const char* path) { return Platform::CTFont::RegisterFontFile(path); }

void UnregisterFontFile(const char* path) { Platform::CTFont::UnregisterFontFile(path); }
} // namespace Korva::Graphics
