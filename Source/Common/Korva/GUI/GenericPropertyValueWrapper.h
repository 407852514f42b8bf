#pragma once

#include "Korva/Core/Lifetime/RefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Korva/Math/Functions/IBinaryFunction.h"
#include "Korva/Math/Functions/IFunction.h"
#include "Korva/Serialization/Serializers/CTypeDeSerializerTester.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <cstring>

namespace Korva::DataModel::Objects {

// A custom property's value holding a function of the formula engine: a curve
// (IFunction) or a surface (IBinaryFunction). Copies share the function by an
// atomic reference count, so they are cheap and compare equal while they hold
// the same function object; the function itself is not locked.
template <class T>
class GenericPropertyValueWrapper : public virtual IDynamicPropertyValue
{
public:
  using Item = Core::MTRefCountItem<T&, Core::OwnedPtr<T>>;

  GenericPropertyValueWrapper() = default;
  GenericPropertyValueWrapper(const GenericPropertyValueWrapper&) = delete;
  GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
  ~GenericPropertyValueWrapper() override { Release(); }

  static const char* GetClassId();

  const void* GetInterface(const char* interfaceId) const override
  {
    return const_cast<GenericPropertyValueWrapper*>(this)->GetInterface(interfaceId);
  }
  void* GetInterface(const char* interfaceId) override
  {
    if (interfaceId == nullptr)
      return nullptr;
    if (std::strcmp(interfaceId, GetClassId()) == 0)
      return this;
    if (std::strcmp(interfaceId, T::GetInterfaceId()) == 0)
      return GetFunction();
    return nullptr;
  }

  IDynamicPropertyValue* Clone() const override
  {
    auto* copy = new GenericPropertyValueWrapper();
    copy->m_item = m_item;
    if (m_item != nullptr)
      m_item->AddRef();
    return copy;
  }

  // Equal when both hold the same function object (or both none).
  bool IsEqual(const IDynamicPropertyValue& other) const override
  {
    const void* same = other.GetInterface(GetClassId());
    return same != nullptr && static_cast<const GenericPropertyValueWrapper*>(same)->m_item == m_item;
  }

  const char* GetTypeId() const override { return GetClassId(); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    return stream.WriteObject("object", Serialization::CTypeSerializer(GetFunction()));
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    T* target = IncrementalTarget(stream);
    T* result = target;
    Serialization::TRuntimeDeSerializer<T> reader(&result);
    const bool read = stream.ReadObject("object", reader);
    if (!read && !stream.IsIncremental())
    {
      if (result != target)
        delete result;
      result = nullptr;
    }
    if (target != nullptr && target != result)
      delete target;
    Release();
    if (result != nullptr)
      m_item = new Item(result);
    return read;
  }

  // The held function, null when the value is empty.
  T* GetFunction() const { return m_item != nullptr ? &m_item->Get() : nullptr; }

  // Takes ownership of the function (null empties the value).
  void SetFunction(T* function)
  {
    Release();
    if (function != nullptr)
      m_item = new Item(function);
  }

private:
  // Incremental data that neither empties the value nor names a type updates
  // a copy of the current function.
  T* IncrementalTarget(const Serialization::IReadDataStream& stream) const
  {
    if (!stream.IsIncremental() || m_item == nullptr)
      return nullptr;
    Serialization::CTypeDeSerializerTester probe;
    stream.ReadObject("object", probe);
    if ((probe.HasIsNull() && probe.IsNull()) || probe.HasType())
      return nullptr;
    return m_item->Get().Clone();
  }

  void Release()
  {
    if (m_item != nullptr)
      m_item->Release();
    m_item = nullptr;
  }

  Item* m_item = nullptr;
};

template <>
inline const char* GenericPropertyValueWrapper<Math::IFunction>::GetClassId()
{
  return "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
}

template <>
inline const char* GenericPropertyValueWrapper<Math::IBinaryFunction>::GetClassId()
{
  return "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
}

using CFunctionPropertyValue = GenericPropertyValueWrapper<Math::IFunction>;
using CBinaryFunctionPropertyValue = GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Korva::DataModel::Objects
