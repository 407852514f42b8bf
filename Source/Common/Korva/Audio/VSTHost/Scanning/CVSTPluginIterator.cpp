/*
 * Moves the shell iterator and refills one reused item after each step; at the end the old
 * contents stay, hidden by GetCurrent.
 */
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginIterator.h"

namespace Korva::Audio::VSTHost {

void CVSTPluginIterator::Start()
{
  m_shell.Start();
  TakeCurrent();
}

void CVSTPluginIterator::Next()
{
  m_shell.Next();
  TakeCurrent();
}

void CVSTPluginIterator::TakeCurrent()
{
  if (!m_shell.IsDone())
    m_current.Set(m_path, m_shell.GetUniqueID(), m_shell.GetName(), m_shell.GetVendor());
}

} // namespace Korva::Audio::VSTHost
