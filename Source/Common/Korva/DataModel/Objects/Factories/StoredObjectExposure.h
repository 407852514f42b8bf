#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Exposure/TModelValueSerializer.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Runtime/TInterfaceTraits.h"

#include <type_traits>

namespace Korva::DataModel::Objects {
// Publishes a stored capture object (owned) as a dynamic object: its
// read-only face, value-changed event, capture state and info, and, when
// writable, its writable face and capture. Parameters and strings also carry
// their value serializer (and, when writable, deserializer) so that savers
// need not know their kind.
template <class IConstX, class IX, class CStored>
Runtime::CDynamicObject* ExposeStoredObject(CStored* stored, bool writable)
{
  auto* object = new Runtime::CDynamicObject();
  auto add = [object](auto* part, const char* id, bool owned) {
    using T = std::remove_pointer_t<decltype(part)>;
    object->AddInterface(
        new Core::TOwnership<T>(part, owned ? Core::TOwnership<T>::Owned : Core::TOwnership<T>::Borrowed), id);
  };
  add(static_cast<IConstX*>(stored), Runtime::TInterfaceTraits<IConstX>::GetInterfaceId(), /*owned=*/true);
  add(static_cast<Core::IValueChangedEventProvider*>(stored), Ids::kIValueChangedEventProvider, false);
  add(static_cast<Core::IConstCapture*>(stored), Ids::kIConstCapture, false);
  add(const_cast<IConstObjectInfo*>(static_cast<const IConstObjectInfo*>(&stored->GetInfo())), Ids::kIConstObjectInfo,
      false);
  constexpr bool kHasSerializer = std::is_same_v<IX, ICaptureParam> || std::is_same_v<IX, ICaptureString>;
  if constexpr (kHasSerializer)
  {
    if (writable)
    {
      auto* deserializer = new TModelValueDeSerializer<IX>(*stored);
      add(static_cast<Serialization::IValueSerialize*>(deserializer), Serialization::IValueSerialize::GetInterfaceId(),
          false);
      add(static_cast<Serialization::IValueSerializable*>(deserializer),
          Serialization::IValueSerializable::GetInterfaceId(), true);
      add(static_cast<Serialization::IValueDeSerialize*>(deserializer),
          Serialization::IValueDeSerialize::GetInterfaceId(), false);
    }
    else
    {
      auto* serializer = new TModelValueSerializer<IConstX>(*stored);
      add(static_cast<Serialization::IValueSerialize*>(serializer), Serialization::IValueSerialize::GetInterfaceId(),
          true);
    }
  }
  if (writable)
  {
    add(static_cast<IX*>(stored), Runtime::TInterfaceTraits<IX>::GetInterfaceId(), false);
    add(static_cast<Core::ICapture*>(stored), Ids::kICapture, false);
  }
  return object;
}
} // namespace Korva::DataModel::Objects
