/*
 * Keeps an info's text converter, item numbering and maximum in step with an edited item list. The
 * info is given plain pointers to converters owned here, so the builder must disconnect before
 * they are destroyed, and the info must still exist at that moment.
 */
#include "Korva/DataModel/Objects/Text/CParamTextEnumValueBuilderString.h"

#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/Objects/Text/ParamValueText.h"

#include <cmath>
#include <cstdint>

namespace Korva::DataModel::Objects {
CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* info, IParamValueToText* fallback)
    : m_fallback(fallback), m_info(info)
{
  if (m_info == nullptr)
    return;
  if (m_fallback != nullptr)
    m_info->SetValueToText(m_fallback.get(), /*owned=*/false);
  m_info->GetChangeEvent().AddListener(m_infoListener);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
  Disconnect();
}

void CParamTextEnumValueBuilderString::Disconnect()
{
  if (m_info == nullptr)
    return;
  // Listening stops first so that installing the copy below does not call back into this builder.
  m_info->GetChangeEvent().RemoveListener(&m_infoListener);
  // The info must not keep a converter that goes with this builder: it keeps
  // an owned copy of the one it shows.
  const IParamValueToText* current = m_info->GetValueToText();
  if (current == &m_enum || current == m_fallback.get())
    m_info->SetValueToText(current->Clone(), /*owned=*/true);
  m_info = nullptr;
}

void CParamTextEnumValueBuilderString::SetOutOfBoundsText(const char* text)
{
  m_enum.SetOutOfBoundsText(text);
  Rebuild();
}

void CParamTextEnumValueBuilderString::DoSetValue(const char* text)
{
  // The base must store the text first because Rebuild reads it back through GetValue.
  CCaptureString::DoSetValue(text);
  Rebuild();
}

int CParamTextEnumValueBuilderString::RoundedMin() const
{
  const double rounded = RoundToSignificantDigits(-1, m_info->GetMin());
  // A minimum beyond 32 bits is held at the limit rather than wrapped.
  if (!(rounded > -2147483648.0))
    return INT32_MIN;
  return rounded < 2147483647.0 ? static_cast<int>(rounded) : INT32_MAX;
}

void CParamTextEnumValueBuilderString::UpdateItems()
{
  m_enum.SetItems(GetValue(), RoundedMin());
}

void CParamTextEnumValueBuilderString::Rebuild()
{
  if (m_info == nullptr)
    return;
  // Items are renumbered before the info is touched, so a change event raised below finds the
  // first value up to date.
  UpdateItems();
  const char* items = GetValue();
  if (CoreUtilities::IsNullOrEmpty(items) && m_fallback != nullptr)
  {
    m_info->SetValueToText(m_fallback.get(), /*owned=*/false);
    return;
  }
  m_info->SetValueToText(&m_enum, /*owned=*/false);
  // Minimum 1 with "Low;Mid;High" has two separators, so the maximum becomes 3.
  m_info->SetMax(static_cast<double>(RoundedMin()) + CoreUtilities::CountChar(items, ';'));
}

void CParamTextEnumValueBuilderString::OnInfoChanged()
{
  // Renumbers only when the rounded minimum has moved: from 0 to 1, the second item goes from
  // value 1 to 2.
  if (m_info != nullptr && RoundedMin() != m_enum.GetFirstValue())
    UpdateItems();
}
} // namespace Korva::DataModel::Objects
