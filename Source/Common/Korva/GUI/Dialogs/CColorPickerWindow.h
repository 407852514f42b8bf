#pragma once

#include "Korva/Core/CColor.h"
#include "Korva/GUI/Native/CWindowBase.h"

#include <memory>

namespace Korva::GUI::Dialogs {
class IColorDialogCallback;

// The window of the colour dialog: three sliders (0 to 255; click, drag,
// the arrows and Page Up/Down) and a swatch. Every change of a slider
// tells the callback. Escape, Return and the close box close it. GUI
// thread only.
class CColorPickerWindow : public CWindow
{
public:
  CColorPickerWindow(const Core::CColor& colour, IColorDialogCallback& callback);
  ~CColorPickerWindow() override;

  // Runs modally; the colour shown when it closed.
  Core::CColor Run();
  Core::CColor GetColour() const { return m_colour; }
  // A channel (0 red, 1 green, 2 blue) as a slider sets it.
  void SetChannel(int channel, int value);
  // The window whose Run is in progress (tests drive it); null for none.
  static CColorPickerWindow* GetRunning();

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  class CContent;
  Core::CColor m_colour;
  IColorDialogCallback& m_callback;
  std::unique_ptr<CContent> m_content;
};

} // namespace Korva::GUI::Dialogs
