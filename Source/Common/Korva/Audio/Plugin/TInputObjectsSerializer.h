#pragma once

#include <memory>
#include <string>

#include "Korva/Audio/Plugin/TMTRefCountCaptureObjectFactory.h"
#include "Korva/DataModel/CDataModelPersistencyPolicy.h"
#include "Korva/DataModel/NamedObjectPersistence.h"
#include "Korva/Serialization/CTypeSerializer.h"
#include "Korva/Serialization/ISerialize.h"
#include "Korva/Serialization/IWriteDataStream.h"

namespace Korva::Audio::Plugin {

// Writes the inputs of one kind (curves, surfaces or custom properties) of
// the plug-in state: "count", then per input "obj<i>.meta" (its metadata,
// when it has some) and "obj<i>" (its value in the typed form). The shared
// persistence policy decides, from the stream's context, which inputs are
// stored and whether an input at its default is skipped. Nothing at all is
// written without inputs.
template <class IConstXInfo>
class TInputObjectsSerializer : public virtual Serialization::ISerialize
{
public:
  using Factories = TMTRefCountCaptureObjectFactories<IConstXInfo>;
  using Object = typename DataModel::TCaptureFactoryKind<IConstXInfo>::Object;

  explicit TInputObjectsSerializer(const Factories& factories) : m_factories(factories) {}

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

private:
  // A copy is never the info's own default object, so curves and surfaces
  // at their default are still written; custom properties compare by value.
  static bool IsDefault(const IConstXInfo& info, const Object& value)
  {
    if constexpr (std::is_same_v<Object, DataModel::Objects::IDynamicPropertyValue>)
      return value.IsEqual(info.GetDefaultValue());
    else
      return &value == &info.GetDefaultFunction();
  }

  const Factories& m_factories;
};

} // namespace Korva::Audio::Plugin
