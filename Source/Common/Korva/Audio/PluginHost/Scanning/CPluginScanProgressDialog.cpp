/*
 * Stands in for a progress window: the texts are kept under a lock, and RunModal blocks on an
 * event that Close signals, while timers run on the dialog's own message loop.
 */
#include "Korva/Audio/PluginHost/Scanning/CPluginScanProgressDialog.h"

#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Core/Events/ICommand.h"

namespace Korva::Audio::PluginHost {

CHeadlessPluginScanProgressDialog::CHeadlessPluginScanProgressDialog() = default;

CHeadlessPluginScanProgressDialog::~CHeadlessPluginScanProgressDialog()
{
  m_loop.Stop();
  if (m_ownsCancel)
    delete m_cancel;
}

void CHeadlessPluginScanProgressDialog::SetTitle(const char* title)
{
  const Core::CScopedLock guard(m_lock);
  m_title = title != nullptr ? title : "";
}

void CHeadlessPluginScanProgressDialog::SetText(const char* text)
{
  const Core::CScopedLock guard(m_lock);
  m_text = text != nullptr ? text : "";
}

void CHeadlessPluginScanProgressDialog::SetCancelCommand(Core::ICommand* command, bool owned)
{
  if (m_ownsCancel)
    delete m_cancel;
  m_cancel = command;
  m_ownsCancel = owned;
}

bool CHeadlessPluginScanProgressDialog::Create(void*)
{
  // Reset here and not in RunModal, so that a Close arriving between the two calls still ends
  // RunModal.
  m_closed.Reset();
  return m_loop.Start(-1);
}

void CHeadlessPluginScanProgressDialog::RunModal()
{
  m_closed.Wait(-1);
}

std::string CHeadlessPluginScanProgressDialog::GetTitle() const
{
  // The copy is made under the lock, so a concurrent SetTitle cannot change it.
  const Core::CScopedLock guard(m_lock);
  return m_title;
}

std::string CHeadlessPluginScanProgressDialog::GetText() const
{
  const Core::CScopedLock guard(m_lock);
  return m_text;
}

void CHeadlessPluginScanProgressDialog::Cancel()
{
  // Runs on the caller's thread and leaves m_closed alone: RunModal waits on until Close.
  if (m_cancel != nullptr)
    m_cancel->Execute();
}

} // namespace Korva::Audio::PluginHost
