#pragma once

#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"
#include "Korva/GUI/Native/CNativeThreadInvoker.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI::Dialogs {
class CErrorReportDialog;
} // namespace Korva::GUI::Dialogs

namespace Korva::Audio::PluginHost {

// The hosting core's windows on the toolkit: the shell choice is a
// drop-down dialog ("Ok" or Return confirms, "Cancel" or Escape refuses),
// the load error a critical message box, and the missing plug-ins report
// one error report window that each burst appends to and brings to the
// front (closing it drops its lines).
//
// The product's editors use the process's one through Retain and Release:
// the first editor that opens installs it (SetPluginHostDialogs), which
// shows the reports that waited for windows; the last that closes removes
// it and closes its windows, so a plug-in leaves none behind in its host.
//
// Threads: the GUI thread, for everything but GetMainThreadInvoker.
class CPluginHostDialogs : public IPluginHostDialogs
{
public:
  CPluginHostDialogs();
  CPluginHostDialogs(const CPluginHostDialogs&) = delete;
  CPluginHostDialogs& operator=(const CPluginHostDialogs&) = delete;
  ~CPluginHostDialogs() override;

  int RunChoiceDialog(void* parentWindow, const char* title, const char* text,
                      const std::vector<std::string>& items) override;
  void ShowCriticalAlert(const char* title, const char* message) override;
  void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) override;
  System::IThreadInvoker& GetMainThreadInvoker() override { return m_mainThread; }

  // The report window, null before the first report (for tests).
  GUI::Dialogs::CErrorReportDialog* GetReportDialog() const { return m_report.get(); }

  // One more user of the process's dialogs; the first installs them.
  static void Retain();
  // One user less; the last removes them and closes their windows.
  static void Release();
  // The installed one, or null.
  static CPluginHostDialogs* GetInstalled();

private:
  GUI::CMainThreadInvoker m_mainThread;
  std::unique_ptr<GUI::Dialogs::CErrorReportDialog> m_report;
};

} // namespace Korva::Audio::PluginHost
