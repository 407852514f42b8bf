/*
 * Copies the shell iterator's current plug-in, along with the module's path, into one reused item
 * for the caller.
 */
#include "Korva/Audio/VSTHost/CVSTPluginIterator.h"

namespace Korva::Audio::VSTHost {

const CVSTPluginPropertyValueFactory* CVSTPluginIterator::GetCurrent() const
{
  if (m_shell.IsDone())
    return nullptr;
  m_current.Set(m_path, m_shell.GetUniqueID(), m_shell.GetName(), m_shell.GetVendor());
  return &m_current;
}

} // namespace Korva::Audio::VSTHost
