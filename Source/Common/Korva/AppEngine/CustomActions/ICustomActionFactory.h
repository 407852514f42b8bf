#pragma once

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::AppEngine {
class ICustomAction;

// Makes the actions of one registered action type.
class ICustomActionFactory
{
public:
  // A new factory with the same settings, owned by the caller.
  virtual ICustomActionFactory* Clone() const = 0;
  // The log a failed creation reports to; answers the previous one.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // A new action built from the element's attributes, owned by the caller, or
  // null after a report to the factory's log. The action holds no log yet.
  virtual ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) = 0;
  virtual ~ICustomActionFactory() = default;
};
} // namespace Korva::AppEngine
