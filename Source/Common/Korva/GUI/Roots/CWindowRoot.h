#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TArgEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/InputTargets.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"

namespace Korva::GUI {

// The platform-independent half of a toolkit window: title, position, size,
// visibility, enabled state and opacity, the content widget with its
// ownership, the window's default-button manager and closing options, and
// the window's events. Each state change becomes one call on the native
// window when it exists; position, size and opacity are stored on every set
// and refreshed from the native window by every read. The content's size
// follows into the window's content area.
//
// The native half creates the native window (with the stored position and
// size), stores it with SetNativeWindow, becomes its client and fires the
// events this class does not (created, closed, closed by user, size and
// rectangle changes, key window, input). GUI thread only; no lock.
class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
  CWindowRoot();
  CWindowRoot(const CWindowRoot&) = delete;
  CWindowRoot& operator=(const CWindowRoot&) = delete;
  // The buttons are let go first, then the deleted event fires; an owned
  // content is deleted.
  ~CWindowRoot() override;

  // IEnable
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnabledChangedEvent() override { return m_enabledChanged; }
  void SetEnabled(bool enabled) override;

  // IObject
  Platform::NativeGUI::INativeWindow* GetParentWindow() const override;
  void Show(bool show) override;
  bool IsVisible() const override { return m_visible; }
  bool IsVisibleOnScreen() const override;
  Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChanged; }
  void SetPosition(const Core::C2DPoint& position) override;
  void MoveBy(const Core::C2DVector& offset) override;
  Core::C2DPoint GetPosition() const override;
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override;
  Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
  CInputEventProvider& GetInputEvent() override { return m_input; }

  // IWindow
  Platform::NativeGUI::INativeWindow* GetNativeWindow() const override { return m_window; }
  void ShowTopmost() override;
  Core::IEventProvider& GetClosedByUserEvent() override { return m_closedByUser; }
  Core::IEventProvider& GetRectChangedEvent() override { return m_rectChanged; }
  void SetTitle(const char* title) override;
  const char* GetTitle() const override;
  IWidget* GetContent() const override { return m_content.Get(); }
  // The content's size follows into the window (at once when the window exists).
  void SetContent(IWidget* content, int ownership) override;
  CDefaultButtonManager& GetDefaultButtonManager() override { return m_defaultButtons; }
  void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }

  // ISystemObject
  void DestroyNative() override { Close(); }
  Core::IEventProvider& GetCreatedEvent() override { return m_created; }
  Core::IEventProvider& GetDestroyedEvent() override { return m_closed; }
  bool HasNative() const override { return HasNativeWindow(); }
  Core::C2DSize GetClientSize() const override;
  Core::C2DRectangle GetClientRect() const override { return GetClientRectOnScreen(); }
  double GetBackingScaleFactor() const override;
  void CallWithNative(INativeHandleCallback& callback, void* argument) override;

  // I2DSize: (0, 0) while there is no native window.
  void SetSize(const Core::C2DSize& size) override;
  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChanged; }

  // The root's own operations.
  // The close box hides the window instead of closing it.
  void SetHideOnClose(bool hide) { m_hideOnClose = hide; }
  bool IsHideOnClose() const { return m_hideOnClose; }
  bool IsCloseOnEscape() const { return m_closeOnEscape; }
  virtual void Close();
  Core::IEventProvider& GetClosedEvent() { return m_closed; }
  bool HasNativeWindow() const { return m_window != nullptr; }
  Core::C2DRectangle GetClientRectOnScreen() const;
  void CallWithNativeWindow(INativeHandleCallback& callback, void* argument);
  Core::IEventProvider& GetDeletedEvent() { return m_deleted; }

  // The toolkit window of a native window, null when it has none.
  static IWindow* FromNativeWindow(const Platform::NativeGUI::INativeWindow* window);

protected:
  // For the native half.
  void SetNativeWindow(Platform::NativeGUI::INativeWindow* window) { m_window = window; }
  // The stored values the native window is created with.
  Core::C2DSize GetStoredSize() const { return m_size; }
  Core::C2DPoint GetStoredPosition() const { return m_position; }
  bool WasClosedByUser() const { return m_wasClosedByUser; }
  void SetClosedByUser(bool closed) { m_wasClosedByUser = closed; }
  // Gives the native window the content's size.
  void OnContentSizeChanged();

  Core::CEventProvider m_created;
  Core::CEventProvider m_closed;
  Core::CEventProvider m_deleted;
  Core::CEventProvider m_sizeChanged;
  Core::CEventProvider m_focusChanged;
  Core::CEventProvider m_opacityChanged;
  Core::CEventProvider m_enabledChanged;
  Core::CEventProvider m_visibilityChanged;
  Core::CEventProvider m_closedByUser;
  Core::CEventProvider m_rectChanged;
  Core::TArgEventProvider<const IEvent&> m_input;

private:
  void ListenToContent(bool listen);

  Platform::NativeGUI::INativeWindow* m_window = nullptr;
  mutable Core::CCharString m_title;
  bool m_enabled = true;
  mutable Core::C2DSize m_size;
  bool m_visible = true;
  mutable Core::C2DPoint m_position;
  mutable float m_opacity = 1.0f;
  Core::TOwnership<IWidget> m_content{nullptr, Core::TOwnership<IWidget>::Borrowed};
  Core::TCommand<CWindowRoot> m_contentListener{this, &CWindowRoot::OnContentSizeChanged};
  CDefaultButtonManager m_defaultButtons;
  bool m_closeOnEscape = false;
  bool m_wasClosedByUser = false;
  bool m_hideOnClose = false;
};

} // namespace Korva::GUI
