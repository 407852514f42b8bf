/*
 * Creates stored parameters and strings, publishes each as a dynamic object and keeps them in a
 * factory that finds them by name. Code under test reaches an entry through CreateObject and an
 * interface id, while a test can reach the same stored value directly through FindParam or
 * FindString. Cloning the factory builds new entries, so changing a value in the clone leaves the
 * first one as it was.
 */
#pragma once

#include "Korva/Containers/TStdConstValueIterator.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Factories/StoredObjectExposure.h"
#include "Korva/DataModel/Exposure/TModelValueSerializer.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Model objects as the exposure layer publishes them (a dynamic object that
// answers its capture faces, its info and its value (de)serializers), and a
// metadata of such objects, for the persistence tests.
namespace Korva::DataModel::Testing {
template <class ICapture>
using TValueSerializer = TModelValueDeSerializer<ICapture>;

// Publishes a stored parameter or string (owned) under its interface ids.
template <class CStored>
Runtime::CDynamicObject* Publish(CStored* stored, bool writable = true)
{
  // Every type other than CCaptureParam takes the string branch, so a further stored type needs a
  // branch of its own.
  if constexpr (std::is_same_v<CStored, Objects::CCaptureParam>)
    return Objects::ExposeStoredObject<IConstCaptureParam, ICaptureParam>(stored, writable);
  else
    return Objects::ExposeStoredObject<IConstCaptureString, ICaptureString>(stored, writable);
}

// Metadata of named parameters and strings, in the order they were added.
// CreateObject hands out the entry's own interfaces and ReleaseObject gives
// nothing back, so readers see (and writers change) the entries themselves.
class CTestMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  CTestMetadata() = default;
  // Entries hold a unique_ptr and cannot be copied, so each is built again by the Add methods.
  // Name, value and item metadata are carried over, for a parameter its default too; the range is
  // the one AddParam sets.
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

  // The returned reference stays good while this metadata lives, even when m_entries grows, since
  // the parameter is on the heap and only its entry moves. Names are not checked for duplicates;
  // lookups answer the first match.
  Objects::CCaptureParam& AddParam(const char* name, double value, double defaultValue = 0.0,
                                   const Runtime::IClonableNamedObjectsFactory* itemMetadata = nullptr)
  {
    auto* param = new Objects::CCaptureParam();
    param->SetClip(false);
    param->GetWritableInfo().SetName(name);
    param->GetWritableInfo().SetMin(-1000.0);
    param->GetWritableInfo().SetMax(1000.0);
    param->GetWritableInfo().SetDefault(defaultValue);
    if (itemMetadata != nullptr)
      param->GetWritableInfo().SetMetadata(itemMetadata);
    param->SetValue(value);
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
  // Null for an unknown name, and also when the first entry of that name is a string. The name
  // must not be null, whereas CreateObject accepts that and answers null.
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

  // The result still belongs to the entry, so asking twice reaches the same object, and the caller
  // must not delete it.
  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    for (const auto& entry : m_entries)
      if (name != nullptr && entry.name == name)
        return entry.object->GetInterface(interfaceId);
    return nullptr;
  }
  bool ReleaseObject(void*, const char*) override { return true; }
  // The caller owns the iterator, but it is built on m_names, which the next call clears and
  // refills. The texts belong to the entries, and adding an entry may move them, so finish
  // iterating before either.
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
    // Exactly one of these two pointers is set, and the copy constructor tells the kinds apart by
    // it. Both are borrowed from the published object above, which owns the stored value.
    Objects::CCaptureParam* param;
    Objects::CCaptureString* string;
  };
  std::vector<CEntry> m_entries;
  // A member and not a local of CreateNamesIterator, because the iterator gets its address and is
  // used after that method returns.
  std::vector<const char*> m_names;
};
} // namespace Korva::DataModel::Testing
