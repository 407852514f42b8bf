#pragma once

#include <string>
#include <vector>

namespace Korva::System {
class IThreadInvoker;
} // namespace Korva::System

namespace Korva::Audio::PluginHost {

// The windows the hosting core shows, given by the GUI layer (tests give a
// recording stand-in). Windows live on the main thread: every call but
// GetMainThreadInvoker is made there.
class IPluginHostDialogs
{
public:
  // A modal choice among items, over parentWindow (null: the window that
  // has the keyboard focus), none chosen when it opens. The index chosen
  // when confirmed, else -1.
  virtual int RunChoiceDialog(void* parentWindow, const char* title, const char* text,
                              const std::vector<std::string>& items) = 0;
  // An application-modal alert of critical style; returns when dismissed.
  virtual void ShowCriticalAlert(const char* title, const char* message) = 0;
  // Appends lines to the report window (made hidden on first use, with the
  // title and header), then shows it on top with the focus.
  virtual void ShowReport(const char* title, const char* header, const std::vector<std::string>& lines) = 0;
  // Runs commands on the main thread.
  virtual System::IThreadInvoker& GetMainThreadInvoker() = 0;
  virtual ~IPluginHostDialogs() = default;
};

// The process's dialogs, not owned; null (the default) shows nothing: a
// shell file then inserts nothing, and reports wait until dialogs are set,
// which posts them.
void SetPluginHostDialogs(IPluginHostDialogs* dialogs);
IPluginHostDialogs* GetPluginHostDialogs();

} // namespace Korva::Audio::PluginHost
