#pragma once

namespace Korva::DataModel {
// How the owner of a proxy drives it: UpdateValue refreshes the proxy's copy
// from its source and delivers what is pending; while updates are off the
// proxy keeps the copy it has and stays quiet (a hidden view's proxies).
class IProxyValueUpdate
{
public:
  virtual void UpdateValue() = 0;
  virtual void EnableValueUpdate(bool enable) = 0;
  virtual ~IProxyValueUpdate() = default;
};
} // namespace Korva::DataModel
