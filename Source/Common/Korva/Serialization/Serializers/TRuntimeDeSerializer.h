#pragma once

#include "Korva/Core/Events/ICommand.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"

#include <cstring>
#include <memory>

namespace Korva::Serialization {
// Reads the content of a typed-pointer record into object: from the level
// named by the name-safe encoding of "content" followed by the class id, or,
// when that level is absent, from "content".
bool ReadTypedPointerContent(const IReadDataStream& stream, const char* classId, IDeSerialize& object);

// Reads a typed-pointer record ("isNull", "type", content) into a T* slot,
// creating the object again by class id through the object factory registry
// when the slot does not already hold an object of that class. T is an
// interface that derives from ITypeSerializable and names itself through
// Runtime::TInterfaceTraits.
//
// The object the slot held before is never deleted here: its owner releases
// it once it sees the slot changed.
template <class T>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
  // Targets its own slot, initially null (elements of vectors of readers).
  TRuntimeDeSerializer() : m_target(&m_own) {}
  // Targets the caller's slot; a null target makes every read fail.
  explicit TRuntimeDeSerializer(T** target, Core::TIArgCommand<T*>* onCreated = nullptr)
      : m_target(target), m_onCreated(onCreated)
  {}
  explicit TRuntimeDeSerializer(T*& target, Core::TIArgCommand<T*>* onCreated = nullptr)
      : m_target(&target), m_onCreated(onCreated)
  {}

  // A copy of a reader of its own slot reads into the copy's own slot.
  TRuntimeDeSerializer(const TRuntimeDeSerializer& source)
      : m_target(source.TargetsOwnSlot() ? &m_own : source.m_target), m_own(source.m_own),
        m_onCreated(source.m_onCreated)
  {}
  TRuntimeDeSerializer& operator=(const TRuntimeDeSerializer& source)
  {
    if (this != &source)
    {
      m_own = source.m_own;
      m_target = source.TargetsOwnSlot() ? &m_own : source.m_target;
      m_onCreated = source.m_onCreated;
    }
    return *this;
  }
  ~TRuntimeDeSerializer() override = default;

  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    if (m_target == nullptr)
      return false;
    bool isNull = false;
    if (stream.ReadBool("isNull", isNull))
    {
      if (isNull)
      {
        *m_target = nullptr;
        return true;
      }
    }
    else if (!stream.IsIncremental())
    {
      return false;
    }

    char* storedType = nullptr;
    if (!stream.ReadString("type", storedType))
    {
      T* current = *m_target;
      if (!stream.IsIncremental() || current == nullptr)
        return false;
      return ReadTypedPointerContent(stream, current->GetTypeId(), *current);
    }
    const std::unique_ptr<char[]> classId(storedType);

    T* current = *m_target;
    if (current != nullptr && classId != nullptr && current->GetTypeId() != nullptr &&
        std::strcmp(current->GetTypeId(), classId.get()) == 0)
      return ReadTypedPointerContent(stream, classId.get(), *current);
    return CreateAndRead(stream, classId.get());
  }

  T* GetObject() const { return *m_target; }
  T** GetTarget() const { return m_target; }

private:
  bool TargetsOwnSlot() const { return m_target == &m_own; }

  bool CreateAndRead(const IReadDataStream& stream, const char* classId)
  {
    T* created = static_cast<T*>(Runtime::CreateObject(classId, Runtime::TInterfaceTraits<T>::GetInterfaceId()));
    if (created == nullptr)
    {
      *m_target = nullptr;
      return false;
    }
    if (m_onCreated != nullptr)
      m_onCreated->Execute(created);
    if (!ReadTypedPointerContent(stream, classId, *created))
    {
      delete created;
      *m_target = nullptr;
      return false;
    }
    *m_target = created;
    return true;
  }

  T** m_target = nullptr;
  T* m_own = nullptr;
  Core::TIArgCommand<T*>* m_onCreated = nullptr;
};
} // namespace Korva::Serialization
