#pragma once

#include <memory>
#include <string>

#include "Korva/Audio/Plugin/Internals/CCustomPropertyValuePostCreateCallback.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Serialization/Serializers/CTypeDeSerializerTester.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"
#include "Korva/Serialization/Serializers/ISerialize.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

namespace Korva::Audio::Plugin {

// Writes the inputs of one kind (curves, surfaces or custom properties) of
// the plug-in state: "count", then per input "obj<i>.meta" (its metadata,
// when it has some) and "obj<i>" (its value in the typed form). The shared
// persistence policy decides, from the stream's context, which inputs are
// stored and whether an input at its default is skipped. Nothing at all is
// written without inputs.
//
// Reading runs over the plug-in's own inputs, whatever "count" says. An
// element that an undo step patches (incremental, no "type"), and that of a
// reference item, is read into a copy of the current value; any other is created anew from its class id.
// An element that is missing or cannot be read (an unknown class) takes a
// copy of the input's default in a full document and leaves the value alone
// in an incremental one.
//
// Custom properties read with a post-create callback tell it about each
// row: the info before the read, every value created, the lock of the
// value whose state is read in place (kept until the plug-in's load ends)
// or the release of that lock when the value is replaced, and the value
// read, whose delayed load the row's handler watches.
template <class IConstXInfo>
class TInputObjectsSerializer : public virtual Serialization::ISerializable
{
public:
  using Factories = TMTRefCountCaptureObjectFactories<IConstXInfo>;
  using Object = typename DataModel::TCaptureFactoryKind<IConstXInfo>::Object;

  explicit TInputObjectsSerializer(Factories& factories, bool incremental = false,
                                   CCustomPropertyValuePostCreateCallback* rows = nullptr)
      : m_factories(factories), m_incremental(incremental), m_rows(kIsCustomProperty ? rows : nullptr)
  {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override
  {
    const int count = m_factories.GetCount();
    if (count < 1)
      return true;
    bool ok = stream.WriteInt("count", count);
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int index = 0; index < count; ++index)
    {
      const TMTRefCountCaptureObjectFactory<IConstXInfo>& factory = m_factories.GetItem(index);
      const std::string name = "obj" + std::to_string(index);
      const DataModel::IConstObjectInfo& info = factory.GetObjectInfo();
      // The metadata block goes first; the policy then says whether the
      // value is stored, and whether only away from its default.
      bool skipWhenDefault = false;
      if (!DataModel::SerializeObjectMetadata(stream, name.c_str(), &info, &policy, &skipWhenDefault))
        continue;
      const std::unique_ptr<Object> value(factory.CreateValue());
      if (value == nullptr || (skipWhenDefault && IsDefault(factory.GetInfo(), *value)))
        continue;
      const Serialization::CTypeSerializer typed(value.get());
      ok = stream.WriteObject(name.c_str(), typed) && ok;
    }
    return ok;
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override
  {
    // The block of an incremental document is incremental, whatever the
    // nested stream says of itself.
    const bool incremental = m_incremental || stream.IsIncremental();
    const DataModel::IDataModelPersistencyPolicy& policy = DataModel::CDataModelPersistencyPolicy::GetInstance();
    for (int index = 0; index < m_factories.GetCount(); ++index)
    {
      TMTRefCountCaptureObjectFactory<IConstXInfo>& factory = m_factories.GetItem(index);
      const std::string name = "obj" + std::to_string(index);
      if (!DataModel::DeSerializeObjectMetadata(stream, name.c_str(), &factory.GetObjectInfo(), &policy))
        continue;
      Serialization::CTypeDeSerializerTester tester;
      stream.ReadObject(name.c_str(), tester);
      std::unique_ptr<Object> start;
      // A reference item always reads into a copy of what it refers to.
      if ((tester.WasReached() && tester.IsIncremental() && !tester.HasType()) ||
          DataModel::IsReferenceObject(factory.GetObjectInfo()))
        start.reset(factory.CreateValue());
      BeginRow(index, factory, start.get());
      Object* target = start.get();
      Serialization::TRuntimeDeSerializer<Object> reader(target, CreatedCommand());
      const bool read = tester.WasReached() && stream.ReadObject(name.c_str(), reader) && target != nullptr;
      const bool inPlace = read && start != nullptr && target == start.get();
      // The lock taken for the starting copy goes before the copy does.
      if (!inPlace)
        UnlockRow(index);
      if (inPlace)
        start.release();
      else if (!read && !incremental)
        target = CreatedDefaultCopy(factory.GetInfo());
      else if (!read)
        continue;
      // A copy read in place that equals the value there is dropped by the
      // factory: its lock goes first.
      if (inPlace && m_rows != nullptr && EqualsCurrent(factory, *target))
        UnlockRow(index);
      // The factory takes the object; the starting copy, when the reader
      // replaced it, goes with start. A value equal to the one there is
      // dropped, and whatever watches the one there goes on.
      if (factory.SetValueAdopt(target))
        ConnectDelayLoad(index, target);
    }
    int count = 0;
    return stream.ReadInt("count", count) || incremental;
  }

private:
  static constexpr bool kIsCustomProperty = std::is_same_v<Object, DataModel::Objects::IDynamicPropertyValue>;

  Core::TIArgCommand<Object*>* CreatedCommand() const
  {
    if constexpr (kIsCustomProperty)
      return m_rows;
    else
      return nullptr;
  }

  void BeginRow(int index, TMTRefCountCaptureObjectFactory<IConstXInfo>& factory, Object* start)
  {
    if constexpr (kIsCustomProperty)
    {
      if (m_rows == nullptr)
        return;
      m_rows->SetInfo(&factory.GetInfo());
      m_rows->LockRow(index, start);
    }
  }

  void UnlockRow(int index)
  {
    if (m_rows != nullptr)
      m_rows->UnlockRow(index);
  }

  void ConnectDelayLoad(int index, Object* value)
  {
    if constexpr (kIsCustomProperty)
      if (m_rows != nullptr)
        m_rows->ConnectDelayLoad(index, value);
  }

  static bool EqualsCurrent(const TMTRefCountCaptureObjectFactory<IConstXInfo>& factory, const Object& value)
  {
    if constexpr (kIsCustomProperty)
    {
      const std::unique_ptr<Object> current(factory.CreateValue());
      return current != nullptr && value.IsEqual(*current);
    }
    else
      return false;
  }

  // A default copy is a value made for the row like one read.
  Object* CreatedDefaultCopy(const IConstXInfo& info)
  {
    Object* copy = DefaultCopy(info);
    if constexpr (kIsCustomProperty)
      if (m_rows != nullptr)
        m_rows->OnValueCreated(copy);
    return copy;
  }

  static Object* DefaultCopy(const IConstXInfo& info)
  {
    if constexpr (std::is_same_v<Object, DataModel::Objects::IDynamicPropertyValue>)
      return info.GetDefaultValue().Clone();
    else
      return info.GetDefaultFunction().Clone();
  }

  // A copy is never the info's own default object, so curves and surfaces
  // at their default are still written; custom properties compare by value.
  static bool IsDefault(const IConstXInfo& info, const Object& value)
  {
    if constexpr (std::is_same_v<Object, DataModel::Objects::IDynamicPropertyValue>)
      return value.IsEqual(info.GetDefaultValue());
    else
      return &value == &info.GetDefaultFunction();
  }

  Factories& m_factories;
  bool m_incremental;
  CCustomPropertyValuePostCreateCallback* m_rows;
};

} // namespace Korva::Audio::Plugin
