#pragma once

#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Runtime/IDynamicObject.h"

namespace Korva::DataModel {
// Model objects gathered under alias names and treated as one: the group
// reports a change when any member's value changes, captures while any
// member captures, and resets, saves and loads all members together. Groups
// are published as dynamic objects themselves, so they nest.
class IConstObjectsGroup : public virtual Core::IDisconnect,
                           public virtual Core::IValueChangedEventProvider,
                           public virtual Core::IConstCapture
{
public:
  static const char* GetInterfaceId() { return "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}"; }
  static const char* GetInterfaceName() { return "IConstObjectsGroup"; }

  // Both return the group's own info.
  virtual const IConstObjectInfo& GetInfo() const = 0;
  virtual const IConstObjectInfo& GetObjectInfo() const = 0;
  virtual const Runtime::IConstDynamicObjectsDictionary& GetObjects() const = 0;
};

class IObjectsGroup : public virtual IConstObjectsGroup, public virtual Core::ICapture
{
public:
  static const char* GetInterfaceId() { return "{12663D68-42B5-49C5-B0FD-980E2E9CC844}"; }
  static const char* GetInterfaceName() { return "IObjectsGroup"; }

  virtual void ResetToDefault() = 0;
  // Borrows object; false when the alias is taken.
  virtual bool AddObject(const char* alias, Runtime::IDynamicObject* object) = 0;
  virtual void RemoveObject(const char* alias) = 0;
  virtual Runtime::IDynamicObjectsDictionary& GetObjects() = 0;
  using IConstObjectsGroup::GetObjects;
  virtual Core::IEventProvider& GetContentChangedEvent() = 0;
};
} // namespace Korva::DataModel
