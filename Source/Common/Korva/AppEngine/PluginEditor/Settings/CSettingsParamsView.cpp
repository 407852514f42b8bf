#include "Korva/AppEngine/PluginEditor/Settings/CSettingsParamsView.h"

namespace Korva::Audio::Plugin {

int CSettingsParamsView::GetCount() const
{
  if (m_writable != nullptr)
    return m_writable->GetCount();
  return m_readable != nullptr ? m_readable->GetCount() : 0;
}

const DataModel::IConstCaptureParam* CSettingsParamsView::GetAt(int index) const
{
  if (m_writable != nullptr)
    return m_writable->GetAt(index);
  return m_readable != nullptr ? m_readable->GetAt(index) : nullptr;
}

// The read-only list hands out const objects; the text widgets that take
// them want a pointer they only read through.
DataModel::IConstCaptureParam* CSettingsParamsView::GetAt(int index)
{
  if (m_writable != nullptr)
    return m_writable->GetAt(index);
  return m_readable != nullptr ? const_cast<DataModel::IConstCaptureParam*>(m_readable->GetAt(index)) : nullptr;
}

} // namespace Korva::Audio::Plugin
