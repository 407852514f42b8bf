#pragma once

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/IDataModelPersistencyPolicy.h"
#include "Korva/DataModel/IObjectsGroup.h"
#include "Korva/Runtime/IConstDynamicObjectsDictionary.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <string>
#include <vector>

// Saving and restoring model objects by name, with their metadata.
//
// An object N is written as two named values: first, under N + ".meta", an
// object holding its writable metadata items (each item's own ".meta" block,
// then the item's value under the item's name), written only when at least
// one item passes the persistency policy; then, under N, the object's value
// as its value serializer writes it. Readers find values by name. A null
// policy lets everything pass.
namespace Korva::DataModel {
inline constexpr const char kMetadataKeySuffix[] = ".meta";
inline std::string GetMetadataKey(const char* name)
{
  return std::string(name != nullptr ? name : "") + kMetadataKeySuffix;
}

// The names of the dictionary's objects, copied out, so that whatever is done
// with each object may change the dictionary.
std::vector<std::string> CollectObjectNames(const Runtime::IConstDynamicObjectsDictionary& objects);

// Writes the info's metadata block under name's metadata key; returns whether
// the object itself is to be written (the policy's CanSaveObject). True, with
// nothing written, for a null info or one without metadata.
bool SerializeObjectMetadata(Serialization::IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                             const IDataModelPersistencyPolicy* policy, bool* skipWhenDefault);
// Reads the metadata block back into the info's items (in a complete stream
// that lacks it, every loadable item reads as missing); returns whether the
// object itself is to be read, decided after the items were read.
bool DeSerializeObjectMetadata(const Serialization::IReadDataStream& stream, const char* name,
                               const IConstObjectInfo* info, const IDataModelPersistencyPolicy* policy);

// False for an object without a value serializer (deserializer) and when a
// write (read) failed, the metadata block's included; an object that the
// policy leaves out counts as success.
bool SerializeNamedObject(Serialization::IWriteDataStream& stream, const char* name, Runtime::IDynamicObject* object,
                          const IDataModelPersistencyPolicy* policy);
bool DeSerializeNamedObject(const Serialization::IReadDataStream& stream, const char* name,
                            Runtime::IDynamicObject* object, const IDataModelPersistencyPolicy* policy);

// Every object of the dictionary; the AND of the results, going on after a
// failure. Reading runs two passes: first the objects whose metadata has a
// "persistence_priority" above 0, then all others, each pass in the
// dictionary's order.
bool SerializeDictionaryObjects(Serialization::IWriteDataStream& stream,
                                const Runtime::IConstDynamicObjectsDictionary& objects,
                                const IDataModelPersistencyPolicy* policy);
bool DeSerializeDictionaryObjects(const Serialization::IReadDataStream& stream,
                                  Runtime::IDynamicObjectsDictionary& objects,
                                  const IDataModelPersistencyPolicy* policy);

// Whether the object holds its info's default: a parameter by value, a
// string by text, a curve or surface when it holds the info's very default
// function, a custom property by its value's own comparison, a group when
// every member does. False for anything else.
bool IsAtDefaultValue(Runtime::IDynamicObject& object);
bool IsMetadataItemAtDefault(const Runtime::IClonableNamedObjectsFactory& metadata, const char* itemName);
bool IsGroupAtDefaultValue(const IConstObjectsGroup* group);
// A custom property at its default: its value equals the info's default value
// by the value type's own comparison.
bool IsCustomPropertyAtDefault(const IConstCaptureCustomProperty& property);

// Sets the object to its info's default through the first writable face it
// offers (a group resets its members); false when it offers none.
bool ResetObjectToDefault(Runtime::IDynamicObject& object);
// Resets every writable face the object offers, and a group's members in
// turn; true when anything was reset or the object is a group.
bool ResetObjectFacetsToDefault(Runtime::IDynamicObject& object);
// The interface id of the first read-only kind the object offers: parameter,
// string, curve, surface, custom property, objects group; null for none.
const char* GetModelObjectTypeId(Runtime::IDynamicObject& object);
} // namespace Korva::DataModel
