#pragma once

#include <mutex>
#include <utility>

#include "Korva/Audio/Plugin/Settings/CAudioPluginDefaultSettings.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginStaticSettings.h"

namespace Korva::Audio::Plugin {

// A configuration over one path layout, holding the layout and the global
// settings built over it.
template <class Layout>
class TAudioPluginConfig : public virtual IAudioPluginStaticSettings
{
public:
  template <typename... LayoutArguments>
  explicit TAudioPluginConfig(LayoutArguments&&... arguments)
      : m_paths(std::forward<LayoutArguments>(arguments)...), m_settings(m_paths)
  {}
  TAudioPluginConfig(const TAudioPluginConfig&) = delete;
  TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;

  void LoadSettings(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                    const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs) override
  {
    // Instances of one shared configuration may be built on several threads:
    // the first one sets the settings up and reads the file, the others wait
    // for it and then find them ready.
    std::call_once(m_loaded, [&] {
      m_settings.Init(inputs, outputs);
      m_settings.Load();
    });
  }

  CAudioPluginDefaultSettings& GetSettings() override { return m_settings; }
  const IAudioPluginDataPath& GetDataPath() const override { return m_paths; }
  const Layout& GetPaths() const { return m_paths; }

private:
  std::once_flag m_loaded;
  Layout m_paths;
  CAudioPluginDefaultSettings m_settings;
};

} // namespace Korva::Audio::Plugin
