#pragma once

// The model that the NamedObjectGroup fuzz target loads: a group of named
// parameters and a string, with metadata items (one with metadata of its
// own), a priority object and an object left out at its default.

#include "../Tests/Common/Korva/DataModel/ModelObjectsTestSupport.h"

#include <Korva/Containers/CNamedAttributes.h>
#include <Korva/DataModel/CDataModelPersistencyPolicy.h>
#include <Korva/DataModel/CObjectsGroup.h>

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
    using DataModel::Testing::CTestMetadata;
    CTestMetadata comment;
    comment.AddString("comment", "shown beside the name");
    auto* gainMetadata = new CTestMetadata();
    gainMetadata->AddParam("locked", 0.0);
    gainMetadata->AddString("display_name", "Gain", &comment);
    AddParam("gain", 1.0, gainMetadata);
    auto* mixMetadata = new CTestMetadata();
    mixMetadata->AddParam("persistence_priority", 1.0);
    AddParam("mix", 0.5, mixMetadata);
    auto* nameMetadata = new CTestMetadata();
    nameMetadata->AddParam("persistent_when_default", 0.0);
    auto* name = new DataModel::Objects::CCaptureString("untitled");
    name->GetWritableInfo().SetDefault("untitled");
    name->GetWritableInfo().AttachMetadata(nameMetadata, /*owned=*/true);
    Add("name", DataModel::Testing::Publish(name), nameMetadata);
    AddParam("pan", 0.0, nullptr);
  }
  ~CNamedObjectGroupModel() { m_group.Disconnect(); }
  CNamedObjectGroupModel(const CNamedObjectGroupModel&) = delete;
  CNamedObjectGroupModel& operator=(const CNamedObjectGroupModel&) = delete;

  DataModel::CObjectsGroup& GetGroup() { return m_group; }

  // Every value of the model, metadata items included, exactly (doubles by
  // their bits, so a NaN equals itself).
  std::vector<std::string> GetState() const
  {
    std::vector<std::string> state;
    for (const auto& [name, metadata] : m_entries)
    {
      AddValue(state, name, m_group.GetObjects().GetObject(name.c_str()));
      if (metadata != nullptr)
        AddMetadata(state, name, *metadata);
    }
    return state;
  }

private:
  void AddParam(const char* name, double value, DataModel::Testing::CTestMetadata* metadata)
  {
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetWritableInfo().SetMin(-100.0);
    param->GetWritableInfo().SetMax(100.0);
    param->GetWritableInfo().SetDefault(value);
    if (metadata != nullptr)
      param->GetWritableInfo().AttachMetadata(metadata, /*owned=*/true);
    param->SetValue(value);
    Add(name, DataModel::Testing::Publish(param), metadata);
  }
  void Add(const char* name, Runtime::IDynamicObject* object, DataModel::Testing::CTestMetadata* metadata)
  {
    m_objects.emplace_back(object);
    m_group.AddObject(name, object);
    m_entries.emplace_back(name, metadata);
  }

  static std::string Bits(double value)
  {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  static void AddValue(std::vector<std::string>& state, const std::string& name, Runtime::IDynamicObject* object)
  {
    using namespace DataModel;
    if (auto* param = static_cast<IConstCaptureParam*>(object->GetInterface(Ids::kIConstCaptureParam)))
      state.push_back(name + "=" + Bits(param->GetValue()));
    else if (auto* string = static_cast<IConstCaptureString*>(object->GetInterface(Ids::kIConstCaptureString)))
      state.push_back(name + "=" + (string->GetValue() != nullptr ? string->GetValue() : "<null>"));
  }
  static void AddMetadata(std::vector<std::string>& state, const std::string& name,
                          const DataModel::Testing::CTestMetadata& metadata)
  {
    for (const char* item : {"locked", "persistence_priority", "persistent_when_default"})
      if (const auto* param = metadata.FindParam(item))
        state.push_back(name + "." + item + "=" + Bits(param->GetValue()));
    if (const auto* display = metadata.FindString("display_name"))
    {
      state.push_back(name + ".display_name=" + (display->GetValue() != nullptr ? display->GetValue() : "<null>"));
      const auto* nested = dynamic_cast<const DataModel::Testing::CTestMetadata*>(display->GetInfo().GetMetadata());
      if (nested != nullptr && nested->FindString("comment") != nullptr)
      {
        const char* comment = nested->FindString("comment")->GetValue();
        state.push_back(name + ".display_name.comment=" + (comment != nullptr ? comment : "<null>"));
      }
    }
  }

  // Declared before the group, so the group lets go of them first.
  std::vector<std::unique_ptr<Runtime::IDynamicObject>> m_objects;
  std::vector<std::pair<std::string, DataModel::Testing::CTestMetadata*>> m_entries; // metadata owned by infos
  DataModel::CObjectsGroup m_group;
};

// The stream context of a fuzz input: no applicative context, "Preset",
// "Undo" or "Init".
inline void SetContext(Containers::CNamedAttributes& context, int which)
{
  const char* const names[] = {nullptr, "Preset", "Undo", "Init"};
  if (names[which % 4] != nullptr)
    context.SetValue(DataModel::kApplicativeContextAttribute, names[which % 4]);
}
} // namespace Korva::Fuzzing
