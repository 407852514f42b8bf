#pragma once

#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/Objects/Params/EParamType.h"

namespace Korva::DataModel::Objects {
class IParamValueToText;
class IParamPositionMapper;

// The read-only description of a parameter: type, unit, range, default, and
// its conversions to text and to a normalised position.
class IConstParamInfo : public virtual IConstObjectInfo
{
public:
  static const char* GetInterfaceId() { return Ids::kIConstParamInfo; }
  static const char* GetInterfaceName() { return "IConstParamInfo"; }

  virtual EParamType GetType() const = 0;
  // Never null: "" when there is no unit.
  virtual const char* GetUnit() const = 0;
  // Never null.
  virtual const IParamValueToText* GetValueToText() const = 0;
  // Never null.
  virtual const IParamPositionMapper* GetPositionMapper() const = 0;
  virtual double GetMin() const = 0;
  virtual double GetDefault() const = 0;
  virtual double GetMax() const = 0;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
  virtual void SetType(EParamType type) = 0;
  virtual void SetUnit(const char* unit) = 0;
  virtual void SetMin(double min) = 0;
  virtual void SetDefault(double value) = 0;
  virtual void SetMax(double max) = 0;
  // Null installs the default converter (or mapper) again.
  virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
  virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
  virtual void CopyFrom(const IConstParamInfo& source) = 0;
  using IObjectInfo::CopyFrom;
};
} // namespace Korva::DataModel::Objects
