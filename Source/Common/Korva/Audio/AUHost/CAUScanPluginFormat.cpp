#include "Korva/Audio/AUHost/CAUScanPluginFormat.h"

#include "Korva/Audio/AUHost/CAUPendingLoad.h"
#include "Korva/Audio/AUHost/CAUPluginAdapter.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Korva/Audio/AUHost/CAUPluginPropertyValueFactory.h"
#include "Korva/Audio/PluginHost/Loaders/PluginFileLoaders.h"
#include "Korva/Audio/PluginHost/Scanning/ScanLists.h"
#include "Platform/AudioUnit/CAUBundleInfo.h"

#include <stdexcept>

namespace Korva::Audio::AUHost {
using namespace AU;

namespace {
// The registered Audio Unit of a component text id, or null.
AudioComponent FindById(const std::string& id)
{
  const AudioComponentDescription any{};
  for (AudioComponent at = AudioComponentFindNext(nullptr, any); at != nullptr; at = AudioComponentFindNext(at, any))
  {
    AudioComponentDescription description;
    if (AudioComponentGetDescription(at, description) == noErr &&
        CAUPluginsIterator::IsAudioUnitType(description.componentType) &&
        CAUPluginPropertyValue::ComponentTextId(description) == id)
      return at;
  }
  return nullptr;
}

// One unit, opened and closed on Start to prove it loads: it throws, saying
// why, when the unit is gone or refuses to open.
class CAUComponentCheckIterator final : public PluginHost::IAudioPluginFactoryIterator
{
public:
  explicit CAUComponentCheckIterator(std::string id) : m_id(std::move(id)) {}

  bool IsDone() const override { return !m_current; }
  void Close() override { m_current = false; }
  void Start() override
  {
    m_current = false;
    const AudioComponent component = FindById(m_id);
    if (component == nullptr)
      throw std::runtime_error("the Audio Unit " + m_id + " is no longer installed");
    AudioComponentDescription description;
    std::string text;
    std::string name;
    std::string maker;
    (void)AudioComponentGetDescription(component, description);
    if (AudioComponentCopyName(component, text) == noErr)
      SplitComponentName(text, name, maker);
    if (InstantiateAudioUnit(description) == nullptr)
    {
      const std::string why = AudioComponentCopyLoadError(component);
      throw std::runtime_error("the Audio Unit " + m_id + " refused to open" + (why.empty() ? "" : ": " + why));
    }
    m_factory = CAUPluginPropertyValueFactory(description, name, maker);
    m_current = true;
  }
  void Next() override { m_current = false; }
  const PluginHost::IAudioPluginPropertyValueFactory* GetCurrent() const override
  {
    return m_current ? &m_factory : nullptr;
  }

private:
  const std::string m_id;
  bool m_current = false;
  CAUPluginPropertyValueFactory m_factory;
};

// The generic file loader's opener: a bundle chosen anywhere is made known
// to the system's list first, as the platform knows the bundles it loads.
PluginHost::IAudioPluginFactoryIterator* OpenComponentFile(const char* path)
{
  if (path == nullptr || AudioComponentRegisterBundle(path, nullptr) < 0)
    return nullptr;
  return new CAUPluginFileIterator(path);
}

[[maybe_unused]] const bool g_fileOpenerRegistered =
    PluginHost::RegisterPluginFileFormat(PluginHost::kComponentFileLoaderName, &OpenComponentFile);
} // namespace

const char* CAUScanPluginFormat::GetDefaultFolders() const
{
  static const std::string folders = [] {
    std::string joined;
    for (const std::string& folder : AudioComponentGetFolders())
      joined += (joined.empty() ? "" : ";") + folder;
    return joined;
  }();
  return folders.c_str();
}

PluginHost::IAudioPluginFactoryIterator* CAUScanPluginFormat::CreateIterator(const char* componentId) const
{
  if (componentId != nullptr)
    return new CAUComponentCheckIterator(componentId);
  AudioComponentRefreshFolders();
  return new CAUPluginsIterator();
}

Core::CCharString CAUScanPluginFormat::GetFileSignature(const char* componentId) const
{
  const AudioComponent component = componentId != nullptr ? FindById(componentId) : nullptr;
  const std::string bundle = AudioComponentGetBundlePath(component);
  if (bundle.empty())
    return Core::CCharString("");
  CAUBundleInfo info;
  if (!info.Read(bundle))
    return Core::CCharString("");
  return Core::CCharString(PluginHost::GetScanFileSignature(info.GetModulePath(bundle).c_str()).c_str());
}

const CAUScanPluginFormat& CAUScanPluginFormat::Get()
{
  static const CAUScanPluginFormat format;
  return format;
}

} // namespace Korva::Audio::AUHost

// Named so that a program linking the AU host keeps this registration and
// the file opener's above (every program that links the host names it with
// --undefined): no code calls this file.
extern "C" const bool korva_au_scan_format_registered = Korva::Audio::PluginHost::RegisterScanPluginFormat(
    Korva::Audio::PluginHost::EScanFormat::kAudioUnit, &Korva::Audio::AUHost::CAUScanPluginFormat::Get());
