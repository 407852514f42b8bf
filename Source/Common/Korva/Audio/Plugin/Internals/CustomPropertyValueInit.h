#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInitConfig.h"

namespace Korva::DataModel::Objects {
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Korva::DataModel::Objects

namespace Korva::Runtime {
class INamedObjectsFactory;
} // namespace Korva::Runtime

namespace Korva::Audio::Plugin {

class IModelObjectProvider;

// Connects a newly made custom-property value (a hosted plug-in, an audio
// file ...) to what it may use: the info's metadata, the objects of a model
// (through factory), and the audio set-up (sample rate, block size,
// channels). Any argument may be null; a value offering none of the facets is
// left as it is.
void ConnectCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                                const DataModel::Objects::IConstCustomPropertyInfo* info,
                                Runtime::INamedObjectsFactory* factory, const DSP::AudioInitSettings* audio);

// As ConnectCustomPropertyValue, reaching the model's objects through
// thread-safe proxies when a provider is given.
void InitCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                             const DataModel::Objects::IConstCustomPropertyInfo* info, IModelObjectProvider* provider,
                             const DSP::AudioInitSettings* audio);

} // namespace Korva::Audio::Plugin
