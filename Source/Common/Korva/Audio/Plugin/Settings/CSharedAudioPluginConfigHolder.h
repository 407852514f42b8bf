#pragma once

#include <cstdint>

#include "Korva/Audio/Plugin/Settings/IAudioPluginStaticSettings.h"
#include "Korva/Core/Text/CCharString.h"

namespace Korva::Audio::Plugin {

class IPackageInfo;

// Layout flags of a shared configuration.
enum ESharedConfigFlags : uint32_t
{
  kSharedConfigComponent = 0,
  // The component shipped as its own product (CSharedExternalAudioPluginFilePaths).
  kSharedConfigExternal = 2,
  // The component layout without folder creation.
  kSharedConfigNoCreate = 4,
};

// Holds one reference to the configuration shared by all instances of one
// component in the process. The table is keyed by title, name and layout
// flags, so that two layouts of one component never share a configuration;
// the last holder deletes it. Acquisition and release may happen on any thread.
class CSharedAudioPluginConfigHolder
{
public:
  CSharedAudioPluginConfigHolder(const IPackageInfo* package, uint32_t flags);
  CSharedAudioPluginConfigHolder(const CSharedAudioPluginConfigHolder&) = delete;
  CSharedAudioPluginConfigHolder& operator=(const CSharedAudioPluginConfigHolder&) = delete;
  ~CSharedAudioPluginConfigHolder();

  IAudioPluginStaticSettings& GetConfiguration() const { return *m_configuration; }
  const char* GetKey() const { return m_key.GetString(); }

  // The number of holders of the configuration under key (0 when none), for checks.
  static int GetUserCount(const char* key);

private:
  Core::CCharString m_key;
  IAudioPluginStaticSettings* m_configuration;
};

} // namespace Korva::Audio::Plugin
