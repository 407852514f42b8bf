#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Lifetime/IDestroy.h"

namespace Korva::DataModel::Objects {

class IDynamicPropertyValue;

// A custom-property value whose content is still on the way (a plug-in
// instantiated asynchronously). It answers this facet only while a load is
// pending.
class IDelayLoadedPropertyValue
{
public:
  static const char* GetInterfaceId() { return "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}"; }
  static const char* GetInterfaceName() { return "IDelayLoadedPropertyValue"; }

  // Arranges that completed runs once, on any thread, with the loaded value
  // (or null), which the command then owns. The answer cancels the delivery
  // when it is deleted; null when nothing is pending. The command must
  // outlive the answer.
  virtual Core::IDestroy* StartDelayedLoad(Core::TIArgCommand<IDynamicPropertyValue*>* completed) = 0;
  virtual bool IsLoading() const = 0;

protected:
  ~IDelayLoadedPropertyValue() = default;
};

} // namespace Korva::DataModel::Objects
