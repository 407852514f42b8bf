#pragma once

#include "Korva/GUI/Native/CNativeThreadInvoker.h"
#include "Korva/GUI/Native/CNativeTimerProvider.h"
#include "Korva/GUI/NativeTargets.h"
#include "Korva/GUI/Roots/CWidgetRoot.h"
#include "Korva/GUI/Roots/CWindowRoot.h"
#include "Korva/System/Locks/CCriticalSection.h"
#include "Platform/NativeGUI/INativeWindow.h"

namespace Korva::GUI {
class CWindowBase;

// The creation side of a window: as a window of another window, of a
// widget's window, of any system object's window, or of a native parent.
class IWindowCreate
{
public:
  virtual bool Create(IWidget& widget) = 0;
  virtual bool Create(IWindow& window) = 0;
  virtual bool Create(ISystemObject& object) = 0;
  virtual bool Create(Platform::NativeGUI::INativeWindow* parent) = 0;
  virtual ~IWindowCreate() = default;
};

class ICreatableWindow : public virtual IWindow, public virtual IWindowCreate
{
};

// The native half of a toolkit window: the client of its native window
// (Platform::NativeGUI::INativeWindow), with the window's invoker and timer
// provider, the content widget's view inside the window, modal sessions,
// the parent it closes with, and the user's close. CWindow creates the
// native window from the toolkit's style flags and handles the keys.
//
// Threads: GUI thread, except SetModalFromAnyThread, which keeps its state
// under a lock and hands the start and the end of the session to the GUI
// thread.
class CWindowBase : public CWindowRoot, public virtual Platform::NativeGUI::INativeWindowClient
{
public:
  CWindowBase();
  ~CWindowBase() override;

  void SetContent(IWidget* content, int ownership) override;
  void SetParentWindow(Platform::NativeGUI::INativeWindow* parent) override;
  void RunModal() override;
  void EndModal() override;
  void SetModalFromAnyThread(bool modal) override;
  void Close() override;
  System::ITimerProvider& GetTimerProvider() override { return m_timers; }
  System::IThreadInvoker& GetThreadInvoker() override { return m_invoker; }
  void RedrawNow() override;
  void HandleNativeEvent(INativeEvent*) override {}
  Platform::NativeGUI::INativeWindow* GetParentWindow() const override;

  // INativeWindowClient
  bool OnNativeWindowShouldClose(Platform::NativeGUI::INativeWindow& window) override;
  void OnNativeWindowClosed(Platform::NativeGUI::INativeWindow& window) override;
  void OnNativeWindowFrameChanged(Platform::NativeGUI::INativeWindow& window) override;
  void OnNativeWindowKeyChanged(Platform::NativeGUI::INativeWindow& window, bool key) override;
  void OnNativeWindowKey(Platform::NativeGUI::INativeWindow& window,
                         const Platform::NativeGUI::SKeyEvent& event) override;

  // A key no view of the window took.
  virtual void OnNativeKeyEvent(const Platform::NativeGUI::SKeyEvent& event);
  bool IsInModalLoop() const { return m_inModalLoop; }
  bool IsModalFromAnyThread();

protected:
  std::shared_ptr<bool> GetAliveFlag() const { return m_alive; }
  virtual void OnClosing() {}
  virtual void OnNativeDestroy();
  // The window is made: it becomes its client and gets its content.
  void AttachWindow(Platform::NativeGUI::INativeWindow& window);
  void BindToCurrentThread();
  void AdoptContentView();
  // The window closes with the parent it follows (or not, for null).
  void FollowParent(Platform::NativeGUI::INativeWindow* parent);
  void CloseWithParent();

  CNativeTimerProvider m_timers;
  CNativeThreadInvoker m_invoker;

private:
  void ApplyModalFromAnyThread();
  // The content fills the content area the desktop (or the user) resized.
  void FitContentToWindow();
  void Forget();
  void OnContentDeleted();
  void WatchContent(bool watch);

  bool m_inModalLoop = false;
  Platform::NativeGUI::INativeWindow* m_parent = nullptr;
  // The parent's toolkit window, whose closed event this window follows.
  CWindowRoot* m_observedParent = nullptr;
  Core::TCommand<CWindowBase> m_parentClosed{this, &CWindowBase::CloseWithParent};
  System::CCriticalSection m_modalLock;
  bool m_modalFromAnyThread KORVA_GUARDED_BY(m_modalLock) = false;
  // What the GUI thread last applied of it.
  bool m_modalApplied = false;
  Core::TCommand<CWindowBase> m_applyModal{this, &CWindowBase::ApplyModalFromAnyThread};
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // The content is not owned: a content deleted first is forgotten.
  CWidgetRoot* m_watchedContent = nullptr;
  Core::TCommand<CWindowBase> m_contentDeleted{this, &CWindowBase::OnContentDeleted};
};

// A window made from the toolkit's style flags (Platform::NativeGUI::
// EWindowStyle), with its default events and keyboard targets: Escape
// closes the window when asked to, a key its keyboard target does not take
// goes to the parent window (once: the guards stop a loop between two
// windows), and anything else is dropped.
class CWindow : public CWindowBase, public virtual ICreatableWindow
{
public:
  CWindow();

  bool Create(IWidget& widget) override;
  bool Create(IWindow& window) override;
  bool Create(ISystemObject& object) override;
  bool Create(Platform::NativeGUI::INativeWindow* parent) override;

  virtual IWidgetEventsTarget& GetEventsTarget() { return m_eventsTarget; }
  virtual IKeyboardTarget& GetKeyboardTarget() { return m_keyboardTarget; }
  void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue);
  void OnNativeKeyEvent(const Platform::NativeGUI::SKeyEvent& event) override;

protected:
  virtual bool CreateNative(Platform::NativeGUI::INativeWindow* parent) = 0;
  bool CreateNativeWindow(Platform::NativeGUI::INativeWindow* parent, uint32_t flags);
  // A titled, closable utility panel; without a close box.
  bool CreateToolPanel(Platform::NativeGUI::INativeWindow* parent);
  bool CreateUtilityPanel(Platform::NativeGUI::INativeWindow* parent);
  void OnNativeDestroy() override;

private:
  bool MoveFocusOnTab(const IKeyEvent& key, bool down);

  CNativeWidgetEventsHandler m_eventsTarget{this};
  CNativeKeyboardTarget m_keyboardTarget{this};
  bool m_forwardingKeyDown = false;
  bool m_forwardingKeyUp = false;
};

// On the primary screen.
void CenterWindow(IWindow& window);
// On the window over (the screen without one), within the screen.
void CenterWindowOn(IWindow& window, Platform::NativeGUI::INativeWindow* over);

} // namespace Korva::GUI
