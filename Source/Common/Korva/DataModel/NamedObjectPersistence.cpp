/*
 * Writes model objects with their metadata to streams, reads them back, and compares objects with
 * their defaults or resets them. An object's metadata block is handled before its value in both
 * directions, and an optional policy decides which items and objects take part. Metadata items can
 * have metadata of their own, so the block classes and the metadata functions call each other.
 * What an object can do is found by asking it for interfaces, and metadata items are held only as
 * long as a scoped holder lives.
 */
#include "Korva/DataModel/NamedObjectPersistence.h"

#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Properties/CustomPropertyDefault.h"
#include "Korva/DataModel/Capture/StoredValues.h"
#include "Korva/Runtime/TInterfaceTraits.h"
#include "Korva/Serialization/DataObjects/CEmptyDataObject.h"
#include "Korva/Serialization/Streams/CReadDataStreamAttribute.h"
#include "Korva/Serialization/Streams/CWriteDataStreamAttribute.h"
#include "Korva/Serialization/Serializers/IDeSerialize.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Serializers/IValueSerialize.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace Korva::DataModel {
namespace {
using Runtime::IClonableNamedObjectsFactory;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;

// The stream hands its context out as an untyped pointer, so whoever sets it must have stored
// exactly this interface type. Null stays null and reaches the policy as null.
const Containers::IConstNamedAttributes* ContextOf(const void* context)
{
  return static_cast<const Containers::IConstNamedAttributes*>(context);
}

template <class I>
I* Find(Runtime::IDynamicObject* object)
{
  return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                           : nullptr;
}

// One item of a metadata seen through interface I, released to the metadata
// when it goes.
template <class I>
class TMetadataItem
{
public:
  // The metadata is borrowed and must outlive the holder, which needs it again to release the
  // item.
  TMetadataItem(const IClonableNamedObjectsFactory* metadata, const char* name)
      : m_metadata(metadata), m_item(CreateMetadataItem(metadata, name, Runtime::TInterfaceTraits<I>::GetInterfaceId()))
  {}
  ~TMetadataItem() { ReleaseMetadataItem<I>(m_metadata, m_item, Runtime::TInterfaceTraits<I>::GetInterfaceId()); }
  // A copy would release the same item a second time.
  TMetadataItem(const TMetadataItem&) = delete;
  TMetadataItem& operator=(const TMetadataItem&) = delete;

  // Null when the metadata has no such item for I, so callers test it before use.
  I* Get() const { return static_cast<I*>(m_item); }

private:
  const IClonableNamedObjectsFactory* m_metadata;
  void* m_item;
};

// The names an iterator (owned, may be null) walks, copied out.
std::vector<std::string> TakeNames(Containers::IConstValueIterator<const char*>* names)
{
  // Takes ownership at once, so the iterator is deleted on each return path.
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(names);
  std::vector<std::string> result;
  if (iterator == nullptr)
    return result;
  // Null names are skipped, because a std::string cannot be built from null.
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    if (const char* name = iterator->GetCurrent(); name != nullptr)
      result.emplace_back(name);
  return result;
}

// The item names, copied out so that reading items may change the metadata.
std::vector<std::string> ItemNames(const IClonableNamedObjectsFactory* metadata)
{
  // Expects non-null metadata; the callers in this file check that first.
  return TakeNames(const_cast<IClonableNamedObjectsFactory*>(metadata)->CreateNamesIterator());
}

// Tells whether an item belongs in the block. The policy's item rule comes first, then the item
// must be serializable, and with a policy its own info must also allow saving. An item that may be
// skipped and is at its default is left out.
bool IsItemSaved(const Containers::IConstNamedAttributes* context, const IClonableNamedObjectsFactory* metadata,
                 const char* name, const IDataModelPersistencyPolicy* policy)
{
  if (policy != nullptr && !policy->CanSaveMetadataItem(context, metadata, name))
    return false;
  const TMetadataItem<IValueSerializable> serializer(metadata, name);
  if (serializer.Get() == nullptr)
    return false;
  // Without a policy being serializable is enough, and items at their default are written too.
  if (policy == nullptr)
    return true;
  const TMetadataItem<IConstObjectInfo> info(metadata, name);
  bool skip = false;
  // The default is compared only when the policy asked for skipping: a refused item gives false,
  // an allowed one with skip set gives true only if its value differs from the default.
  return policy->CanSaveObject(context, info.Get(), &skip) && !(skip && IsMetadataItemAtDefault(*metadata, name));
}

// Unlike on saving, the policy's rule for the item's own info is not asked here; ReadItem leaves
// that to DeSerializeObjectMetadata, after the item's nested metadata has been read.
bool IsItemLoaded(const Containers::IConstNamedAttributes* context, const IClonableNamedObjectsFactory* metadata,
                  const char* name, const IDataModelPersistencyPolicy* policy)
{
  if (policy != nullptr && !policy->CanLoadMetadataItem(context, metadata, name))
    return false;
  const TMetadataItem<IValueDeSerialize> deserializer(metadata, name);
  return deserializer.Get() != nullptr;
}

// Declared ahead because WriteItem below calls it, while its definition needs the complete
// serializer class.
bool WriteMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                   const IDataModelPersistencyPolicy* policy, bool* skipWhenDefault, bool& written);

// The content of a metadata block: each item's own block, then its value. The
// result is the first item's; later items' results change nothing.
class CMetaDataValueSerializer : public virtual Serialization::ISerialize
{
public:
  CMetaDataValueSerializer(const IClonableNamedObjectsFactory* metadata, std::vector<std::string> names,
                           const IDataModelPersistencyPolicy* policy)
      : m_metadata(metadata), m_names(std::move(names)), m_policy(policy)
  {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    bool result = true;
    for (std::size_t i = 0; i < m_names.size(); ++i)
    {
      const bool written = WriteItem(stream, m_names[i].c_str());
      // Later items are still written whatever the first one returned: results true, false give
      // true, and false, true give false.
      if (i == 0)
        result = written;
    }
    return result;
  }

private:
  bool WriteItem(Serialization::IWriteDataStream& stream, const char* name) const
  {
    const TMetadataItem<IValueSerializable> serializer(m_metadata, name);
    const TMetadataItem<IConstObjectInfo> info(m_metadata, name);
    if (serializer.Get() == nullptr)
      return false;
    // Both start at the values that hold when WriteMetadata finds no metadata: nothing to skip and
    // no failed block.
    bool skip = false;
    bool blockWritten = true;
    // Writes the item's nested block first. If the item's value is then left out, by the policy or
    // because it is at its default, that counts as success and only the nested block's result is
    // reported.
    if (!WriteMetadata(stream, name, info.Get(), m_policy, &skip, blockWritten) ||
        (skip && IsMetadataItemAtDefault(*m_metadata, name)))
      return blockWritten;
    Serialization::CWriteDataStreamAttribute holder(stream, name);
    // The value is written even after a failed nested block, since that flag is tested second.
    return serializer.Get()->SerializeValue(holder) && blockWritten;
  }

  const IClonableNamedObjectsFactory* m_metadata;
  std::vector<std::string> m_names; // the items that pass, in the metadata's order
  const IDataModelPersistencyPolicy* m_policy;
};

// Reads back a metadata block, nested metadata before each value. The stream calls it when the
// block is found; WasCalled lets the caller tell a missing block from one whose items failed. As
// on writing, the result is the first item's.
class CMetaDataValueDeserializer : public virtual Serialization::IDeSerialize
{
public:
  CMetaDataValueDeserializer(const IClonableNamedObjectsFactory* metadata, std::vector<std::string> names,
                             const IDataModelPersistencyPolicy* policy)
      : m_metadata(metadata), m_names(std::move(names)), m_policy(policy)
  {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // Set before the items are read, so a block that is present but fails still counts as found
    // and does not trigger the fallback for a missing block.
    m_called = true;
    bool result = true;
    for (std::size_t i = 0; i < m_names.size(); ++i)
    {
      const bool read = ReadItem(stream, m_names[i].c_str());
      if (i == 0)
        result = read;
    }
    return result;
  }
  bool WasCalled() const { return m_called; }

private:
  bool ReadItem(const Serialization::IReadDataStream& stream, const char* name) const
  {
    const TMetadataItem<IValueDeSerialize> deserializer(m_metadata, name);
    const TMetadataItem<IConstObjectInfo> info(m_metadata, name);
    if (deserializer.Get() == nullptr)
      return false;
    // An item the policy keeps from loading is no error; its value stays unread while its nested
    // metadata has been handled.
    if (!DeSerializeObjectMetadata(stream, name, info.Get(), m_policy))
      return true;
    const Serialization::CReadDataStreamAttribute holder(stream, name);
    return deserializer.Get()->DeSerializeValue(holder);
  }

  const IClonableNamedObjectsFactory* m_metadata;
  std::vector<std::string> m_names; // the loadable items, in the metadata's order
  const IDataModelPersistencyPolicy* m_policy;
  bool m_called = false;
};

// SerializeObjectMetadata that also tells whether the block's write succeeded.
bool WriteMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                   const IDataModelPersistencyPolicy* policy, bool* skipWhenDefault, bool& written)
{
  // Set before the early return, so an object without metadata counts as written.
  written = true;
  // Without info or metadata the object is to be saved and the policy is not asked;
  // skipWhenDefault keeps the caller's value.
  if (info == nullptr || info->GetMetadata() == nullptr)
    return true;
  const Containers::IConstNamedAttributes* context = ContextOf(stream.GetContext());
  const IClonableNamedObjectsFactory* metadata = info->GetMetadata();
  std::vector<std::string> saved;
  for (std::string& item : ItemNames(metadata))
    if (IsItemSaved(context, metadata, item.c_str(), policy))
      saved.push_back(std::move(item));
  // The block comes before the object's own decision, so an object that is
  // not saved can still carry its block.
  if (!saved.empty())
  {
    // The names are moved out here, so the test for an empty list has to come before.
    const CMetaDataValueSerializer block(metadata, std::move(saved), policy);
    written = stream.WriteObject(GetMetadataKey(name).c_str(), block);
  }
  // The return value tells whether the object's own value should be written, not whether the block
  // succeeded; that is in written. Mixing the two up would drop objects after a failed block.
  return policy != nullptr ? policy->CanSaveObject(context, info, skipWhenDefault) : true;
}

// An object without info or without the item is not a priority object; the item's value must be
// above 0.
bool IsPriorityObject(Runtime::IDynamicObject* object)
{
  const auto* info = Find<IConstObjectInfo>(object);
  double priority = 0.0;
  return info != nullptr && ReadMetadataParam(info->GetMetadata(), "persistence_priority", priority) && priority > 0.0;
}

// Compares addresses, not content: a different function object with the same shape as the default
// does not count as the default.
template <class IConstCapture>
bool HasDefaultFunction(IConstCapture* function)
{
  return &function->GetValue() == &function->GetInfo().GetDefaultFunction();
}

bool IsParamAtDefault(const IConstCaptureParam& param)
{
  // An exact comparison without tolerance: with a default of 0.5, a value of 0.501 is not at its
  // default.
  return param.GetValue() == param.GetInfo().GetDefault();
}

bool IsStringAtDefault(const IConstCaptureString& string)
{
  const char* value = string.GetValue();
  const char* defaultValue = string.GetInfo().GetDefault();
  // Null matches only null, and this test keeps null away from strcmp.
  if (value == nullptr || defaultValue == nullptr)
    return value == defaultValue;
  return std::strcmp(value, defaultValue) == 0;
}

// Sets a writable object to its info's default (the default value, text,
// function or custom property value).
template <class IWritable>
bool ResetToInfoDefault(IWritable* object)
{
  using CInfo = std::remove_cvref_t<decltype(object->GetInfo())>;
  // TStoredValue picks the default that fits the info's type, so one template serves the five
  // kinds of object. It has no failure result; the true lets callers return it directly.
  object->SetValue(TStoredValue<CInfo>::Default(object->GetInfo()));
  return true;
}
} // namespace

bool SerializeObjectMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                             const IDataModelPersistencyPolicy* policy, bool* skipWhenDefault)
{
  bool written = true;
  // Drops the block's write result; callers that need it use WriteMetadata.
  return WriteMetadata(stream, name, info, policy, skipWhenDefault, written);
}

bool DeSerializeObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                               const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy)
{
  // Without metadata there is nothing to restore and the policy is not asked, so the object is
  // loaded.
  if (info == nullptr || info->GetMetadata() == nullptr)
    return true;
  const Containers::IConstNamedAttributes* context = ContextOf(stream.GetContext());
  const IClonableNamedObjectsFactory* metadata = info->GetMetadata();
  std::vector<std::string> loaded;
  for (std::string& item : ItemNames(metadata))
    if (IsItemLoaded(context, metadata, item.c_str(), policy))
      loaded.push_back(std::move(item));
  // With no loadable item the stream is not asked for the block, and the fallback below does not
  // run either.
  if (!loaded.empty())
  {
    CMetaDataValueDeserializer block(metadata, std::move(loaded), policy);
    (void)stream.ReadObject(GetMetadataKey(name).c_str(), block);
    // A complete stream without the block: every item applies its own rule
    // for a missing value. In an incremental one nothing changes.
    if (!block.WasCalled() && !stream.IsIncremental())
    {
      // Keeps the stream's context, so nested metadata is judged by the same policy input, and
      // stays non-incremental, so missing nested blocks take the same fallback.
      const Serialization::CEmptyDataObject empty(/*incremental=*/false, stream.GetContext());
      (void)block.DeSerializeFrom(empty);
    }
  }
  // Decided after the items were read, so a restored lock applies at once.
  return policy != nullptr ? policy->CanLoadObject(context, info) : true;
}

// Writes the metadata block, then the value under the same name. A null object or one without a
// value serializer gives false and writes nothing, not even its metadata.
bool SerializeNamedObject(Serialization::IWriteDataStream& stream, const char* name, Runtime::IDynamicObject* object,
                          const IDataModelPersistencyPolicy* policy)
{
  const auto* serializer = Find<IValueSerialize>(object);
  if (serializer == nullptr)
    return false;
  bool skip = false;
  bool metadataWritten = true;
  // A value left out on purpose is no failure. With skip set and the object at its default, the
  // result is that of the metadata block alone.
  if (!WriteMetadata(stream, name, Find<IConstObjectInfo>(object), policy, &skip, metadataWritten) ||
      (skip && IsAtDefaultValue(*object)))
    return metadataWritten;
  Serialization::CWriteDataStreamAttribute holder(stream, name);
  // SerializeValue stands first so that it runs even when the block failed; the result is true
  // only if both succeeded.
  return serializer->SerializeValue(holder) && metadataWritten;
}

bool DeSerializeNamedObject(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject* object, const IDataModelPersistencyPolicy* policy)
{
  auto* deserializer = Find<IValueDeSerialize>(object);
  if (deserializer == nullptr)
    return false;
  // Metadata is read first because the load decision can depend on what it restores. A refusal
  // returns true: the object keeps its value and the load goes on.
  if (!DeSerializeObjectMetadata(stream, name, Find<IConstObjectInfo>(object), policy))
    return true;
  const Serialization::CReadDataStreamAttribute holder(stream, name);
  return deserializer->DeSerializeValue(holder);
}

bool SerializeDictionaryObjects(Serialization::IWriteDataStream& stream,
                                const Runtime::IConstDynamicObjectsDictionary& objects,
                                const IDataModelPersistencyPolicy* policy)
{
  // Each call stands before "&& result", so one failure does not stop the rest. An object without
  // a serializer also turns the result false.
  bool result = true;
  for (const std::string& name : CollectObjectNames(objects))
    result = SerializeNamedObject(stream, name.c_str(), objects.GetObject(name.c_str()), policy) && result;
  return result;
}

bool DeSerializeDictionaryObjects(const Serialization::IReadDataStream& stream,
                                  Runtime::IDynamicObjectsDictionary& objects,
                                  const IDataModelPersistencyPolicy* policy)
{
  // Names are taken first and looked up again before each read: reading an
  // object may add or remove entries, which would end an iterator.
  const std::vector<std::string> names = CollectObjectNames(objects);
  // Priorities are noted before the first read, so metadata restored during the load cannot move
  // an object between the passes and have it read twice or missed.
  std::vector<bool> priority(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    priority[i] = IsPriorityObject(objects.GetObject(names[i].c_str()));
  // Priority objects are read in the first pass, the others in the second, each in dictionary
  // order: A, B, C with priority on B are read as B, A, C.
  bool result = true;
  for (const bool pass : {true, false})
    for (std::size_t i = 0; i < names.size(); ++i)
      if (priority[i] == pass)
      {
        // An object removed by an earlier read comes back null here and is passed over without
        // failing the load. Names added meanwhile are not visited.
        Runtime::IDynamicObject* object = objects.GetObject(names[i].c_str());
        if (object != nullptr)
          result = DeSerializeNamedObject(stream, names[i].c_str(), object, policy) && result;
      }
  return result;
}

bool IsCustomPropertyAtDefault(const IConstCaptureCustomProperty& property)
{
  return Objects::IsDefaultValue(property);
}

// The first interface found decides, so an object offering both a parameter and a string is judged
// by the parameter alone. An unknown kind gives false and is therefore not skipped on saving.
bool IsAtDefaultValue(Runtime::IDynamicObject& object)
{
  if (auto* param = Find<IConstCaptureParam>(&object))
    return IsParamAtDefault(*param);
  if (auto* string = Find<IConstCaptureString>(&object))
    return IsStringAtDefault(*string);
  if (auto* curve = Find<IConstCaptureCurve>(&object))
    return HasDefaultFunction(curve);
  if (auto* surface = Find<IConstCaptureSurface>(&object))
    return HasDefaultFunction(surface);
  if (auto* property = Find<IConstCaptureCustomProperty>(&object))
    return IsCustomPropertyAtDefault(*property);
  if (auto* group = Find<IConstObjectsGroup>(&object))
    return IsGroupAtDefaultValue(group);
  return false;
}

// Follows the order of IsAtDefaultValue, but has the metadata create the item anew for each
// interface tried.
bool IsMetadataItemAtDefault(const IClonableNamedObjectsFactory& metadata, const char* itemName)
{
  // The holder lives until the end of the if statement, so the item is still there during the
  // comparison and is released before the next interface is tried.
  if (const TMetadataItem<IConstCaptureParam> param(&metadata, itemName); param.Get() != nullptr)
    return IsParamAtDefault(*param.Get());
  if (const TMetadataItem<IConstCaptureString> string(&metadata, itemName); string.Get() != nullptr)
    return IsStringAtDefault(*string.Get());
  if (const TMetadataItem<IConstCaptureCurve> curve(&metadata, itemName); curve.Get() != nullptr)
    return HasDefaultFunction(curve.Get());
  if (const TMetadataItem<IConstCaptureSurface> surface(&metadata, itemName); surface.Get() != nullptr)
    return HasDefaultFunction(surface.Get());
  if (const TMetadataItem<IConstCaptureCustomProperty> property(&metadata, itemName); property.Get() != nullptr)
    return IsCustomPropertyAtDefault(*property.Get());
  if (const TMetadataItem<IConstObjectsGroup> group(&metadata, itemName); group.Get() != nullptr)
    return IsGroupAtDefaultValue(group.Get());
  return false;
}

// True when no member differs from its default, so an empty group is at its default, while a null
// group is not. Nested groups are followed through IsAtDefaultValue.
bool IsGroupAtDefaultValue(const IConstObjectsGroup* group)
{
  if (group == nullptr)
    return false;
  const Runtime::IConstDynamicObjectsDictionary& members = group->GetObjects();
  for (const std::string& name : CollectObjectNames(members))
  {
    Runtime::IDynamicObject* member = members.GetObject(name.c_str());
    // The first differing member ends the walk; a name without an object is ignored.
    if (member != nullptr && !IsAtDefaultValue(*member))
      return false;
  }
  return true;
}

// Resets through one interface only: a group through its own ResetToDefault, anything else through
// the first writable interface found. False means that none was found and nothing changed.
bool ResetObjectToDefault(Runtime::IDynamicObject& object)
{
  if (auto* group = Find<IObjectsGroup>(&object))
  {
    group->ResetToDefault();
    return true;
  }
  if (auto* param = Find<ICaptureParam>(&object))
    return ResetToInfoDefault(param);
  if (auto* string = Find<ICaptureString>(&object))
    return ResetToInfoDefault(string);
  if (auto* property = Find<ICaptureCustomProperty>(&object))
    return ResetToInfoDefault(property);
  if (auto* curve = Find<ICaptureCurve>(&object))
    return ResetToInfoDefault(curve);
  if (auto* surface = Find<ICaptureSurface>(&object))
    return ResetToInfoDefault(surface);
  return false;
}

// Resets each writable interface the object has, where ResetObjectToDefault stops at the first. A
// group's members are visited one by one instead of calling the group's ResetToDefault, so members
// with several interfaces are reset in full as well.
bool ResetObjectFacetsToDefault(Runtime::IDynamicObject& object)
{
  bool reset = false;
  // A missing interface leaves the flag alone, so a facet reset earlier still counts.
  auto resetFacet = [&reset](auto* facet) {
    if (facet != nullptr)
      reset = ResetToInfoDefault(facet);
  };
  resetFacet(Find<ICaptureParam>(&object));
  resetFacet(Find<ICaptureString>(&object));
  resetFacet(Find<ICaptureCurve>(&object));
  resetFacet(Find<ICaptureSurface>(&object));
  resetFacet(Find<ICaptureCustomProperty>(&object));
  if (auto* group = Find<IObjectsGroup>(&object))
  {
    Runtime::IDynamicObjectsDictionary& members = group->GetObjects();
    // Names are copied first and looked up one at a time, so a reset that changes the group does
    // not disturb a running iterator; a member gone by then is skipped.
    for (const std::string& name : CollectObjectNames(members))
      if (Runtime::IDynamicObject* member = members.GetObject(name.c_str()); member != nullptr)
        (void)ResetObjectFacetsToDefault(*member);
    // A group counts as reset even when it is empty or none of its members could be reset.
    reset = true;
  }
  return reset;
}

std::vector<std::string> CollectObjectNames(const Runtime::IConstDynamicObjectsDictionary& objects)
{
  return TakeNames(objects.CreateNamesIterator());
}

const char* GetModelObjectTypeId(Runtime::IDynamicObject& object)
{
  // The order decides for objects with several interfaces and matches IsAtDefaultValue: a
  // parameter that is also a group is reported as a parameter. The read-only interfaces are asked
  // for, so objects that cannot be written are recognised too.
  const char* const kinds[] = {
      Runtime::TInterfaceTraits<IConstCaptureParam>::GetInterfaceId(),
      Runtime::TInterfaceTraits<IConstCaptureString>::GetInterfaceId(),
      Runtime::TInterfaceTraits<IConstCaptureCurve>::GetInterfaceId(),
      Runtime::TInterfaceTraits<IConstCaptureSurface>::GetInterfaceId(),
      Runtime::TInterfaceTraits<IConstCaptureCustomProperty>::GetInterfaceId(),
      Runtime::TInterfaceTraits<IConstObjectsGroup>::GetInterfaceId(),
  };
  for (const char* kind : kinds)
    if (object.GetInterface(kind) != nullptr)
      return kind;
  // Null tells the caller that the object is none of these kinds.
  return nullptr;
}
} // namespace Korva::DataModel
