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

#include <cstdlib>
#include <mutex>

namespace PluginsFilters::TrellionDefinition {

namespace {

using Korva::Audio::DSP::CFilterProductInfo;
using Korva::Audio::Plugin::CPackageInfo;
using Korva::Audio::Plugin::IAudioPlugin;
using Korva::Audio::Plugin::PluginOptions;

constexpr const char* kMaker = "Vantrel Audio";
constexpr const char* kTitle = "Vantrel's Trellion";
constexpr const char* kVersion = "2.79";
constexpr const char* kCopyright = "Copyright Vantrel Audio";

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

// The factories that place the product in one of its own cells, held from
// registration to exit.
struct SSelfFactories
{
  Korva::Runtime::IObjectFactory* effect = nullptr;
  Korva::Runtime::IObjectFactory* instrument = nullptr;
  bool effectsRegistered = false;
  bool registered = false;
};

SSelfFactories& SelfFactories()
{
  static SSelfFactories factories;
  return factories;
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
// model files; made before the exit handler below, so it outlives it.
Korva::AppEngine::CSkinModelLoader& SkinModelLoader()
{
  static Korva::AppEngine::CSkinModelLoader loader;
  return loader;
}

void UnregisterSelfFactories()
{
  if (Korva::AppEngine::GetSkinModelLoader() == &SkinModelLoader())
    Korva::AppEngine::SetSkinModelLoader(nullptr);
  SSelfFactories& factories = SelfFactories();
  UnregisterSelfFactory(factories.effect, kEffectClassId);
  UnregisterSelfFactory(factories.instrument, kInstrumentClassId);
}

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
  static std::once_flag once;
  std::call_once(once, [] {
    SSelfFactories& factories = SelfFactories();
    // Installed before any plug-in exists, so the first one finds its model
    // files; an application that installed its own keeps it.
    if (Korva::AppEngine::GetSkinModelLoader() == nullptr)
      Korva::AppEngine::SetSkinModelLoader(&SkinModelLoader());
    factories.effectsRegistered = Korva::Audio::PluginHost::RegisterBuiltInEffects(kTitle, 8);
    factories.effect = RegisterSelfFactory<CTrellionWithSideChain>(kEffectClassId);
    factories.instrument = RegisterSelfFactory<CTrellionSynth>(kInstrumentClassId);
    factories.registered = factories.effect != nullptr && factories.instrument != nullptr;
    std::atexit(&UnregisterSelfFactories);
  });
  return SelfFactories().registered;
}

} // namespace PluginsFilters::TrellionDefinition
