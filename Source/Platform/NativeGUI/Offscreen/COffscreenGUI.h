#pragma once

#include "Platform/NativeGUI/INativeGUI.h"

#include <atomic>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Korva::Platform::NativeGUI {
class COffscreenCursor;
class COffscreenWindow;

// The off-screen back end: views, windows and menus in memory, a screen, a
// mouse and a keyboard whose state tests set, alerts that answer what tests
// queue, and a modal loop that runs posted tasks. Every unit test of the GUI
// toolkit runs over it; it also stands in where no display exists. GUI
// thread only, except the cursor counts.
class COffscreenGUI final : public INativeGUI
{
public:
  // The process's instance (the default back end of GetNativeGUI).
  static COffscreenGUI& GetInstance();

  INativeView* CreateView() override;
  INativeWindow* CreateWindow(const SRect& contentRect, uint32_t style) override;
  INativeMenu* CreateMenu() override;
  // A live view of this back end, by its handle, becomes foreign.
  INativeView* AdoptForeignView(uintptr_t handle) override;
  INativeCursor* GetSystemCursor(int kind) override;
  INativeCursor* LoadCursor(const char* name) override;
  INativeCursor* GetCurrentCursor() override { return m_currentCursor; }
  void SetCurrentCursor(INativeCursor* cursor) override;
  INativeWindow* GetKeyWindow() override;
  uintptr_t GetDialogOwnerHandle() override { return 0; }
  SRect GetPrimaryScreenFrame() override { return m_screen; }
  SPoint GetMouseScreenPosition() override { return m_mouse; }
  bool IsMouseButtonDown(int button) override;
  bool IsModifierKeyDown(int modifier) override;
  uint32_t GetSystemColor(int index) override;
  void ShowAlert(const char* message, const char* title, EAlertStyle style, INativeWindow* owner) override;
  int ShowMessageBox(const SMessageBox& box) override;
  // The process's pasteboard is the only one here.
  void ExportClipboard() override {}
  void ImportClipboard() override {}
  void RunModal(INativeWindow& window) override;
  void StopModal(INativeWindow& window) override;

  // What tests set and read.
  struct SShownAlert
  {
    std::string message;
    std::string title;
    int type = 0; // the message box type, or 10 + EAlertStyle for ShowAlert
    std::vector<std::string> buttons;
    int timeoutSeconds = 0;
    // The window the alert was said to belong to, null for none named.
    const INativeWindow* owner = nullptr;
  };
  void SetMouseScreenPosition(SPoint position) { m_mouse = position; }
  void SetMouseButtonsDown(uint32_t buttons) { m_buttons = buttons; }
  void SetModifierKeysDown(uint32_t modifiers) { m_modifiers = modifiers; }
  void SetSystemColor(int index, uint32_t colour);
  void SetPrimaryScreenFrame(const SRect& frame) { m_screen = frame; }
  // The scale of windows made from now on.
  void SetDefaultScale(double scale) { m_defaultScale = scale; }
  double GetDefaultScale() const { return m_defaultScale; }
  // Names LoadCursor finds from now on (none at first, as on a platform
  // without cursor files).
  void SetLoadableCursorNames(std::set<std::string> names) { m_loadableCursors = std::move(names); }
  int GetCursorLoadCount() const { return m_cursorLoads; }
  int GetLiveCursorCount() const { return m_liveCursors.load(); }
  int GetLiveMenuCount() const { return m_liveMenus; }
  int GetWindowCount() const { return static_cast<int>(m_windows.size()); }
  // The next message box answers this (queued in order); without one a box
  // with a time-out times out (-1) and any other answers 0.
  void QueueMessageBoxAnswer(int answer) { m_answers.push_back(answer); }
  const std::vector<SShownAlert>& GetShownAlerts() const { return m_alerts; }
  void ClearShownAlerts() { m_alerts.clear(); }
  // Work for the modal loop, run in order while a modal session lasts.
  void Post(std::function<void()> task) { m_tasks.push_back(std::move(task)); }
  // Runs what is posted now; answers how many ran.
  int RunPosted();

  // For the back end's own objects.
  void RegisterWindow(COffscreenWindow& window);
  void UnregisterWindow(COffscreenWindow& window);
  void MakeKeyWindow(COffscreenWindow* window);
  void CountCursor(int change) { m_liveCursors.fetch_add(change); }
  void CountMenu(int change) { m_liveMenus += change; }

private:
  COffscreenGUI();
  ~COffscreenGUI() override;

  std::vector<COffscreenWindow*> m_windows;
  COffscreenWindow* m_keyWindow = nullptr;
  INativeCursor* m_currentCursor = nullptr;
  SRect m_screen{0, 0, 1920, 1080};
  SPoint m_mouse;
  uint32_t m_buttons = 0;
  uint32_t m_modifiers = 0;
  uint32_t m_systemColors[4];
  double m_defaultScale = 1.0;
  std::set<std::string> m_loadableCursors;
  int m_cursorLoads = 0;
  std::atomic<int> m_liveCursors{0};
  int m_liveMenus = 0;
  std::deque<int> m_answers;
  std::vector<SShownAlert> m_alerts;
  std::deque<std::function<void()>> m_tasks;
  std::vector<INativeWindow*> m_modalStack;
};
} // namespace Korva::Platform::NativeGUI
