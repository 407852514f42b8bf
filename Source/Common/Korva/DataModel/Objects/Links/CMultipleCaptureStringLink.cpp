/*
 * Joins the texts of all sources, in source order, into one string and writes it to every
 * destination; a new separator asks for the same copy, an equal one does nothing.
 */
#include "Korva/DataModel/Objects/Links/CMultipleCaptureStringLink.h"

#include <cstring>

namespace Korva::DataModel::Objects {

void CMultipleCaptureStringLink::SetSeparator(const char* separator)
{
  if (separator == nullptr)
    separator = "";
  if (std::strcmp(separator, m_separator.GetString()) == 0)
    return;
  m_separator.SetString(separator);
  CopyUnlessOnlyOnModification();
}

void CMultipleCaptureStringLink::Copy(IConstCaptureString*)
{
  Core::CCharString text("");
  const int count = GetSourceCount();
  for (int i = 0; i < count; ++i)
  {
    // A null text adds nothing but keeps its separator: "a", null, "b" joined with "-" give
    // "a--b".
    if (const char* value = GetSource(i)->GetValue())
      text.Append(value);
    if (i + 1 < count)
      text.Append(m_separator.GetString());
  }
  // Every destination, one that is also a source included.
  for (int i = 0; i < GetDestinationCount(); ++i)
    GetDestination(i)->SetValue(text.GetString());
}

} // namespace Korva::DataModel::Objects
