#pragma once

#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/Graphics/Text/IFont.h"

#include <memory>

namespace Korva::AppEngine {
// How a font owner's font is reached: its own getter (a pointer or a
// reference) and its setter, which keeps a copy. An owner that takes the
// font otherwise specialises this.
template <class X>
struct TFontAccess
{
  static const Graphics::IFont* Get(X& owner) { return Pointer(owner.GetFont()); }
  static void Set(X& owner, const Graphics::IFont& font) { owner.SetFont(font); }

private:
  static const Graphics::IFont* Pointer(const Graphics::IFont& font) { return &font; }
  static const Graphics::IFont* Pointer(const Graphics::IFont* font) { return font; }
};

// The font of a text-drawing widget or graphics object as the four plain
// values a skin reads and writes: the size in skin units (the owner's size
// divided by the skin's scale, rounded half away from zero; unscaled for a
// scale of 0), style and weight as 0 or 1 (a written value is truncated, so
// 0.7 is normal), and the face. Every setter changes a clone of the owner's
// font and hands it back, so the owner keeps its own copy; the size unit
// never changes. The owner is not owned. GUI thread, like the owner.
template <class X>
class FontWrapper
{
public:
  FontWrapper(X* owner, double scale) : m_owner(owner), m_scale(scale) {}

  // Null while the owner has no font.
  const Graphics::IFont* GetFont() const { return TFontAccess<X>::Get(*m_owner); }

  double GetFontSize() const
  {
    const Graphics::IFontDescription* font = Description();
    const int size = font != nullptr ? font->GetSize() : 0;
    return m_scale != 0 ? double(RoundHalfAway(size / m_scale)) : double(size);
  }
  void SetFontSize(double size)
  {
    Change([this, size](Graphics::IFontDescription& font) {
      font.SetSize(RoundHalfAway(size * (m_scale != 0 ? m_scale : 1.0)), font.GetSizeMode());
    });
  }
  int GetFontStyle() const { return Description() != nullptr && Description()->IsItalic() ? 1 : 0; }
  void SetFontStyle(int style)
  {
    Change([style](Graphics::IFontDescription& font) { font.SetItalic(style != 0); });
  }
  int GetFontWeight() const
  {
    return Description() != nullptr && Description()->GetWeight() >= Graphics::IFontDescription::kWeightBold ? 1 : 0;
  }
  void SetFontWeight(int weight)
  {
    Change([weight](Graphics::IFontDescription& font) {
      font.SetWeight(weight != 0 ? Graphics::IFontDescription::kWeightBold : Graphics::IFontDescription::kWeightNormal);
    });
  }
  // Valid until the owner's font changes.
  const char* GetFontFace() const
  {
    const char* face = Description() != nullptr ? Description()->GetFaceName() : nullptr;
    return face != nullptr ? face : "";
  }
  void SetFontFace(const char* face)
  {
    Change([face](Graphics::IFontDescription& font) { font.SetFaceName(face); });
  }

private:
  const Graphics::IFontDescription* Description() const
  {
    const Graphics::IFont* font = GetFont();
    return font != nullptr ? &font->GetDescription() : nullptr;
  }
  template <class Edit>
  void Change(Edit edit)
  {
    const Graphics::IFont* current = GetFont();
    if (current == nullptr)
      return;
    const std::unique_ptr<Graphics::IFont> font(current->Clone());
    edit(font->GetDescription());
    TFontAccess<X>::Set(*m_owner, *font);
  }

  X* m_owner;
  double m_scale;
};
} // namespace Korva::AppEngine
