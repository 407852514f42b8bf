/*
 * Shows a message in a small window, with a Cancel button when a cancel command is set. The
 * button's click and the destruction of the native window both lead to RunCancelCommand.
 * CreateNative lays everything out once from the current state, so the message and the command
 * should be set before the window is created: a command set later brings no button, and a longer
 * message does not enlarge the window.
 */
#include "Korva/GUI/Dialogs/CMiniProgressDialog.h"

#include "Korva/GUI/Dialogs/CDialogBackground.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>

namespace Korva::GUI::Dialogs {
namespace CP = Widgets::ControlPainter;
namespace NG = Platform::NativeGUI;
namespace {
constexpr int kMargin = 5;
constexpr int kSpacing = 10;

} // namespace

CMiniProgressDialog::CMiniProgressDialog()
{
  m_message.GetTextDrawer().SetAutoSize(false, true);
  m_message.SetSize(Core::C2DSize(kMessageWidth, 20));
  GetDefaultButtonManager().AddButton(&m_cancel);
  m_cancel.GetClickedEvent().AddListener(&m_cancelClick);
  m_cancel.SetText("Cancel");
}

CMiniProgressDialog::~CMiniProgressDialog()
{
  // The button manager and the click event were given addresses of members in the constructor, so
  // both are undone before those members go.
  GetDefaultButtonManager().RemoveAllButtons();
  m_cancel.GetClickedEvent().RemoveListener(&m_cancelClick);
  // Must come before Close: destroying the native window can reach OnNativeDestroy, which would
  // otherwise execute the command while the dialog is being torn down.
  m_cancelCommand.Set(nullptr, Core::TOwnership<Core::ICommand>::Borrowed);
  if (HasNativeWindow())
    CWindowBase::Close();
}

void CMiniProgressDialog::SetMessage(const char* text)
{
  m_message.GetText().SetValue(text);
}

void CMiniProgressDialog::SetCancelCommand(Core::ICommand* command, bool owned)
{
  const int32_t mode = owned ? Core::TOwnership<Core::ICommand>::Owned : Core::TOwnership<Core::ICommand>::Borrowed;
  m_cancelCommand.Set(command, mode);
}

void CMiniProgressDialog::RunCancelCommand()
{
  // Executing does not clear the command, so a click followed by the window's destruction executes
  // it twice; a command has to allow for that.
  if (Core::ICommand* command = m_cancelCommand.Get())
    command->Execute();
}

void CMiniProgressDialog::OnCancelClicked()
{
  RunCancelCommand();
}

// The window takes the size of its content: the message, then the button
// at the right.
bool CMiniProgressDialog::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateNativeWindow(parent, NG::kWindowCloseBox | NG::kWindowSystemMenu | NG::kWindowTitleBar))
    return false;
  const bool cancellable = m_cancelCommand.Get() != nullptr;
  const int messageHeight = std::max(1, m_message.GetGraphics()->GetSize().height);
  const int width = std::max(200, kMessageWidth + 2 * kMargin);
  // With a message 20 high this is 30. A button 24 high makes it 64: its top is at 5 + 20 + 10 =
  // 35 and its bottom at 59, leaving the margin of 5 below.
  int height = kMargin + messageHeight + kMargin;
  if (cancellable)
    height += kSpacing + m_cancel.GetSize().height;
  m_content = std::make_unique<CDialogBackground>();
  m_content->SetSize(Core::C2DSize(width, height));
  GetNativeWindow()->SetContentSize({width, height});
  if (!m_content->Create(static_cast<IWindow&>(*this)))
    return false;
  m_message.SetSize(Core::C2DSize(kMessageWidth, messageHeight));
  m_messageHost.SetSize(Core::C2DSize(kMessageWidth, messageHeight));
  m_messageHost.SetPosition(Core::C2DPoint(kMargin, kMargin));
  m_messageHost.CreateIn(*m_content);
  if (cancellable)
  {
    m_cancel.SetPosition(Core::C2DPoint(width - kMargin - m_cancel.GetSize().width,
                                        kMargin + messageHeight + kSpacing));
    m_cancel.CreateIn(*m_content);
    GetDefaultButtonManager().SetDefaultButton(&m_cancel);
  }
  // Centred before it is shown, so the window does not appear elsewhere and then jump.
  CenterWindow(*this);
  ShowTopmost();
  RedrawNow();
  return true;
}

void CMiniProgressDialog::OnNativeDestroy()
{
  // This makes closing the window by other means than the button count as cancelling too.
  RunCancelCommand();
  CWindow::OnNativeDestroy();
}

} // namespace Korva::GUI::Dialogs
