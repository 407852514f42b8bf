#include "Korva/Audio/Plugin/Internals/CDSPStateProperty.h"

#include "Korva/Audio/DSP/FilterBase/IFilter.h"
#include "Korva/Audio/Plugin/Internals/CDSPStatePropertyValue.h"
#include "Korva/Core/Locks/CScopedLock.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

namespace Korva::Audio::Plugin {
CDSPStateProperty::CDSPStateProperty(DSP::IFilter& core, Core::ILock* dspStateLock)
    : m_core(core), m_dspStateLock(dspStateLock)
{
  // The first value is stored without restoring the core from it: an empty
  // snapshot read into the core would wipe the state it already holds (a
  // sampler's content, a learned profile) whenever the property is made.
  CCaptureCustomProperty::DoSetValue(CDSPStatePropertyValue());
}

const DataModel::Objects::IDynamicPropertyValue& CDSPStateProperty::GetValue() const
{
  const DataModel::Objects::IDynamicPropertyValue& value = CCaptureCustomProperty::GetValue();
  const Core::CScopedLock guard(m_dspStateLock);
  if (Serialization::ISerializable* state = m_core.GetDSPState())
  {
    // The snapshot lives in the stored value: reading refreshes it in place.
    const void* facet = value.GetInterface(CDSPStatePropertyValue::kWriteStreamId);
    if (facet != nullptr)
      state->SerializeTo(*static_cast<Serialization::IWriteDataStream*>(const_cast<void*>(facet)));
  }
  return value;
}

void CDSPStateProperty::DoSetValue(const DataModel::Objects::IDynamicPropertyValue& value)
{
  {
    const Core::CScopedLock guard(m_dspStateLock);
    if (Serialization::ISerializable* state = m_core.GetDSPState())
    {
      // Reading a snapshot does not change it; the facet is only offered by
      // the non-const GetInterface.
      void* facet = const_cast<DataModel::Objects::IDynamicPropertyValue&>(value).GetInterface(
          CDSPStatePropertyValue::kReadStreamId);
      if (facet != nullptr)
        state->DeSerializeFrom(*static_cast<const Serialization::IReadDataStream*>(facet));
    }
  }
  CCaptureCustomProperty::DoSetValue(value);
}
} // namespace Korva::Audio::Plugin
