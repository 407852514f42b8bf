#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/Native/CTabFocusCycle.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"

#include <memory>
#include <string>

namespace Korva::GUI::Dialogs {
class IColorDialogCallback;

// The window of the colour dialog: three sliders (0 to 255; click, drag,
// the arrows and Page Up/Down), a swatch, a hex field (#RRGGBB, taken on
// Return or OK) and OK and Cancel. Every change tells the callback. OK and
// Return keep the colour; Cancel, Escape and the close box bring back the
// colour it opened with. GUI thread only.
class CColorPickerWindow : public CWindow
{
public:
  CColorPickerWindow(const Core::CColor& colour, IColorDialogCallback& callback);
  ~CColorPickerWindow() override;

  // Runs modally; the colour kept (the first one when cancelled).
  Core::CColor Run();
  Core::CColor GetColour() const { return m_colour; }
  // A channel (0 red, 1 green, 2 blue) as a slider sets it.
  void SetChannel(int channel, int value);
  // What the hex field holds.
  std::string GetHexText() const { return m_hexValue.GetValue(); }
  void Accept();
  void Cancel();
  // The window whose Run is in progress (tests drive it); null for none.
  static CColorPickerWindow* GetRunning();

  // "#RRGGBB" in capitals.
  static std::string ToHex(const Core::CColor& colour);
  // "#RRGGBB", "RRGGBB" or "#RGB", any case, spaces around allowed.
  static bool ParseHex(const std::string& text, Core::CColor& colour);

  // Tab between the sliders and the hex field.
  IKeyboardTarget& GetKeyboardTarget() override { return *m_tabs; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;

private:
  class CContent;
  void SetColour(const Core::CColor& colour);
  // The field's colour taken when it is one; otherwise it shows the colour.
  void ApplyHex();

  Core::CColor m_initial;
  Core::CColor m_colour;
  bool m_accepted = false;
  IColorDialogCallback& m_callback;
  std::unique_ptr<CContent> m_content;
  DataModel::CCaptureText m_hexValue;
  Widgets::CTextEditBoxBase m_hex{m_hexValue};
  Widgets::CButton m_ok;
  Widgets::CButton m_cancel;
  std::unique_ptr<CTabFocusCycle> m_tabs = std::make_unique<CTabFocusCycle>(std::vector<CWidget*>{});
  Core::TCommand<CColorPickerWindow> m_okCommand{this, &CColorPickerWindow::Accept};
  Core::TCommand<CColorPickerWindow> m_cancelCommand{this, &CColorPickerWindow::Cancel};
  Core::TCommand<CColorPickerWindow> m_hexEnterCommand{this, &CColorPickerWindow::ApplyHex};
};

} // namespace Korva::GUI::Dialogs
