#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Graphics/Text/CFontDescription.h"
#include "Korva/Graphics/Text/IFont.h"

#include <memory>

namespace Korva::Graphics {
class CFontManager;

// A font that borrows its native font from the font manager: equal
// descriptions share one native font. The entry is fetched when the native
// font is first asked for after a change, and the entry held before is let
// go then.
class CSharedFont : public IFont
{
public:
  explicit CSharedFont(CFontManager& manager);
  CSharedFont(CFontManager& manager, const IFontDescription& description);
  CSharedFont(const CSharedFont& other);
  CSharedFont& operator=(const CSharedFont&) = delete;
  ~CSharedFont() override;

  IFontDescription& GetDescription() override { return m_description; }
  const IFontDescription& GetDescription() const override { return m_description; }
  double GetNativeSize(NativeContextRef context) const override;
  IFont* Clone() const override;
  NativeFontRef GetNativeFont() override;
  NativeFontRef GetNativeFont() const override;
  void CopyFrom(const IFont& other) override;
  virtual void SetDescription(const IFontDescription& description);
  virtual void CopyFrom(const CSharedFont& other);

private:
  void OnDescriptionChanged() { m_stale = true; }
  void ReleaseEntry() const;

  CFontDescription m_description;
  CFontManager* m_manager;
  mutable NativeFontRef m_native = nullptr;
  mutable bool m_stale = true;
  // The description the held entry was acquired under; null when none is held.
  mutable std::unique_ptr<CFontDescription> m_heldKey;
  Core::TCommand<CSharedFont> m_changed{this, &CSharedFont::OnDescriptionChanged};
};
} // namespace Korva::Graphics
