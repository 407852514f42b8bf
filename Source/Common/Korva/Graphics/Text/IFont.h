#pragma once

#include "Korva/Graphics/Bitmaps/IBitmap.h"
#include "Korva/Graphics/Text/IFontDescription.h"
#include "Platform/CoreText/CTFont.h"

namespace Korva::Graphics {
using NativeFontRef = Platform::CTFontRef;

// A font: a description and the native font made from it on demand. The
// native font belongs to the font object. One thread at a time.
class IFont
{
public:
  virtual IFontDescription& GetDescription() = 0;
  virtual const IFontDescription& GetDescription() const = 0;
  // The native point size; the context does not change it.
  virtual double GetNativeSize(NativeContextRef context) const = 0;
  virtual IFont* Clone() const = 0;
  // Made or fetched when the description changed since the last call.
  virtual NativeFontRef GetNativeFont() = 0;
  virtual NativeFontRef GetNativeFont() const = 0;
  virtual ~IFont() = default;
  virtual void CopyFrom(const IFont& other) = 0;
};
} // namespace Korva::Graphics
