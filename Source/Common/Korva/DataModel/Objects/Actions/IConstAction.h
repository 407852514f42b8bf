#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Values/IEnable.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Proxies/IProxyValueUpdate.h"
#include "Korva/DataModel/Objects/Actions/IActionInfo.h"

namespace Korva::DataModel::Objects {
// A model action seen read-only: whether it may run, whether it runs, and its
// description. Execute (the command face) runs it.
class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
  static const char* GetInterfaceId() { return Ids::kIConstAction; }
  static const char* GetInterfaceName() { return "IConstAction"; }

  // True from before the action's work starts until after it ends.
  virtual bool IsRunning() const = 0;
  // Fired when the outermost run starts and when it ends.
  virtual Core::IEventProvider& GetRunningEvent() = 0;
  virtual const IConstActionInfo& GetInfo() const = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable
{};

// An action that holds a command its owner may take away first.
class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{};

// An action of another thread as its consumer sees it.
class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate
{};
} // namespace Korva::DataModel::Objects
