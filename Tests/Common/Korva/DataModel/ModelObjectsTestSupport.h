/*
 * Builds model objects and metadata that can be saved and loaded without the real exposure layer.
 * Publish wraps a stored parameter or string in a dynamic object and registers its interfaces,
 * among them a TValueSerializer that moves the value to and from a stream. CTestMetadata keeps
 * such published objects as named entries and answers factory requests from them. Ownership runs
 * from the metadata entry to the dynamic object and from there to the stored object and its
 * serializer, so the references handed out to tests last as long as the outermost owner.
 */
#pragma once

#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/TOwnership.h"
#include "Korva/DataModel/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/CCaptureParam.h"
#include "Korva/DataModel/Objects/CCaptureString.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Serialization/IValueSerialize.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Model objects as the exposure layer publishes them (a dynamic object that
// answers its capture faces, its info and its value (de)serializers), and a
// metadata of such objects, for the persistence tests.
namespace Korva::DataModel::Testing {
// Reads and writes a parameter as one double, a string as one string; a
// value missing from a complete stream resets the object to its default.
template <class ICapture>
class TValueSerializer : public virtual Serialization::IValueSerializable
{
public:
  // The object is borrowed and has to outlive any use of the serializer; Publish puts both under
  // one dynamic object.
  explicit TValueSerializer(ICapture& object) : m_object(object) {}

  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override
  {
    if constexpr (std::is_same_v<ICapture, ICaptureParam>)
      return holder.WriteDouble(m_object.GetValue());
    else
      return holder.WriteString(m_object.GetValue());
  }
  // Returns true when a value was read. Without one the result depends on the stream: an
  // incremental stream leaves the object alone and counts as success, while a complete stream
  // resets the object and returns false. With a default of 0 and a stored 7, an empty complete
  // stream therefore gives 0 and false.
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override
  {
    if constexpr (std::is_same_v<ICapture, ICaptureParam>)
    {
      double value = 0.0;
      if (holder.ReadDouble(value))
      {
        m_object.SetValue(value);
        return true;
      }
    }
    else
    {
      char* text = nullptr;
      if (holder.ReadString(text))
      {
        // ReadString leaves an array for this function to free; the owner frees it after SetValue
        // has used the text.
        const std::unique_ptr<char[]> owner(text);
        m_object.SetValue(text);
        return true;
      }
    }
    if (!holder.IsIncremental())
      m_object.SetValue(m_object.GetInfo().GetDefault());
    return holder.IsIncremental();
  }

private:
  ICapture& m_object;
};

// Publishes a stored parameter or string (owned) under its interface ids.
template <class CStored>
Runtime::CDynamicObject* Publish(CStored* stored, bool writable = true)
{
  using IConst =
      std::conditional_t<std::is_same_v<CStored, Objects::CCaptureParam>, IConstCaptureParam, IConstCaptureString>;
  using IWritable = std::conditional_t<std::is_same_v<CStored, Objects::CCaptureParam>, ICaptureParam, ICaptureString>;
  auto* object = new Runtime::CDynamicObject();
  // Registers one interface pointer under its id. The type of the ownership wrapper follows from
  // the argument, so the casts at the calls decide which interface is stored.
  auto add = [object](auto* part, const char* id, bool owned) {
    using T = std::remove_pointer_t<decltype(part)>;
    object->AddInterface(
        new Core::TOwnership<T>(part, owned ? Core::TOwnership<T>::Owned : Core::TOwnership<T>::Borrowed), id);
  };
  // The stored object is reachable through several interfaces, but this one alone owns it. A
  // second owned entry would delete it twice.
  add(static_cast<IConst*>(stored), Runtime::TInterfaceTraits<IConst>::GetInterfaceId(), true);
  add(static_cast<Core::IValueChangedEventProvider*>(stored), Ids::kIValueChangedEventProvider, false);
  add(static_cast<Core::IConstCapture*>(stored), Ids::kIConstCapture, false);
  // The info belongs to the stored object, so it is borrowed. The const_cast merely fits it to the
  // non-const pointer the wrapper takes, as the interface itself is a const one.
  add(const_cast<IConstObjectInfo*>(static_cast<const IConstObjectInfo*>(&stored->GetInfo())), Ids::kIConstObjectInfo,
      false);
  auto* serializer = new TValueSerializer<IWritable>(*stored);
  // The serializer also needs exactly one owner. For a read-only object it is this entry, since
  // the function returns before the writable ones; otherwise the IValueSerializable entry below
  // takes that part.
  add(static_cast<Serialization::IValueSerialize*>(serializer), Serialization::IValueSerialize::GetInterfaceId(),
      !writable);
  // A read-only object stops here: it can be read and saved, but offers no interface to change,
  // capture or load it.
  if (!writable)
    return object;
  add(static_cast<IWritable*>(stored), Runtime::TInterfaceTraits<IWritable>::GetInterfaceId(), false);
  add(static_cast<Core::ICapture*>(stored), Ids::kICapture, false);
  add(static_cast<Serialization::IValueSerializable*>(serializer), Serialization::IValueSerializable::GetInterfaceId(),
      true);
  add(static_cast<Serialization::IValueDeSerialize*>(serializer), Serialization::IValueDeSerialize::GetInterfaceId(),
      false);
  return object;
}

// Metadata of named parameters and strings, in the order they were added.
// CreateObject hands out the entry's own interfaces and ReleaseObject gives
// nothing back, so readers see (and writers change) the entries themselves.
class CTestMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CTestMetadata() = default;
  // Entries hold unique pointers and cannot be copied, so each one is built anew from its value
  // and metadata, and for a parameter its default too. Changing an entry of the copy leaves the
  // source entry as it was.
  CTestMetadata(const CTestMetadata& other)
  {
    for (const auto& entry : other.m_entries)
    {
      if (entry.param != nullptr)
        AddParam(entry.name.c_str(), entry.param->GetValue(), entry.param->GetInfo().GetDefault(),
                 entry.param->GetInfo().GetMetadata());
      else
        AddString(entry.name.c_str(), entry.string->GetValue(), entry.string->GetInfo().GetMetadata());
    }
  }

  Objects::CCaptureParam& AddParam(const char* name, double value, double defaultValue = 0.0,
                                   const Runtime::IClonableNamedObjectsFactory* itemMetadata = nullptr)
  {
    auto* param = new Objects::CCaptureParam();
    // With clipping off, a test can store a value outside the limits set below.
    param->SetClip(false);
    param->GetWritableInfo().SetName(name);
    param->GetWritableInfo().SetMin(-1000.0);
    param->GetWritableInfo().SetMax(1000.0);
    param->GetWritableInfo().SetDefault(defaultValue);
    if (itemMetadata != nullptr)
      param->GetWritableInfo().SetMetadata(itemMetadata);
    param->SetValue(value);
    // The entry owns the published object, which owns param. The returned reference stays valid
    // when more entries are added, because the parameter itself never moves.
    m_entries.push_back({name, std::unique_ptr<Runtime::IDynamicObject>(Publish(param)), param, nullptr});
    return *param;
  }
  Objects::CCaptureString& AddString(const char* name, const char* value,
                                     const Runtime::IClonableNamedObjectsFactory* itemMetadata = nullptr)
  {
    auto* string = new Objects::CCaptureString(value);
    if (itemMetadata != nullptr)
      string->GetWritableInfo().SetMetadata(itemMetadata);
    m_entries.push_back({name, std::unique_ptr<Runtime::IDynamicObject>(Publish(string)), nullptr, string});
    return *string;
  }
  // Gives null for an unknown name and also for the name of a string, whose entry has no
  // parameter.
  Objects::CCaptureParam* FindParam(const char* name) const
  {
    for (const auto& entry : m_entries)
      if (entry.name == name)
        return entry.param;
    return nullptr;
  }
  Objects::CCaptureString* FindString(const char* name) const
  {
    for (const auto& entry : m_entries)
      if (entry.name == name)
        return entry.string;
    return nullptr;
  }

  // Looks the name up from the front, so the first of two equal names wins. A null name matches
  // nothing, and the test for it must come before the comparison.
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    for (const auto& entry : m_entries)
      if (name != nullptr && entry.name == name)
        return entry.object->GetInterface(interfaceId);
    return nullptr;
  }
  bool ReleaseObject(void*, const char*) override { return true; }
  // The iterator gets a pointer to m_names, so the list has to be a member and not a local. The
  // next call refills that list, and adding an entry can move the names it points to, so finish
  // one iteration before doing either.
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override
  {
    m_names.clear();
    for (const auto& entry : m_entries)
      m_names.push_back(entry.name.c_str());
    return new Containers::TStdConstValueIterator<const char*, std::vector<const char*>>(&m_names);
  }
  IClonableNamedObjectsFactory* Clone() const override { return new CTestMetadata(*this); }

private:
  struct CEntry
  {
    std::string name;
    std::unique_ptr<Runtime::IDynamicObject> object;
    // One of these two pointers is set and the other is null, which tells the entry's kind. Both
    // are plain views of what object owns.
    Objects::CCaptureParam* param;
    Objects::CCaptureString* string;
  };
  std::vector<CEntry> m_entries;
  std::vector<const char*> m_names;
};
} // namespace Korva::DataModel::Testing
