#pragma once

namespace Korva::DataModel {
// How the owner of a proxy drives it: deliver what is pending, and switch
// fetching and notifying off and on (a hidden view's proxies stay quiet).
class IProxyValueUpdate
{
public:
  virtual void UpdateValue() = 0;
  virtual void SetLive(bool live) = 0;
  virtual ~IProxyValueUpdate() = default;
};
} // namespace Korva::DataModel
