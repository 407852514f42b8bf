#pragma once

#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

// Display attributes that metadata may override, each with the info's own
// value as fallback. Each reader looks its item up once, at construction, and
// releases it with itself; the info must outlive the reader.
namespace Korva::DataModel::Objects {
// The "display_name" string, else the info's name.
class CDynamicDisplayName
{
public:
  explicit CDynamicDisplayName(const IConstObjectInfo& info);
  CDynamicDisplayName(const CDynamicDisplayName&) = delete;
  CDynamicDisplayName& operator=(const CDynamicDisplayName&) = delete;
  ~CDynamicDisplayName();

  // Never null.
  const char* Get() const;

private:
  const IConstObjectInfo& m_info;
  void* m_entry; // the metadata's read-only string, or null
};

// The "positions_count" parameter rounded half away from zero, else by the
// type: -1 for real parameters, max - min + 1 for integers, 2 for booleans
// and triggers.
class CDynamicPositionsCount
{
public:
  explicit CDynamicPositionsCount(const IConstParamInfo& info);
  CDynamicPositionsCount(const CDynamicPositionsCount&) = delete;
  CDynamicPositionsCount& operator=(const CDynamicPositionsCount&) = delete;
  ~CDynamicPositionsCount();

  int Get() const;

private:
  const IConstParamInfo& m_info;
  void* m_entry; // the metadata's read-only parameter, or null
};

// The "default_value" parameter, else the info's default.
class CDynamicDefaultValue
{
public:
  explicit CDynamicDefaultValue(const IConstParamInfo& info);
  CDynamicDefaultValue(const CDynamicDefaultValue&) = delete;
  CDynamicDefaultValue& operator=(const CDynamicDefaultValue&) = delete;
  ~CDynamicDefaultValue();

  double Get() const;
  // The default's position through the info's position mapper (the default
  // itself without a mapper).
  double GetDefaultPosition() const;

private:
  const IConstParamInfo& m_info;
  void* m_entry; // the metadata's read-only parameter, or null
};
} // namespace Korva::DataModel::Objects
