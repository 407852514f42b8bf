#pragma once

#include "Korva/Audio/PluginHost/Scanning/CPluginScanProgressDialog.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Dialogs/CMiniProgressDialog.h"

#include <memory>

namespace Korva::Platform::X11 {
class CX11GUI;
} // namespace Korva::Platform::X11

namespace KorvaExt::StandAlonePlugin {

// The scanner child's progress window: the plug-in host's progress dialog
// shown as a small window with the latest message and "Cancel", belonging
// to the launcher's window that Create names. The window's
// thread is the GUI thread, where the scan opens its plug-ins.
//
// Threads: the GUI thread, except Close, which any thread may call (the scan
// thread does when the scan ends): it is handed to the GUI thread.
class CPluginScanProgressWindow : public Korva::Audio::PluginHost::IPluginScanProgressDialog
{
public:
  // Shows the window on display (owned, installed as the native back end
  // for the window's life), or, without one, on the back end installed.
  explicit CPluginScanProgressWindow(std::unique_ptr<Korva::Platform::X11::CX11GUI> display = nullptr);
  ~CPluginScanProgressWindow() override;
  CPluginScanProgressWindow(const CPluginScanProgressWindow&) = delete;
  CPluginScanProgressWindow& operator=(const CPluginScanProgressWindow&) = delete;

  void SetTitle(const char* title) override { m_window.SetTitle(title); }
  void SetText(const char* text) override { m_window.SetMessage(text); }
  void SetCancelCommand(Korva::Core::ICommand* command, bool owned) override;
  bool Create(void* parent) override;
  Korva::System::IThreadInvoker* GetThreadInvoker() override { return &m_window.GetThreadInvoker(); }
  Korva::System::ITimerProvider& GetTimerProvider() override { return m_window.GetTimerProvider(); }
  void RunModal() override { m_window.RunModal(); }
  void Close() override;

  Korva::GUI::Dialogs::CMiniProgressDialog& GetWindow() { return m_window; }

private:
  // The back end the window is shown on, taken out again once the window
  // has gone (declared first, so it outlives the window).
  struct SInstalledDisplay
  {
    explicit SInstalledDisplay(std::unique_ptr<Korva::Platform::X11::CX11GUI> gui);
    ~SInstalledDisplay();
    SInstalledDisplay(const SInstalledDisplay&) = delete;
    SInstalledDisplay& operator=(const SInstalledDisplay&) = delete;
    std::unique_ptr<Korva::Platform::X11::CX11GUI> gui;
  };

  // The scan's end: the window closes without running the cancel command,
  // which it would run for its close box.
  void CloseAfterTheScan();

  SInstalledDisplay m_display;
  Korva::Core::ICommand* m_cancel = nullptr; // GUI thread, set before the window is made
  bool m_ownsCancel = false;
  // Declared before the window, whose invoker may hold it queued.
  Korva::Core::TCommand<CPluginScanProgressWindow> m_closeAfterTheScan{
      this, &CPluginScanProgressWindow::CloseAfterTheScan};
  Korva::GUI::Dialogs::CMiniProgressDialog m_window;
};

// The progress window of the scanner child on the X display of $DISPLAY;
// null when none can be opened, and the scan then runs headless.
std::unique_ptr<Korva::Audio::PluginHost::IPluginScanProgressDialog> CreatePluginScanProgressWindowOnDisplay();

} // namespace KorvaExt::StandAlonePlugin
