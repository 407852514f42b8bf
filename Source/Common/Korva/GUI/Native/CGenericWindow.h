#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/GUI/Native/CWindowBase.h"

#include <cstdint>

namespace Korva::GUI {

// A window of the style a skin or an application asks for: the style word
// (Platform::NativeGUI::EWindowStyle bits: close, minimise and maximise
// boxes, borderless, system menu, title bar, floating, resizable, dialog
// look, own background colour) is given before the native window is made
// and takes effect at its next creation. GUI thread only.
class CGenericWindow : public CWindow
{
public:
  CGenericWindow() = default;

  void SetStyle(std::uint32_t style) { m_style = style; }
  std::uint32_t GetStyle() const { return m_style; }
  // Also sets the own-background bit.
  void SetBackgroundColour(const Core::CColor& colour);
  const Core::CColor& GetBackgroundColour() const { return m_background; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  std::uint32_t m_style = 0;
  Core::CColor m_background;
};

} // namespace Korva::GUI
