#pragma once

#include "Korva/Audio/PluginHost/Values/CAudioPluginPropertyValue.h"

namespace Korva::Audio::PluginHost {

// The answers every format's plug-in value gives the same way, for the
// format's class TDerived (its static GetClassId names it): itself for its
// class id, its copy as a clone, its class id as its type. TDerived makes
// its copy constructor reachable from here (friend), as clones are its
// only copies.
template <class TDerived>
class TPluginPropertyValue : public CAudioPluginPropertyValue
{
public:
  const void* GetInterface(const char* interfaceId) const override
  {
    return GetInterfaceOf(interfaceId, TDerived::GetClassId(), static_cast<const TDerived*>(this));
  }
  void* GetInterface(const char* interfaceId) override
  {
    return GetInterfaceOf(interfaceId, TDerived::GetClassId(), static_cast<TDerived*>(this));
  }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override
  {
    return new TDerived(static_cast<const TDerived&>(*this));
  }
  const char* GetTypeId() const override { return TDerived::GetClassId(); }

protected:
  TPluginPropertyValue() = default;
  TPluginPropertyValue(const TPluginPropertyValue&) = default;
  TPluginPropertyValue& operator=(const TPluginPropertyValue&) = delete;
  ~TPluginPropertyValue() override = default;
};

} // namespace Korva::Audio::PluginHost
