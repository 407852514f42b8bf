#pragma once

#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

namespace Korva::DataModel::Objects {
// The unit shown with a parameter's value: the "unit" string of the info's
// metadata when the metadata has one, else the info's own unit. The metadata
// entry is looked up once, at construction, and released with the reader.
class CDynamicUnit
{
public:
  explicit CDynamicUnit(const IConstParamInfo& info);
  CDynamicUnit(const CDynamicUnit&) = delete;
  CDynamicUnit& operator=(const CDynamicUnit&) = delete;
  ~CDynamicUnit();

  // Never null.
  const char* Get() const;

private:
  const IConstParamInfo& m_info;
  void* m_entry = nullptr; // the metadata's read-only string object, or null
};
} // namespace Korva::DataModel::Objects
