#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Text/IFont.h"
#include "Platform/CoreGraphics/GraphicsHandles.h"

namespace Korva::Graphics {
// A font that owns its native font, remade from the description after every
// change of it.
class CFont : public IFont
{
public:
  explicit CFont(const IFontDescription& description);
  // Takes the native font over (without retaining it) and describes it.
  explicit CFont(NativeFontRef font);
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont() override;

  IFontDescription& GetDescription() override { return m_description; }
  const IFontDescription& GetDescription() const override { return m_description; }
  double GetNativeSize(NativeContextRef context) const override;
  IFont* Clone() const override;
  NativeFontRef GetNativeFont() override;
  NativeFontRef GetNativeFont() const override;
  void CopyFrom(const IFont& other) override;
  virtual void CopyFrom(const CFont& other);
  // Takes the font over; fills the description from it, or resets it to the
  // defaults for null.
  virtual void SetNativeFont(NativeFontRef font);
  // Hands the native font to the caller; later calls return null.
  virtual NativeFontRef DetachNativeFont();

private:
  void OnDescriptionChanged() { m_stale = true; }

  mutable Platform::CTFontHandle m_native;
  mutable bool m_stale = true;
  CFontDescription m_description;
  Core::TCommand<CFont> m_changed{this, &CFont::OnDescriptionChanged};
};
} // namespace Korva::Graphics
