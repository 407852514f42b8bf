#pragma once

#include "Korva/Audio/PluginHost/Scanning/CPluginScanProgressDialog.h"
#include "Korva/Audio/PluginHost/Scanning/CPluginsScanner.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/CoreUtilities/CAggregateMessageLog.h"
#include "Korva/CoreUtilities/CFileMessageLog.h"

#include <memory>

namespace Korva::Audio::PluginHost {

// The front-end of a scan: the scanner works on its thread while the modal
// progress dialog "Scanning Plug-ins" shows the latest progress message and
// offers "Cancel"; every message also goes to the log file. The dialog closes
// by itself when the scan ends. The scanner child runs one; so does the host
// when it has no child to start.
class CInteractivePluginsScanner
{
public:
  // Shows the progress in dialog (borrowed), or, without one, in a headless
  // dialog of its own.
  explicit CInteractivePluginsScanner(IPluginScanProgressDialog* dialog = nullptr);
  ~CInteractivePluginsScanner();
  CInteractivePluginsScanner(const CInteractivePluginsScanner&) = delete;
  CInteractivePluginsScanner& operator=(const CInteractivePluginsScanner&) = delete;

  void SetOutputFolder(const char* folder) { m_scanner.SetOutputFolder(folder); }
  void SetVSTPaths(const char* paths) { m_scanner.SetVSTPaths(paths); }
  // Replaces the file log; an empty or null path leaves none. With append,
  // the log adds to the file instead of starting it afresh.
  void SetLogFile(const char* path, bool append = false);
  // Shows the dialog, scans, and returns once the scan ended and the dialog
  // closed. Called on the thread the dialog's window serves.
  EPluginScanResult Run(void* parent);
  void CloseDialog() { m_dialog->Close(); }

  CPluginsScanner& GetScanner() { return m_scanner; }
  IPluginScanProgressDialog& GetDialog() { return *m_dialog; }

  // Shows the messages of level 0 in the dialog: the latest one is taken
  // under a lock, and a 10 ms timer of the dialog's thread shows it.
  class CMiniProgressDialogMessageLog : public Core::IMessageLog
  {
  public:
    explicit CMiniProgressDialogMessageLog(IPluginScanProgressDialog& dialog);
    ~CMiniProgressDialogMessageLog() override;
    CMiniProgressDialogMessageLog(const CMiniProgressDialogMessageLog&) = delete;
    CMiniProgressDialogMessageLog& operator=(const CMiniProgressDialogMessageLog&) = delete;
    void AddMessage(int type, const char* text, unsigned level) override;
    // The timer's work; runs on the dialog's thread.
    void UpdateText();

  private:
    IPluginScanProgressDialog& m_dialog;
    Core::TCommand<CMiniProgressDialogMessageLog> m_update{this, &CMiniProgressDialogMessageLog::UpdateText};
    System::CCriticalSection m_lock;
    std::string m_latest KORVA_GUARDED_BY(m_lock);
    bool m_changed KORVA_GUARDED_BY(m_lock) = false;
  };

private:
  CPluginsScanner m_scanner;
  std::unique_ptr<CHeadlessPluginScanProgressDialog> m_ownDialog;
  IPluginScanProgressDialog* m_dialog;
  CoreUtilities::CAggregateMessageLog m_log;
  std::unique_ptr<CMiniProgressDialogMessageLog> m_dialogLog;
  std::unique_ptr<CoreUtilities::CFileMessageLog> m_fileLog;
  Core::TCommand<CPluginsScanner> m_cancel{&m_scanner, &CPluginsScanner::Cancel};
  Core::TCommand<CInteractivePluginsScanner> m_close{this, &CInteractivePluginsScanner::CloseDialog};
};

} // namespace Korva::Audio::PluginHost
