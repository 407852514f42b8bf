#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CButton.h"

#include <memory>

namespace Korva::GUI::Dialogs {

// A small window with a message (450 wide, as high as its text) and, when
// a cancel command is set, a "Cancel" button. The command runs when the
// button is pressed and when the window closes (close box or owner); an
// owner that closes it after a normal end clears the command first. It
// opens centred above the other windows. GUI thread only.
class CMiniProgressDialog : public CWindow
{
public:
  static constexpr int kMessageWidth = 450;

  CMiniProgressDialog();
  ~CMiniProgressDialog() override;

  void SetMessage(const char* text);
  const char* GetMessage() { return m_message.GetText().GetValue(); }
  // The previous command is deleted when owned and not the same one.
  void SetCancelCommand(Core::ICommand* command, bool owned);
  Widgets::CButton& GetCancelButton() { return m_cancel; }
  bool HasCancelButton() const { return m_cancel.GetNativeView() != nullptr; }

protected:
  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeDestroy() override;

private:
  void OnCancelClicked();
  void RunCancelCommand();

  Core::TCommand<CMiniProgressDialog> m_cancelClick{this, &CMiniProgressDialog::OnCancelClicked};
  LightWidgets::CTextLightWidget m_message{true, false};
  CLightWidgetAdapter m_messageHost{&m_message, false};
  Widgets::CButton m_cancel;
  Core::TOwnership<Core::ICommand> m_cancelCommand;
  std::unique_ptr<CWidget> m_content;
};

} // namespace Korva::GUI::Dialogs
