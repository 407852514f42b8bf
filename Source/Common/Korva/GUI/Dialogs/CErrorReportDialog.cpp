#include "Korva/GUI/Dialogs/CErrorReportDialog.h"

#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;

// The window's content: it lays the dialog out again when it is resized.
class CErrorReportDialog::CContent : public CDialogBackground
{
public:
  explicit CContent(CErrorReportDialog& dialog) : m_dialog(dialog) {}

protected:
  void OnNativeResize() override { m_dialog.Layout(); }

private:
  CErrorReportDialog& m_dialog;
};

CErrorReportDialog::CErrorReportDialog()
{
  GetDefaultButtonManager().AddButton(&m_close);
  SetCloseOnEscape(true);
  SetSize(Core::C2DSize(500, (300 + 300) / 2));
  m_close.GetClickedEvent().AddListener(&m_closeCommand);
  m_copy.GetClickedEvent().AddListener(&m_copyCommand);
  m_copy.SetText("Copy");
  m_close.SetText("Close");
  GetSizeChangedEvent().AddListener(&m_resizeCommand);
  m_message.GetTextDrawer().SetAutoSize(false, true);
}

CErrorReportDialog::~CErrorReportDialog()
{
  GetDefaultButtonManager().RemoveAllButtons();
  GetSizeChangedEvent().RemoveListener(&m_resizeCommand);
  m_close.GetClickedEvent().RemoveListener(&m_closeCommand);
  m_copy.GetClickedEvent().RemoveListener(&m_copyCommand);
  if (HasNativeWindow())
    CWindowBase::Close();
}

void CErrorReportDialog::SetMessage(const char* text)
{
  m_message.GetText().SetValue(text);
}

void CErrorReportDialog::AddLogLine(const char* text)
{
  m_log.AddLine(text);
  m_logHost.SetSize(m_log.GetSize());
  m_logWidget.SetSize(m_log.GetSize());
}

void CErrorReportDialog::CopyLinesToClipboard()
{
  System::CClipboard& clipboard = System::CClipboard::GetInstance();
  clipboard.Clear();
  System::SetClipboardText(clipboard, m_log.GetText().c_str());
  NG::GetNativeGUI().ExportClipboard();
}

bool CErrorReportDialog::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateNativeWindow(parent, NG::kWindowCloseBox | NG::kWindowSystemMenu | NG::kWindowTitleBar |
                                      NG::kWindowResizable))
    return false;
  m_content = std::make_unique<CContent>(*this);
  m_content->SetSize(GetSize());
  if (!m_content->Create(static_cast<IWindow&>(*this)))
    return false;
  m_messageHost.CreateIn(*m_content);
  m_pane.CreateIn(*m_content);
  m_logHost.SetSize(m_log.GetSize());
  m_logWidget.SetSize(m_log.GetSize());
  m_logHost.CreateIn(m_pane);
  m_pane.SetContent(&m_logHost, false);
  m_pane.SetVerticalScrollBar(true);
  m_pane.SetHorizontalScrollBar(true);
  m_copy.CreateIn(*m_content);
  m_close.CreateIn(*m_content);
  GetDefaultButtonManager().SetDefaultButton(&m_close);
  Layout();
  CenterWindow(*this);
  ShowTopmost();
  RedrawNow();
  return true;
}

// Margins and spacing of 10: the message on top, the buttons at the
// bottom right (Close rightmost), the list between them.
void CErrorReportDialog::Layout()
{
  if (!m_content)
    return;
  Core::C2DSize size = m_content->GetSize();
  size.width = std::max(size.width, 200);
  size.height = std::max(size.height, 150);
  const int inner = size.width - 2 * kMargin;
  m_message.SetSize(Core::C2DSize(inner, m_message.GetSize().height));
  const int messageHeight = std::max(m_message.GetGraphics()->GetSize().height, 1);
  m_message.SetSize(Core::C2DSize(inner, messageHeight));
  m_messageHost.SetPosition(Core::C2DPoint(kMargin, kMargin));
  m_messageHost.SetSize(Core::C2DSize(inner, messageHeight));
  const Core::C2DSize button = m_close.GetSize();
  const int buttonsY = size.height - kMargin - button.height;
  m_close.SetPosition(Core::C2DPoint(size.width - kMargin - button.width, buttonsY));
  m_copy.SetPosition(Core::C2DPoint(size.width - kMargin - 2 * button.width - kSpacing, buttonsY));
  const int paneY = kMargin + messageHeight + kSpacing;
  m_pane.SetPosition(Core::C2DPoint(kMargin, paneY));
  m_pane.SetSize(Core::C2DSize(inner, std::max(1, buttonsY - kSpacing - paneY)));
}

// The content follows the window's content area, never below 200 × 150.
void CErrorReportDialog::OnWindowResized()
{
  NG::INativeWindow* window = GetNativeWindow();
  if (!m_content || window == nullptr)
    return;
  const NG::SSize area = window->GetContentView().GetFrame().Size();
  m_content->SetSize(Core::C2DSize(std::max(area.width, 200), std::max(area.height, 150)));
  Layout();
}

void CErrorReportDialog::OnNativeDestroy()
{
  m_log.RemoveAllLines();
  CWindow::OnNativeDestroy();
}

} // namespace Korva::GUI::Dialogs
