/*
 * Asks a property value for its optional facets by interface id and passes each one found its
 * source: metadata, object factory, sample rate or audio settings. InitCustomPropertyValue first
 * finds out whether the provider gives both objects and a thread invoker, then hands over to
 * ConnectCustomPropertyValue with or without a proxy factory.
 */
#include "Korva/Audio/Plugin/Internals/CustomPropertyValueInit.h"

#include "Korva/Audio/DSP/FilterBase/IAudioInit.h"
#include "Korva/Audio/DSP/FilterBase/ISampleRate.h"
#include "Korva/Audio/Plugin/Internals/IMetadataConnect.h"
#include "Korva/Audio/Plugin/Internals/IModelObjectProvider.h"
#include "Korva/Audio/Plugin/Internals/IPreferencesConnect.h"
#include "Korva/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Korva/DataModel/Objects/Factories/CNamedObjectsMTProxyFactory.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <cmath>

namespace Korva::Audio::Plugin {
namespace {
// The cast from void* holds only if GetInterface returns a pointer already converted to Facet; a
// value with several bases must convert before returning it.
template <class Facet>
Facet* FindFacet(DataModel::Objects::IDynamicPropertyValue& value)
{
  return static_cast<Facet*>(value.GetInterface(Facet::GetInterfaceId()));
}
} // namespace

void ConnectCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                                const DataModel::Objects::IConstCustomPropertyInfo* info,
                                Runtime::INamedObjectsFactory* factory, const DSP::AudioInitSettings* audio)
{
  if (value == nullptr)
    return;
  if (info != nullptr)
  {
    if (auto* connect = FindFacet<IMetadataConnect>(*value))
      // The metadata lends its objects out; the value does not change it.
      connect->ConnectMetadata(const_cast<Runtime::IClonableNamedObjectsFactory*>(info->GetMetadata()));
  }
  if (factory != nullptr)
  {
    if (auto* connect = FindFacet<IPreferencesConnect>(*value))
      connect->ConnectPreferences(factory);
  }
  if (audio == nullptr)
    return;
  if (auto* rate = FindFacet<DSP::ISampleRate>(*value))
  {
    // A value already at the wanted rate is left alone, so 48000 over 48000 makes no call; a NaN
    // rate is always replaced. This comes before InitAudio, which thus finds the rate in place.
    const double current = rate->GetSampleRate();
    if (std::isnan(current) || current != audio->sampleRate)
      rate->SetSampleRate(audio->sampleRate);
  }
  if (auto* init = FindFacet<DSP::IAudioInit>(*value))
  {
    // The value gets a record of its own, never the caller's.
    const DSP::AudioInitSettings copy = *audio;
    init->InitAudio(copy);
  }
}

void InitCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                             const DataModel::Objects::IConstCustomPropertyInfo* info, IModelObjectProvider* provider,
                             const DSP::AudioInitSettings* audio)
{
  Runtime::IConstDynamicObjectsDictionary* objects = provider != nullptr ? provider->GetNamedObjects() : nullptr;
  System::IThreadInvoker* invoker = provider != nullptr ? provider->GetThreadInvoker() : nullptr;
  // The proxy factory needs both by reference. With either missing, the value still gets its
  // metadata and audio set-up, but no model objects.
  if (objects == nullptr || invoker == nullptr)
  {
    ConnectCustomPropertyValue(value, info, nullptr, audio);
    return;
  }
  // The proxies a value makes belong to it; the factory only builds them.
  DataModel::Objects::CNamedObjectsMTProxyFactory proxies(*objects, *invoker);
  // The factory lives on the stack and is gone once this function returns.
  ConnectCustomPropertyValue(value, info, &proxies, audio);
}

} // namespace Korva::Audio::Plugin
