/*
 * Runs a scan behind a modal dialog. Run blocks in the dialog's loop while the scan thread works;
 * the scan's done command closes the dialog, and Run then joins the thread before it takes the
 * result. Progress reaches the dialog indirectly: the logging thread leaves its latest text under
 * a lock, and the dialog's timer picks it up.
 */
#include "Korva/Audio/PluginHost/Scanning/CPluginsScannerInteractive.h"

#include "Korva/Core/Locks/CScopedLock.h"

namespace Korva::Audio::PluginHost {

CInteractivePluginsScanner::CInteractivePluginsScanner(IPluginScanProgressDialog* dialog)
    : m_ownDialog(dialog == nullptr ? std::make_unique<CHeadlessPluginScanProgressDialog>() : nullptr),
      m_dialog(dialog != nullptr ? dialog : m_ownDialog.get())
{
  m_dialogLog = std::make_unique<CMiniProgressDialogMessageLog>(*m_dialog);
  m_dialog->SetCancelCommand(&m_cancel, false);
  m_dialog->SetTitle("Scanning Plug-ins");
  m_log.AddLog(m_dialogLog.get());
}

CInteractivePluginsScanner::~CInteractivePluginsScanner()
{
  // The scan thread must be gone before the logs and commands it uses are taken apart.
  m_scanner.Cancel();
  m_scanner.Join();
  SetLogFile(nullptr);
  m_dialog->SetCancelCommand(nullptr, false);
  // Its destructor removes the timer, so it has to run while the dialog still exists.
  m_dialogLog.reset();
}

void CInteractivePluginsScanner::SetLogFile(const char* path, bool append)
{
  if (m_fileLog != nullptr)
  {
    // Unhooked before it is destroyed, or m_log would keep a dangling pointer.
    m_log.RemoveLog(m_fileLog.get());
    m_fileLog.reset();
  }
  if (path == nullptr || *path == '\0')
    return;
  m_fileLog = std::make_unique<CoreUtilities::CFileMessageLog>(path);
  // Messages logged before a plug-in brings the process down are then already in the file.
  m_fileLog->SetFlushAfterEachMessage(true);
  m_fileLog->SetAppend(append);
  m_log.AddLog(m_fileLog.get());
}

EPluginScanResult CInteractivePluginsScanner::Run(void* parent)
{
  m_dialog->Create(parent);
  m_scanner.Start(m_log, m_dialog->GetThreadInvoker(), &m_close);
  m_dialog->RunModal();
  m_scanner.Join();
  return m_scanner.GetResult();
}

CInteractivePluginsScanner::CMiniProgressDialogMessageLog::CMiniProgressDialogMessageLog(
    IPluginScanProgressDialog& dialog)
    : m_dialog(dialog)
{
  m_dialog.GetTimerProvider().AddTimer(10, &m_update);
}

CInteractivePluginsScanner::CMiniProgressDialogMessageLog::~CMiniProgressDialogMessageLog()
{
  m_dialog.GetTimerProvider().RemoveTimer(&m_update, false);
}

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::AddMessage(int, const char* text, unsigned level)
{
  if (level != 0)
    return;
  const Core::CScopedLock guard(m_lock);
  m_latest = text != nullptr ? text : "";
  m_changed = true;
}

void CInteractivePluginsScanner::CMiniProgressDialogMessageLog::UpdateText()
{
  std::string text;
  {
    const Core::CScopedLock guard(m_lock);
    if (!m_changed)
      return;
    m_changed = false;
    text = m_latest;
  }
  // Called outside the lock, so a thread that logs meanwhile does not wait for the dialog.
  m_dialog.SetText(text.c_str());
}

} // namespace Korva::Audio::PluginHost
