#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/CTextEditBoxBase.h"
#include "Korva/System/Locks/CPostGate.h"

#include <memory>
#include <string>

namespace Korva::GUI::Dialogs {
class CDialogBackground;
}

namespace Korva::DataModel::GUIWidgets {
// A small titled utility window holding one text field, that goes away when
// it loses the focus, on Escape, when Return is released in the field or
// when the field loses the focus. It holds its control's capture from its
// opening to its destruction, so the whole edit is one gesture. Its own
// Destroy, posted when the window loses the focus, is cancelled when the
// dialog is deleted first. GUI thread only.
class CFineEditDialogBase : public GUI::CWindow
{
public:
  CFineEditDialogBase(const CFineEditDialogBase&) = delete;
  CFineEditDialogBase& operator=(const CFineEditDialogBase&) = delete;
  ~CFineEditDialogBase() override;

  // 110 pixels by default; the field's height is its own.
  void SetEditWidth(int width) { m_editWidth = width; }
  // Hidden, made a child of the parent window, at a screen point, on top.
  bool Open(Platform::NativeGUI::INativeWindow* parent, const Core::C2DPoint& screenPoint);
  bool IsOpen() const { return HasNativeWindow() && IsVisible(); }

protected:
  explicit CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& field);
  // Called first by a subclass's destructor, while the field still lives:
  // cancels a posted Destroy, stops listening and closes the window.
  void ShutDown();

  bool CreateNative(Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeWindowClosed(Platform::NativeGUI::INativeWindow& window) override;
  void OnNativeDestroy() override;

  // What the window shows in its title, once the field is connected.
  virtual std::string GetEditedName() = 0;
  virtual void ConnectField() = 0;
  virtual void DisconnectField() = 0;
  virtual void BeginEdit() = 0;
  virtual void EndEdit() = 0;

private:
  void OnFieldFocusChanged();
  void OnWindowFocusChanged();
  void OnFieldEntered() { CloseUnlessClosing(); }
  void DestroyLater() { CloseUnlessClosing(); }
  // The window's closing runs what was posted to it and moves the focus:
  // neither may close it again.
  void CloseUnlessClosing();
  void StopListening();

  GUI::Widgets::CTextEditBoxBase& m_field;
  std::unique_ptr<GUI::Dialogs::CDialogBackground> m_content;
  int m_editWidth = 110;
  bool m_editing = false;
  bool m_closing = false;
  System::CPostGate m_destroyGate;
  Core::TCommand<CFineEditDialogBase> m_fieldFocusListener{this, &CFineEditDialogBase::OnFieldFocusChanged};
  Core::TCommand<CFineEditDialogBase> m_windowFocusListener{this, &CFineEditDialogBase::OnWindowFocusChanged};
  Core::TCommand<CFineEditDialogBase> m_enterListener{this, &CFineEditDialogBase::OnFieldEntered};
  Core::TCommand<CFineEditDialogBase> m_destroyCommand{this, &CFineEditDialogBase::DestroyLater};
};
} // namespace Korva::DataModel::GUIWidgets
