#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Dialogs/CLogTextDrawer.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"
#include "Korva/GUI/Widgets/CScrollablePane.h"

#include <memory>

namespace Korva::GUI::Dialogs {

// A resizable window with a message above a scrolling list of lines and
// two buttons: "Copy" puts every line (each ended by a line feed) on the
// clipboard, "Close" (the default button: Return) closes it, as Escape
// does. It opens centred above the other windows; closing drops the lines,
// and creating it again starts empty. The content never gets smaller than
// 200 × 150; the list takes what the window gains. GUI thread only.
class CErrorReportDialog : public CWindow
{
public:
  static constexpr int kMargin = 10;
  static constexpr int kSpacing = 10;

  CErrorReportDialog();
  ~CErrorReportDialog() override;

  void SetMessage(const char* text);
  void AddLogLine(const char* text);
  const CLogTextDrawer& GetLog() const { return m_log; }
  void CopyLinesToClipboard();
  // The controls, for tests.
  Widgets::CButton& GetCloseButton() { return m_close; }
  Widgets::CButton& GetCopyButton() { return m_copy; }
  Widgets::CScrollablePane& GetLogPane() { return m_pane; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeDestroy() override;

private:
  class CContent;
  void Layout();
  void OnWindowResized();
  Core::TCommand<CErrorReportDialog> m_resizeCommand{this, &CErrorReportDialog::OnWindowResized};

  Core::TCommand<CErrorReportDialog> m_closeCommand{this, &CErrorReportDialog::CloseFromButton};
  Core::TCommand<CErrorReportDialog> m_copyCommand{this, &CErrorReportDialog::CopyLinesToClipboard};
  void CloseFromButton() { Close(); }

  LightWidgets::CTextLightWidget m_message{true, true};
  CLogTextDrawer m_log;
  LightWidgets::CGraphicsLightWidget m_logWidget{&m_log, false};
  CLightWidgetAdapter m_logHost{&m_logWidget, false};
  CLightWidgetAdapter m_messageHost{&m_message, false};
  Widgets::CScrollablePane m_pane;
  Widgets::CButton m_close;
  Widgets::CButton m_copy;
  std::unique_ptr<CContent> m_content;
};

} // namespace Korva::GUI::Dialogs
