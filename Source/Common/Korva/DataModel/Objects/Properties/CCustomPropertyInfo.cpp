/*
 * Keeps a custom property's default value as an owned clone beside the fields of CObjectInfo.
 * Copies and SetDefaultValue go through CloneOrEmpty, so readers can rely on a default being
 * there. Each changing call ends with NotifyChange, when the new default is already in place.
 */
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"

#include "Korva/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

namespace Korva::DataModel::Objects {
namespace {
// The default is never null: a value that cannot clone itself gives way to
// the empty value.
IDynamicPropertyValue* CloneOrEmpty(const IDynamicPropertyValue& value)
{
  IDynamicPropertyValue* clone = value.Clone();
  return clone != nullptr ? clone : new CEmptyDynamicPropertyValue();
}
} // namespace

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* description, const CMetadata* metadata)
    : CObjectInfo(name, description, metadata), m_default(new CEmptyDynamicPropertyValue())
{}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& source)
    : IConstObjectInfo(source), IObjectInfo(source), IConstCustomPropertyInfo(source), CObjectInfo(source),
      m_default(CloneOrEmpty(source.GetDefaultValue()))
{}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& source)
    : CObjectInfo(source), m_default(CloneOrEmpty(source.GetDefaultValue()))
{}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& source)
{
  // Self-assignment skips the copy, and with it the change notification.
  if (this != &source)
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(source));
  return *this;
}

CCustomPropertyInfo::~CCustomPropertyInfo() = default;

void CCustomPropertyInfo::SetDefaultValue(const IDynamicPropertyValue& value)
{
  m_default.reset(CloneOrEmpty(value)); // cloned first: value may be the current default
  NotifyChange();
}

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& source)
{
  // Cloned before anything is assigned, so the source's default is read while this object is still
  // unchanged.
  IDynamicPropertyValue* value = CloneOrEmpty(source.GetDefaultValue());
  // Holds the metadata AssignFields hands back until the function returns, so it is deleted only
  // after NotifyChange has run.
  const std::unique_ptr<const CMetadata> previous(AssignFields(source));
  m_default.reset(value);
  NotifyChange();
}

void CCustomPropertyInfo::CopyFromWithoutMetadata(const IConstCustomPropertyInfo& source)
{
  IDynamicPropertyValue* value = CloneOrEmpty(source.GetDefaultValue());
  // Unlike in CopyFrom, no metadata is handed back here to be freed.
  AssignNameAndDescription(source);
  m_default.reset(value);
  NotifyChange();
}

CCustomPropertyInfo& CCustomPropertyInfo::Assign(const IConstCustomPropertyInfo& source)
{
  CopyFrom(source);
  return *this;
}
} // namespace Korva::DataModel::Objects
