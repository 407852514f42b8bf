#pragma once

#include "Korva/Core/Text/CCharString.h"
#include "Korva/Core/Lifetime/TOwnership.h"

namespace Korva::Containers {
class IConstNamedAttributes;
} // namespace Korva::Containers

namespace Korva::AppEngine {
class ICustomActionFactory;
class ICustomActionHost;

// The registry entry of one action type: its name, its factory (owned or
// borrowed) and the model builder it makes actions for (none in entries kept
// only to be registered again, which make nothing).
class CCustomActionType
{
public:
  CCustomActionType(const char* typeName, ICustomActionFactory* factory, bool owned, ICustomActionHost* host);
  CCustomActionType(const CCustomActionType&) = delete;
  CCustomActionType& operator=(const CCustomActionType&) = delete;
  ~CCustomActionType();

  // Makes the action of an ACTION element, publishes it as a model action
  // under its "id" and queues its connection. True also when the exposure
  // set leaves the identifier out and nothing is made.
  bool CreateAction(const Containers::IConstNamedAttributes& attributes);
  // The pre-processing pass of an ACTION element: makes the action, connects
  // it to a model that adds every identifier it looks up to the exposure set,
  // and throws it away. Reports nothing.
  bool PreProcess(const Containers::IConstNamedAttributes& attributes);

  const char* GetTypeName() const { return m_typeName.GetString(); }
  ICustomActionFactory* GetFactory() const { return m_factory.Get(); }
  ICustomActionHost* GetHost() const { return m_host; }

private:
  Core::CCharString m_typeName;
  Core::TOwnership<ICustomActionFactory> m_factory;
  ICustomActionHost* m_host; // not owned
};
} // namespace Korva::AppEngine
