#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginConfigHolder.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Korva/Audio/Plugin/Settings/CSharedAudioPluginFilePaths.h"
#include "Korva/Audio/Plugin/Settings/IPackageInfo.h"
#include "Korva/Audio/Plugin/Settings/TAudioPluginConfig.h"

namespace Korva::Audio::Plugin {

namespace {

struct SEntry
{
  std::unique_ptr<IAudioPluginStaticSettings> configuration;
  int users = 0;
};

// The process-wide table; its mutex guards the map and every user count.
struct SSharedTable
{
  std::mutex lock;
  std::unordered_map<std::string, SEntry> entries;
};

SSharedTable& GetTable()
{
  // Never destroyed: holders in static objects of other modules may release
  // their configuration during exit.
  static SSharedTable* table = new SSharedTable;
  return *table;
}

std::unique_ptr<IAudioPluginStaticSettings> MakeConfiguration(const IPackageInfo* package, uint32_t flags)
{
  if ((flags & kSharedConfigExternal) != 0)
    return std::make_unique<TAudioPluginConfig<CSharedExternalAudioPluginFilePaths>>(package, EFolderCreation::kCreate);
  if ((flags & kSharedConfigNoCreate) != 0)
    return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePathsNoCreate>>(package);
  return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePaths>>(package, EFolderCreation::kCreate);
}

// Only the bits that choose a layout count: other flags do not split the table.
uint32_t LayoutFlags(uint32_t flags)
{
  if ((flags & kSharedConfigExternal) != 0)
    return kSharedConfigExternal;
  return flags & kSharedConfigNoCreate;
}

} // namespace

CSharedAudioPluginConfigHolder::CSharedAudioPluginConfigHolder(const IPackageInfo* package, uint32_t flags)
{
  if (package != nullptr)
  {
    m_key = package->GetTitle();
    m_key.Append("/");
    m_key.Append(package->GetExtra());
  }
  Core::CCharString suffix;
  suffix.Format("#%u", LayoutFlags(flags));
  m_key.Append(suffix);

  SSharedTable& table = GetTable();
  std::lock_guard lock(table.lock);
  SEntry& entry = table.entries[m_key.GetString()];
  if (!entry.configuration)
    entry.configuration = MakeConfiguration(package, flags);
  ++entry.users;
  m_configuration = entry.configuration.get();
}

CSharedAudioPluginConfigHolder::~CSharedAudioPluginConfigHolder()
{
  m_configuration = nullptr;
  std::unique_ptr<IAudioPluginStaticSettings> last;
  {
    SSharedTable& table = GetTable();
    std::lock_guard lock(table.lock);
    const auto found = table.entries.find(m_key.GetString());
    if (found == table.entries.end())
      return;
    if (--found->second.users == 0)
    {
      last = std::move(found->second.configuration);
      table.entries.erase(found);
    }
  }
  // The configuration (its settings, then its paths) goes outside the lock.
}

int CSharedAudioPluginConfigHolder::GetUserCount(const char* key)
{
  SSharedTable& table = GetTable();
  std::lock_guard lock(table.lock);
  const auto found = table.entries.find(key != nullptr ? key : "");
  return found == table.entries.end() ? 0 : found->second.users;
}

} // namespace Korva::Audio::Plugin
