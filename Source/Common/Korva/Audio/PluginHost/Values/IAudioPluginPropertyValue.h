#pragma once

#include "Korva/Audio/DSP/FilterBase/IAudioInit.h"
#include "Korva/Audio/Plugin/Internals/IMetadataConnect.h"
#include "Korva/Audio/Plugin/Internals/IPreferencesConnect.h"
#include "Korva/Core/Lifetime/IRefCountItem.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValue.h"

namespace Korva::Audio::Plugin {
class IAudioPlugin;
} // namespace Korva::Audio::Plugin

namespace Korva::Audio::DSP {
class CProcessorIOMap;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::PluginHost {

// The value of a cell's plug-in property: a hosted plug-in (external or
// built in) with its channel map and its oversampling. Clones share the
// running instance.
class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual DSP::IAudioInit,
                                  public virtual Plugin::IPreferencesConnect,
                                  public virtual Plugin::IMetadataConnect
{
public:
  static const char* GetInterfaceId() { return "{1CB9A905-C305-400d-8779-1D74B17255AB}"; }
  static const char* GetInterfaceName() { return "IAudioPluginPropertyValue"; }
  // The id under which a value answers its channel map.
  static const char* GetIOMapInterfaceId() { return "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}"; }

  virtual const char* GetPluginName() const = 0;
  virtual const char* GetPluginId() const = 0;
  // "" for a plug-in without a file.
  virtual const char* GetPluginPath() const = 0;
  // The shared holder of the running plug-in, or null; the caller adds its
  // own reference to keep it.
  virtual Core::IRefCountItem<Plugin::IAudioPlugin*>* GetPlugin() const = 0;
  virtual const DSP::CProcessorIOMap& GetIOMap() const = 0;
  virtual void SetIOMap(const DSP::CProcessorIOMap& map) = 0;
  virtual void SetOversampling(double ratio, int quality) = 0;
  virtual double GetOversamplingRatio() const = 0;
  virtual int GetOversamplingQuality() const = 0;
  // Ratio 0 and quality -1 stand for the realtime settings.
  virtual void SetOfflineOversampling(double ratio, int quality) = 0;
  virtual double GetOfflineOversamplingRatio() const = 0;
  virtual int GetOfflineOversamplingQuality() const = 0;

  ~IAudioPluginPropertyValue() override = default;
};

} // namespace Korva::Audio::PluginHost
