#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/IDataModelPersistencyPolicy.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/Runtime/CDynamicObjectsDictionary.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerialize.h"

namespace Korva::DataModel {
// Borrowed members under alias names. The group listens to each member that
// offers a value-changed event or a capture: one content change per member
// value change, one begin when the first member starts capturing and one end
// when the last one stops. A member must be removed before it is destroyed.
// No lock: groups live on their model's thread.
class CObjectsGroup : public virtual IObjectsGroup
{
public:
  CObjectsGroup();
  CObjectsGroup(const CObjectsGroup&) = delete;
  CObjectsGroup& operator=(const CObjectsGroup&) = delete;
  // Stops listening to the remaining members without telling the group's own
  // capture listeners.
  ~CObjectsGroup() override;

  void Disconnect() override;
  const IConstObjectInfo& GetInfo() const override { return m_info; }
  const IConstObjectInfo& GetObjectInfo() const override { return m_info; }
  const Runtime::IConstDynamicObjectsDictionary& GetObjects() const override { return m_members; }
  void ResetToDefault() override;
  bool AddObject(const char* alias, Runtime::IDynamicObject* object) override;
  void RemoveObject(const char* alias) override;
  Runtime::IDynamicObjectsDictionary& GetObjects() override { return m_members; }
  Core::IEventProvider& GetContentChangedEvent() override { return m_contentChanged; }
  Core::IEventProvider& GetValueChangedEvent() override { return m_contentChanged; }

  Core::IEventProvider& GetBeginCaptureEvent() override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing > 0; }
  // Begin and end every member that can capture; the group follows through
  // the members' events.
  void BeginCapture() override;
  void EndCapture() override;

  // The info's name, description and metadata are the owner's to set.
  CObjectInfo& GetWritableInfo() { return m_info; }

private:
  using Entry = Runtime::IConstDynamicObjectsDictionary::Entry;

  void OnMemberAdded(Entry& entry);
  void OnMemberRemoved(Entry& entry);
  void OnMemberChanged() { m_contentChanged.Notify(); }
  void OnMemberBegan();
  void OnMemberEnded();
  // Removes the group's commands from the member's events; true when the
  // member was capturing.
  bool StopListening(Runtime::IDynamicObject& member);
  template <class Capture>
  void ForEachCapture(void (Capture::*operation)());

  CObjectInfo m_info;
  Runtime::CDynamicObjectsDictionary m_members;
  Core::CEventProvider m_contentChanged;
  Core::CEventProvider m_beginCapture;
  Core::CEventProvider m_endCapture;
  Core::TArgCommand<CObjectsGroup, Entry&> m_onAdded{this, &CObjectsGroup::OnMemberAdded};
  Core::TArgCommand<CObjectsGroup, Entry&> m_onRemoved{this, &CObjectsGroup::OnMemberRemoved};
  Core::TCommand<CObjectsGroup> m_onChanged{this, &CObjectsGroup::OnMemberChanged};
  Core::TCommand<CObjectsGroup> m_onBegan{this, &CObjectsGroup::OnMemberBegan};
  Core::TCommand<CObjectsGroup> m_onEnded{this, &CObjectsGroup::OnMemberEnded};
  int m_capturing = 0; // members capturing at this moment
};

// Writes every member's value (with its metadata block) under its alias, as
// the persistency policy (may be null) allows.
class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize
{
public:
  CObjectsGroupContentSerializer(const IConstObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : m_group(group), m_policy(policy)
  {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;

private:
  const IConstObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};

// Reads every member back; false when any member failed to read (the others
// are read all the same).
class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  CObjectsGroupContentDeSerializer(IObjectsGroup& group, const IDataModelPersistencyPolicy* policy)
      : m_group(group), m_policy(policy)
  {}
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // Whether a stream ran the reader (a stream without the group's level
  // does not).
  bool WasCalled() const { return m_called; }

private:
  bool m_called = false;
  IObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};
} // namespace Korva::DataModel
