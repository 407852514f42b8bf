#include "Korva/Audio/Plugin/Internals/CAudioPluginInternals.h"

#include "Korva/Audio/Plugin/Factories/AudioPluginModuleServices.h"
#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginStaticSettings.h"

namespace Korva::Audio::Plugin {

CAudioPluginInternals::CAudioPluginInternals(const PluginCreationRecord& record, const char* formatName)
    : CAudioPluginInternals(record, formatName, GetModuleAudioPluginConfig(record.packageInfo))
{
  CountModuleAudioPluginConfigUser(true);
  m_usesModuleConfiguration = true;
}

CAudioPluginInternals::~CAudioPluginInternals()
{
  if (m_usesModuleConfiguration)
    CountModuleAudioPluginConfigUser(false);
}

CAudioPluginInternals::CAudioPluginInternals(const PluginCreationRecord& record, const char* formatName,
                                             IAudioPluginStaticSettings& configuration)
    : CAudioPluginInternalsBase(record.core, formatName, &configuration.GetDataPath()),
      m_configuration(configuration), m_options(record.options), m_engine(record.engine),
      m_transportControlSettings(record.transportControlSettings),
      m_productInfo(record.productInfo != nullptr ? std::make_unique<DSP::CFilterProductInfo>(*record.productInfo)
                                                  : nullptr),
      m_hook(record.hook)
{
  if (record.packageInfo != nullptr)
    m_packageInfo = *record.packageInfo;
  // The record's refresh rate is the default only: a rate stored in the
  // settings file still wins when LoadSettings reads it (the first
  // internals of the configuration reads it, later ones keep it).
  m_configuration.GetSettings().SetDefaultOutputRefreshRate(record.defaultRefreshRate);
  m_configuration.LoadSettings(GetInputParamsInfo(), GetOutputParamsInfo());
  // Follows the global defaults from now on: CC assignments, refresh rate
  // and, unless "SelfBuiltin", the program-change channel.
  SetDefaultSettings(&m_configuration.GetSettings());
  SetSelectableIOConfiguration(m_options.selectableIOConfiguration);
  SetCpuMeterEnabled(m_options.cpuMetering);
  if (CPresetsManager* presets = GetPresetsManager(); presets != nullptr)
    m_options.presetPathRule = presets->ResolvePresetPathRule(m_options.presetPathRule);
  ApplyOptions(m_options);
  SetEngine(m_engine);
  SetPluginModelHook(record.hook);
  SetEditor(record.editor);
  // From here to disconnection the idle and preset-request timers run on the
  // module's message-loop thread.
  StartTimers();
}

void CAudioPluginInternals::FillGUIConnections(CGUIConnections& connections)
{
  CAudioPluginInternalsBase::FillGUIConnections(connections);
  if (m_productInfo != nullptr)
    connections.productInfo = m_productInfo.get();
  connections.packageInfo = &m_packageInfo;
  connections.dataPath = &m_configuration.GetDataPath();
  connections.globalSettings = &m_configuration.GetSettings();
  connections.transportControlSettings = m_transportControlSettings;
}

} // namespace Korva::Audio::Plugin
