#include "Korva/Audio/DSP/FilterBase/CDynamicStringsValues.h"

namespace Korva::Audio::DSP {

CDynamicStringsValues::CDynamicStringsValues(int count)
{
  SetCount(count);
}

void CDynamicStringsValues::SetCount(int count)
{
  const int previous = m_strings.GetCount();
  m_strings.SetSize(count, false);
  // Slots inside the capacity may hold old texts.
  for (int index = previous; index < m_strings.GetCount(); ++index)
    m_strings[index].SetString("");
}

} // namespace Korva::Audio::DSP
