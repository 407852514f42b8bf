/*
 * Builds a fixed set of parameters and a string in an object group and turns their current values
 * into lines of text that can be compared. Construction creates each object, attaches any metadata
 * and passes it to Add, which records it in the owning list, the group and the list of infos.
 * GetState walks the infos, finds each object again by name in the group and reads metadata
 * through the stored info pointer. GetGroup hands out the live group, so changes made through it
 * show in the next GetState.
 */
#pragma once

// The model that the NamedObjectGroup fuzz target loads: a group of named
// parameters and a string whose infos carry shared metadata (a writable lock,
// a display name with metadata of its own, a priority, a "not written at its
// default" flag).

#include "Support/ModelObjectsTestSupport.h"

#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/DataModel/CDataModelPersistencyPolicy.h>
#include <Korva/DataModel/CObjectsGroup.h>
#include <Korva/DataModel/MetadataItems.h>
#include <Korva/DataModel/Objects/Params/CMTSharedMetadata.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Fuzzing {
class CNamedObjectGroupModel
{
public:
  CNamedObjectGroupModel()
  {
    using DataModel::Objects::CMTSharedMetadata;
    using DataModel::Objects::CParamInfo;
    using DataModel::Objects::CStringInfo;
    // Built first because it becomes the metadata of the display_name item below, which nests
    // metadata two levels deep: gain, its display_name, then that item's comment.
    auto* comment = new CMTSharedMetadata();
    comment->AddString("comment", CStringInfo("Comment", "", "shown beside the name"));
    auto* gainMetadata = new CMTSharedMetadata();
    gainMetadata->AddLockedParam(false);
    gainMetadata->AddString("display_name", CStringInfo("Display Name", "", "Gain"), comment);
    AddParam("gain", 1.0, gainMetadata);
    auto* mixMetadata = new CMTSharedMetadata();
    mixMetadata->AddParam("persistence_priority",
                          CParamInfo(DataModel::Objects::kReal, "Priority", "", "", nullptr, -10.0, 10.0, 1.0));
    AddParam("mix", 0.5, mixMetadata);
    auto* nameMetadata = new CMTSharedMetadata();
    nameMetadata->AddPersistentWhenDefaultParam(false);
    // Value and default are both "untitled", so a fresh model holds the string at its default, the
    // case the flag above is about.
    auto* name = new DataModel::Objects::CCaptureString("untitled");
    name->GetWritableInfo().SetDefault("untitled");
    name->GetWritableInfo().AttachMetadata(nameMetadata, /*owned=*/true);
    Add("name", DataModel::Testing::Publish(name), &name->GetInfo());
    AddParam("pan", 0.0, nullptr);
  }
  // The destructor body runs before any member is destroyed, so the group disconnects while its
  // objects are still alive.
  ~CNamedObjectGroupModel() { m_group.Disconnect(); }
  CNamedObjectGroupModel(const CNamedObjectGroupModel&) = delete;
  CNamedObjectGroupModel& operator=(const CNamedObjectGroupModel&) = delete;

  DataModel::CObjectsGroup& GetGroup() { return m_group; }

  // Every value of the model, metadata items included, exactly (doubles by
  // their bits, so a NaN equals itself).
  std::vector<std::string> GetState() const
  {
    std::vector<std::string> state;
    // Lines follow the order of the Add calls: gain, mix, name, pan. An item that cannot be read
    // adds no line, so losing one makes the state shorter instead of showing a made-up value.
    for (const auto& [name, info] : m_entries)
    {
      AddValue(state, name, m_group.GetObjects().GetObject(name.c_str()));
      const Runtime::IClonableNamedObjectsFactory* metadata = info->GetMetadata();
      for (const char* item : {"locked", "persistence_priority", "persistent_when_default"})
        if (double value = 0.0; DataModel::ReadMetadataParam(metadata, item, value))
          state.push_back(name + "." + item + "=" + Bits(value));
      if (const auto display = DataModel::ReadMetadataString(metadata, "display_name"))
        state.push_back(name + ".display_name=" + *display);
      AddNestedComment(state, name, metadata);
    }
    return state;
  }

private:
  // metadata may be null, as for pan, and nothing is attached then. Otherwise it is attached as
  // owned, so each call needs its own heap object.
  void AddParam(const char* name, double value, DataModel::Objects::CMTSharedMetadata* metadata)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMin(-100.0);
    param->GetWritableInfo().SetMax(100.0);
    param->GetWritableInfo().SetDefault(value);
    if (metadata != nullptr)
      param->GetWritableInfo().AttachMetadata(metadata, /*owned=*/true);
    param->SetValue(value);
    Add(name, DataModel::Testing::Publish(param), &param->GetInfo());
  }
  void Add(const char* name, Runtime::IDynamicObject* object, const DataModel::IConstObjectInfo* info)
  {
    // Ownership passes to m_objects here, so object must come from new and the caller must not
    // delete it. The info pointer is not owned and is kept only for reading.
    m_objects.emplace_back(object);
    m_group.AddObject(name, object);
    m_entries.emplace_back(name, info);
  }

  // Returns the raw bytes, not readable text. They may include NULs, which std::string keeps
  // because it stores its length. 0.0 and -0.0 give different strings although they compare equal
  // as doubles.
  static std::string Bits(double value)
  {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  // Asks for the parameter interface first and the string interface second; an object with neither
  // adds no line. object must not be null, so each recorded name must still be found in the group.
  static void AddValue(std::vector<std::string>& state, const std::string& name, Runtime::IDynamicObject* object)
  {
    using namespace DataModel;
    if (auto* param = static_cast<IConstCaptureParam*>(object->GetInterface(Ids::kIConstCaptureParam)))
      state.push_back(name + "=" + Bits(param->GetValue()));
    else if (auto* string = static_cast<IConstCaptureString*>(object->GetInterface(Ids::kIConstCaptureString)))
      state.push_back(name + "=" + (string->GetValue() != nullptr ? string->GetValue() : "<null>"));
  }
  // The display name's own "comment" item.
  static void AddNestedComment(std::vector<std::string>& state, const std::string& name,
                               const Runtime::IClonableNamedObjectsFactory* metadata)
  {
    void* display = DataModel::CreateMetadataItem(metadata, "display_name", DataModel::Ids::kIConstObjectInfo);
    if (display == nullptr)
      return;
    const auto* info = static_cast<const DataModel::IConstObjectInfo*>(display);
    if (const auto comment = DataModel::ReadMetadataString(info->GetMetadata(), "comment"))
      state.push_back(name + ".display_name.comment=" + *comment);
    // Released only after the comment has been copied into state, because info points to the
    // created item. The interface id must match the one used to create it.
    DataModel::ReleaseMetadataItem<DataModel::IConstObjectInfo>(metadata, display, DataModel::Ids::kIConstObjectInfo);
  }

  // Declared before the group, so the group lets go of them first.
  std::vector<std::unique_ptr<Runtime::IDynamicObject>> m_objects;
  std::vector<std::pair<std::string, const DataModel::IConstObjectInfo*>> m_entries;
  DataModel::CObjectsGroup m_group;
};

// The stream context of a fuzz input: no applicative context, "Preset",
// "Undo" or "Init".
inline void SetContext(Containers::CNamedAttributes& context, int which)
{
  // The remainder picks the entry: 5 gives 1, "Preset", while 0 and 4 give the null entry and
  // leave the context untouched. which must not be negative, since -1 % 4 is -1 in C++.
  const char* const names[] = {nullptr, "Preset", "Undo", "Init"};
  if (names[which % 4] != nullptr)
    context.SetValue(DataModel::kApplicativeContextAttribute, names[which % 4]);
}
} // namespace Korva::Fuzzing
