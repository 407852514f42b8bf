/*
 * Keeps an object info together with one owned default text. Assignment goes through CopyFrom; the
 * setter and both copies replace the text through ReplaceDefault and call NotifyChange last, when
 * the new text is in place.
 */
#include "Korva/DataModel/Objects/Params/CStringInfo.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <memory>

namespace Korva::DataModel::Objects {
CStringInfo::CStringInfo(const char* name, const char* description, const char* defaultText, const CMetadata* metadata)
    : CObjectInfo(name, description, metadata), m_default(CoreUtilities::DuplicateString(defaultText))
{}

// The virtual bases are named because a copy constructor that leaves them out default-constructs
// them.
CStringInfo::CStringInfo(const CStringInfo& source)
    : IConstObjectInfo(source), IObjectInfo(source), IConstStringInfo(source), IStringInfo(source), CObjectInfo(source),
      m_default(CoreUtilities::DuplicateString(source.m_default))
{}

CStringInfo& CStringInfo::operator=(const CStringInfo& source)
{
  if (this != &source)
    CopyFrom(static_cast<const IConstStringInfo&>(source));
  return *this;
}

CStringInfo& CStringInfo::operator=(const IConstStringInfo& source)
{
  if (this != &source)
    CopyFrom(source);
  return *this;
}

CStringInfo::~CStringInfo()
{
  delete[] m_default;
}

void CStringInfo::ReplaceDefault(const char* text)
{
  char* copy = CoreUtilities::DuplicateString(text); // text may be the current default
  delete[] m_default;
  m_default = copy;
}

void CStringInfo::SetDefault(const char* text)
{
  ReplaceDefault(text);
  NotifyChange();
}

void CStringInfo::CopyFrom(const IConstStringInfo& source)
{
  // The metadata handed back lives until this function returns, so listeners run before it is
  // deleted.
  const std::unique_ptr<const CMetadata> previous(AssignFields(source));
  ReplaceDefault(source.GetDefault());
  NotifyChange();
}

void CStringInfo::CopyFromWithoutMetadata(const IConstStringInfo& source)
{
  AssignNameAndDescription(source);
  ReplaceDefault(source.GetDefault());
  NotifyChange();
}
} // namespace Korva::DataModel::Objects
