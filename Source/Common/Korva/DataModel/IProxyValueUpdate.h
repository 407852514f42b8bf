#pragma once

namespace Korva::DataModel {
// A proxy's copy of an object living on another thread: UpdateValue refreshes
// the copy from its source; while updates are off it keeps the copy it has.
class IProxyValueUpdate
{
public:
  virtual void UpdateValue() = 0;
  virtual void EnableValueUpdate(bool enable) = 0;
  virtual ~IProxyValueUpdate() = default;
};
} // namespace Korva::DataModel
