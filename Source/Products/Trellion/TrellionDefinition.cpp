#include "Products/Trellion/TrellionDefinition.h"

#include "Korva/AppEngine/PluginExposure/CSkinModelLoader.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"
#include "Korva/Audio/Plugin/Editor/ISkinModelLoader.h"
#include "Korva/Audio/Plugin/Factories/SelfSharedAudioPluginFactory.h"
#include "Korva/Audio/PluginHost/Values/BuiltInEffects.h"
#include "Korva/Audio/PluginHost/Values/BuiltInPlugins.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Products/Trellion/CTrellionVariants.h"


namespace PluginsFilters::TrellionDefinition {

namespace {

using Korva::Audio::DSP::CFilterProductInfo;
using Korva::Audio::Plugin::CPackageInfo;
using Korva::Audio::Plugin::IAudioPlugin;
using Korva::Audio::Plugin::PluginOptions;

constexpr const char* kMaker = "Vantrel Audio";
constexpr const char* kTitle = "Vantrel's Trellion";
constexpr const char* kVersion = "2.79";
// No word "Copyright" of its own: the editor's about box says it before the text.
constexpr const char* kCopyright = "(c) Vantrel Audio";

// The product's switches over the framework's record. The roles of the
// flags are the framework's; the product only sets them.
PluginOptions ProductOptions(bool selectableIOConfiguration)
{
  PluginOptions options;
  Korva::Audio::Plugin::PluginCreationRecord defaults;
  Korva::Audio::Plugin::ResetPluginCreationRecord(defaults);
  options = defaults.options;
  options.storeStateInPresets = true;
  options.undoDepth = 128;
  options.flagA = true;
  options.presetPathRule = 2;
  options.cpuMetering = false;
  options.flagB = true;
  options.flagC = true;
  options.flagD = true;
  options.flagE = false;
  options.flagF = true;
  options.mainThreadValueRelease = true;
  options.mainThreadPresetRequests = true;
  options.selectableIOConfiguration = selectableIOConfiguration;
  // The framework's callbacks interface does not exist yet; the legacy
  // state conversion is reached through CTrellionPluginCallbacks.
  options.callbacks = nullptr;
  return options;
}

template <class TCore>
Korva::Runtime::IObjectFactory* RegisterSelfFactory(const char* classId)
{
  // Every plug-in deliverable stores its selected I/O configuration.
  auto* factory = new Korva::Audio::Plugin::SelfSharedAudioPluginFactory<TCore>(
      classId, CPackageInfo(kMaker, kTitle, ""), ProductOptions(/*selectableIOConfiguration=*/true));
  if (!Korva::Runtime::RegisterObjectFactory(classId, IAudioPlugin::GetInterfaceId(), factory))
  {
    delete factory;
    return nullptr;
  }
  return factory;
}

void UnregisterSelfFactory(Korva::Runtime::IObjectFactory*& factory, const char* classId)
{
  if (factory == nullptr)
    return;
  (void)Korva::Audio::PluginHost::BuiltInPluginsCategoryReady();
  Korva::Runtime::IObjectFactory* registered =
      Korva::Runtime::GetObjectFactory(classId, IAudioPlugin::GetInterfaceId());
  Korva::Runtime::UnregisterObjectFactory(classId, IAudioPlugin::GetInterfaceId());
  delete registered;
  factory = nullptr;
}

// The skin-model subsystem's loader, through which the plug-ins load their
// model files; made while the registrations below are made, so it outlives
// them.
Korva::AppEngine::CSkinModelLoader& SkinModelLoader()
{
  static Korva::AppEngine::CSkinModelLoader loader;
  return loader;
}

// The product's registrations: the built-in effects and the factories that
// place the product in one of its own cells. Made once, as a static object,
// and undone when the static objects of the program or of the plug-in
// module go (at the module's unload inside a host): the registry and the
// loader they use are made while they are made, so they are destroyed
// after them.
class CProductRegistrations
{
public:
  CProductRegistrations()
  {
    // Installed before any plug-in exists, so the first one finds its model
    // files; an application that installed its own keeps it.
    if (Korva::AppEngine::GetSkinModelLoader() == nullptr)
      Korva::AppEngine::SetSkinModelLoader(&SkinModelLoader());
    (void)Korva::Audio::PluginHost::RegisterBuiltInEffects(kTitle, 8);
    m_effect = RegisterSelfFactory<CTrellionWithSideChain>(kEffectClassId);
    m_instrument = RegisterSelfFactory<CTrellionSynth>(kInstrumentClassId);
  }

  ~CProductRegistrations()
  {
    if (Korva::AppEngine::GetSkinModelLoader() == &SkinModelLoader())
      Korva::AppEngine::SetSkinModelLoader(nullptr);
    UnregisterSelfFactory(m_effect, kEffectClassId);
    UnregisterSelfFactory(m_instrument, kInstrumentClassId);
  }

  CProductRegistrations(const CProductRegistrations&) = delete;
  CProductRegistrations& operator=(const CProductRegistrations&) = delete;

  bool AreSelfFactoriesRegistered() const { return m_effect != nullptr && m_instrument != nullptr; }

private:
  Korva::Runtime::IObjectFactory* m_effect = nullptr;
  Korva::Runtime::IObjectFactory* m_instrument = nullptr;
};

} // namespace

Korva::Audio::DSP::IFilter* CreateCore(EDeliverable deliverable)
{
  switch (deliverable)
  {
  case EDeliverable::kStandalone:
    return new CTrellionStandalone();
  case EDeliverable::kInstrument:
    return new CTrellionSynth();
  case EDeliverable::kAUInstrument:
    return new CTrellionAUSynth();
  case EDeliverable::kAUMIDIEffect:
  {
    auto* core = new CTrellion(8, 8);
    core->ForceGenerator();
    return core;
  }
  case EDeliverable::kEffect:
  default:
    return new CTrellionWithSideChain();
  }
}

const Korva::Audio::DSP::IConstFilterProductInfo& GetProductInfo(EDeliverable deliverable)
{
  static const CFilterProductInfo product(kMaker, "Vantrel's Trellion", kVersion, kCopyright, "", 14,
                                          "VT Trellion");
  static const CFilterProductInfo synth(kMaker, "Vantrel's Trellion Synth", kVersion, kCopyright, "", 1,
                                        "VT Trellion Synth");
  static const CFilterProductInfo midiEffect(kMaker, "Vantrel's Trellion MFX", kVersion, kCopyright, "", 2,
                                             "VT Trellion MFX");
  switch (deliverable)
  {
  case EDeliverable::kInstrument:
  case EDeliverable::kAUInstrument:
    return synth;
  case EDeliverable::kAUMIDIEffect:
    return midiEffect;
  default:
    return product;
  }
}

const Korva::Audio::Plugin::IPackageInfo& GetPackageInfo()
{
  static const CPackageInfo package(kMaker, kTitle, "");
  return package;
}

double GetOutputRefreshRate()
{
  return 50.0;
}

PluginOptions GetOptions(EDeliverable deliverable)
{
  const bool selectable = deliverable != EDeliverable::kStandalone && deliverable != EDeliverable::kAUMIDIEffect;
  return ProductOptions(selectable);
}

void ModelFactoryHook(Korva::AppEngine::CSkinModelFactory*, const char*) {}

bool RegisterProductFactories()
{
  // Thread-safe once: the first caller makes it, the others wait for it.
  static CProductRegistrations registrations;
  return registrations.AreSelfFactoriesRegistered();
}

} // namespace PluginsFilters::TrellionDefinition
