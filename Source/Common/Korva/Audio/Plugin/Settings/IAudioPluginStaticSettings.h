#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"

namespace Korva::Audio::Plugin {

class CAudioPluginDefaultSettings;
class IAudioPluginDataPath;

// A plug-in's configuration: its folders and its global settings, shared by
// every instance built over it. The internals know it as their
// IStaticSettings.
class IAudioPluginStaticSettings
{
public:
  // Sets the settings up for the plug-in's parameters and reads the global
  // settings file, once per configuration; later calls do nothing. Safe
  // when instances are built on several threads at once.
  virtual void LoadSettings(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) = 0;
  virtual CAudioPluginDefaultSettings& GetSettings() = 0;
  virtual const IAudioPluginDataPath& GetDataPath() const = 0;
  virtual ~IAudioPluginStaticSettings() = default;
};

} // namespace Korva::Audio::Plugin
