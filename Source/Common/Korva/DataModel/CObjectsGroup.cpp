/*
 * Keeps a dictionary of borrowed objects and turns their separate events into events of the group
 * as a whole. The constructor hooks the dictionary's added and removed events, whose handlers
 * attach the group's commands to each member and detach them again. From then on a member's value
 * change is passed straight on, while begins and ends of capture go through the shared counter
 * m_capturing. The serializers at the end hand the same dictionary to the persistence helpers.
 */
#include "Korva/DataModel/CObjectsGroup.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/NamedObjectPersistence.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel {
namespace {
// The interface lookups here may give null: a member need not support values or captures, so
// callers test the result before use.
Core::IValueChangedEventProvider* FindValueChanged(Runtime::IDynamicObject* object)
{
  return static_cast<Core::IValueChangedEventProvider*>(object->GetInterface(Ids::kIValueChangedEventProvider));
}
Core::IConstCapture* FindConstCapture(Runtime::IDynamicObject* object)
{
  return static_cast<Core::IConstCapture*>(object->GetInterface(Ids::kIConstCapture));
}
Core::ICapture* FindCapture(Runtime::IDynamicObject* object)
{
  return static_cast<Core::ICapture*>(object->GetInterface(Ids::kICapture));
}

} // namespace

CObjectsGroup::CObjectsGroup()
{
  m_members.GetAddedEvent().AddListener(m_onAdded);
  m_members.GetRemovedEvent().AddListener(m_onRemoved);
}

CObjectsGroup::~CObjectsGroup()
{
  // Members may outlive the group, so its commands must leave their events before they are
  // destroyed. StopListening's result is dropped on purpose, which keeps m_endCapture silent here.
  for (const std::string& name : CollectObjectNames(m_members))
    if (Runtime::IDynamicObject* member = m_members.GetObject(name.c_str()); member != nullptr)
      (void)StopListening(*member);
  // The commands are declared after m_members and so are destroyed before it; the dictionary must
  // not keep pointers to them.
  m_members.GetAddedEvent().RemoveListener(&m_onAdded);
  m_members.GetRemovedEvent().RemoveListener(&m_onRemoved);
}

void CObjectsGroup::Disconnect()
{
  m_members.Clear();
}

void CObjectsGroup::ResetToDefault()
{
  for (const std::string& name : CollectObjectNames(m_members))
    if (Runtime::IDynamicObject* member = m_members.GetObject(name.c_str()); member != nullptr)
      (void)ResetObjectToDefault(*member);
}

bool CObjectsGroup::AddObject(const char* alias, Runtime::IDynamicObject* object)
{
  return m_members.AddObject(alias, object, /*owned=*/false);
}

void CObjectsGroup::RemoveObject(const char* alias)
{
  m_members.RemoveObject(alias);
}

void CObjectsGroup::BeginCapture()
{
  // Only the members are told. m_capturing changes when their begin events come back through
  // OnMemberBegan, so a member that raises no event leaves the group's state as it was.
  for (const std::string& name : CollectObjectNames(m_members))
    if (Runtime::IDynamicObject* member = m_members.GetObject(name.c_str()); member != nullptr)
      if (Core::ICapture* capture = FindCapture(member); capture != nullptr)
        capture->BeginCapture();
}

void CObjectsGroup::EndCapture()
{
  for (const std::string& name : CollectObjectNames(m_members))
    if (Runtime::IDynamicObject* member = m_members.GetObject(name.c_str()); member != nullptr)
      if (Core::ICapture* capture = FindCapture(member); capture != nullptr)
        capture->EndCapture();
}

void CObjectsGroup::OnMemberAdded(Entry& entry)
{
  if (entry.object == nullptr)
    return;
  if (Core::IValueChangedEventProvider* changed = FindValueChanged(entry.object); changed != nullptr)
    changed->GetValueChangedEvent().AddListener(m_onChanged);
  if (Core::IConstCapture* capture = FindConstCapture(entry.object); capture != nullptr)
  {
    capture->GetBeginCaptureEvent().AddListener(m_onBegan);
    capture->GetEndCaptureEvent().AddListener(m_onEnded);
    // A member that joins in mid-capture has already sent its begin event, so it is counted here
    // by hand.
    if (capture->IsCapturing())
      OnMemberBegan();
  }
}

void CObjectsGroup::OnMemberRemoved(Entry& entry)
{
  // A member leaving in mid-capture can no longer report its end. Without this step the count
  // would stay above zero and the group would never end its capture.
  if (entry.object != nullptr && StopListening(*entry.object))
    OnMemberEnded();
}

bool CObjectsGroup::StopListening(Runtime::IDynamicObject& member)
{
  if (Core::IValueChangedEventProvider* changed = FindValueChanged(&member); changed != nullptr)
    changed->GetValueChangedEvent().RemoveListener(&m_onChanged);
  Core::IConstCapture* capture = FindConstCapture(&member);
  if (capture == nullptr)
    return false;
  capture->GetBeginCaptureEvent().RemoveListener(&m_onBegan);
  capture->GetEndCaptureEvent().RemoveListener(&m_onEnded);
  return capture->IsCapturing();
}

void CObjectsGroup::OnMemberBegan()
{
  // With two members the count goes 0, 1, 2, 1, 0: the begin event fires on the first step and the
  // end event on the last.
  if (m_capturing++ == 0)
    m_beginCapture.Notify();
}

void CObjectsGroup::OnMemberEnded()
{
  // A member that ended a capture begun before it joined is not counted.
  if (m_capturing == 0)
    return;
  if (--m_capturing == 0)
    m_endCapture.Notify();
}

bool CObjectsGroupContentSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return SerializeDictionaryObjects(stream, m_group.GetObjects(), m_policy);
}

bool CObjectsGroupContentDeSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // Set before reading, so WasCalled is true even when the read fails.
  m_called = true;
  return DeSerializeDictionaryObjects(stream, m_group.GetObjects(), m_policy);
}
} // namespace Korva::DataModel
