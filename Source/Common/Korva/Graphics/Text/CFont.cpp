/*
 * Keeps a native font in step with a description. A change of the description only marks the
 * native font stale through the change event; the next GetNativeFont makes the new one.
 */
#include "Korva/Graphics/Text/CFont.h"

#include "Korva/Graphics/Text/FontFunctions.h"

namespace Korva::Graphics {
CFont::CFont(const IFontDescription& description) : m_description(description)
{
  m_description.GetChangeEvent().AddListener(m_changed);
}

CFont::CFont(NativeFontRef font)
{
  m_description.GetChangeEvent().AddListener(m_changed);
  SetNativeFont(font);
}

// The listener calls back into this object, so it is removed before the members go.
CFont::~CFont() { m_description.GetChangeEvent().RemoveListener(&m_changed); }

double CFont::GetNativeSize(NativeContextRef) const
{
  NativeFontRef font = GetNativeFont();
  return font != nullptr ? font->GetSize() : 0;
}

// The clone copies the description only and makes its own native font when first asked.
IFont* CFont::Clone() const { return new CFont(m_description); }

NativeFontRef CFont::GetNativeFont() { return static_cast<const CFont*>(this)->GetNativeFont(); }

NativeFontRef CFont::GetNativeFont() const
{
  if (m_stale)
  {
    // The old font is released here, so pointers from earlier calls end with it.
    m_native.reset(CreateNativeFont(m_description));
    m_stale = false;
  }
  return m_native.get();
}

void CFont::CopyFrom(const IFont& other) { m_description.Assign(other.GetDescription()); }

void CFont::CopyFrom(const CFont& other) { m_description.Assign(other.GetDescription()); }

void CFont::SetNativeFont(NativeFontRef font)
{
  m_native.reset(font);
  if (font != nullptr)
  {
    DescriptionFromNativeFont(font, m_description);
  }
  else
  {
    const CFontDescription defaults;
    m_description.SetFaceName(defaults.GetFaceName());
    m_description.SetSize(defaults.GetSize(), defaults.GetSizeMode());
    m_description.SetQuality(defaults.GetQuality());
    m_description.SetWeight(defaults.GetWeight());
    m_description.SetItalic(defaults.IsItalic());
    m_description.SetUnderline(defaults.IsUnderline());
    m_description.SetExtraFlag(defaults.GetExtraFlag());
  }
  // Must come last: the setters above fire the change event, which marks the font stale, and the
  // font just taken over would be replaced at the next request.
  m_stale = false;
}

NativeFontRef CFont::DetachNativeFont()
{
  // Makes a stale font first, so the caller gets one that matches the description.
  GetNativeFont();
  return m_native.release();
}
} // namespace Korva::Graphics
