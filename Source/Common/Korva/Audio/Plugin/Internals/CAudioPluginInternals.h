#pragma once

#include <memory>

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"

namespace Korva::Audio::Plugin {

class IAudioPluginStaticSettings;

// The internals of the product itself ("SelfBuiltin" in a cell, "App" in
// the standalone program), built from a creation record over the module's
// configuration. The record's core and editor are taken over; the engine
// and its transport's MIDI controls are handed to the editor.
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
  // Over the module's configuration: the first construction in the module
  // makes it from record's package information, later ones share it.
  CAudioPluginInternals(const PluginCreationRecord& record, const char* formatName);
  ~CAudioPluginInternals() override;

  // The options as copied from the record, the preset path rule 2 already
  // decided from the factory presets.
  const PluginOptions& GetOptions() const { return m_options; }
  const IPackageInfo& GetPackageInfo() const { return m_packageInfo; }
  IAudioPluginStaticSettings& GetConfiguration() const { return m_configuration; }
  IAudioEngineControl* GetEngine() const { return m_engine; }
  ITransportControlSettings* GetTransportControlSettings() const { return m_transportControlSettings; }
  // The record's product information (a copy), or null when it gave none.
  const DSP::IConstFilterProductInfo* GetProductInfo() const { return m_productInfo.get(); }
  PluginCreationRecord::Hook GetHook() const { return m_hook; }

protected:
  void FillGUIConnections(CGUIConnections& connections) override;
  // Over the configuration given (it must outlive the internals).
  CAudioPluginInternals(const PluginCreationRecord& record, const char* formatName,
                        IAudioPluginStaticSettings& configuration);

private:
  IAudioPluginStaticSettings& m_configuration;
  CPackageInfo m_packageInfo;
  PluginOptions m_options;
  IAudioEngineControl* m_engine;
  ITransportControlSettings* m_transportControlSettings;
  std::unique_ptr<DSP::CFilterProductInfo> m_productInfo;
  PluginCreationRecord::Hook m_hook;
  // Counted among the module configuration's users (see
  // CountModuleAudioPluginConfigUser).
  bool m_usesModuleConfiguration = false;
};

} // namespace Korva::Audio::Plugin
