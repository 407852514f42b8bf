#pragma once

#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <memory>

namespace Korva::DataModel::Objects {
class IConstCustomPropertyInfo : public virtual IConstObjectInfo
{
public:
  // Valid until the default is replaced.
  virtual const IDynamicPropertyValue& GetDefaultValue() const = 0;
};

// The description of a custom property: an object info and a default value,
// owned and never null (an empty value until one is set).
class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
  explicit CCustomPropertyInfo(const char* name = nullptr, const char* description = nullptr,
                               const CMetadata* metadata = nullptr);
  CCustomPropertyInfo(const CCustomPropertyInfo& source);
  explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& source);
  CCustomPropertyInfo& operator=(const CCustomPropertyInfo& source);
  ~CCustomPropertyInfo() override;

  const IDynamicPropertyValue& GetDefaultValue() const override { return *m_default; }
  // Stores a clone of value and fires the change event.
  void SetDefaultValue(const IDynamicPropertyValue& value);

  void CopyFrom(const IConstObjectInfo& other) override { CObjectInfo::CopyFrom(other); }
  virtual void CopyFrom(const IConstCustomPropertyInfo& source);
  virtual void CopyFromWithoutMetadata(const IConstCustomPropertyInfo& source);
  using CObjectInfo::Assign;
  CCustomPropertyInfo& Assign(const IConstCustomPropertyInfo& source);

private:
  std::unique_ptr<IDynamicPropertyValue> m_default;
};
} // namespace Korva::DataModel::Objects
