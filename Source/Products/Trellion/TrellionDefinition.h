#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Products/Trellion/TrellionEditor.h"

namespace Korva::Audio::DSP {
class IFilter;
class IConstFilterProductInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {
class IPackageInfo;
} // namespace Korva::Audio::Plugin

namespace PluginsFilters {

// What a deliverable of the product is; each deliverable links one and
// defines the plug-in through it (KORVA_DEFINE_TRELLION_PLUGIN).
enum class EDeliverable
{
  kStandalone,
  // The AU, AAX, VST3 and VST2 effects.
  kEffect,
  // The AAX, VST3 and VST2 instruments.
  kInstrument,
  kAUMIDIEffect,
  // The AU instrument: the instrument's layouts and two more multi-output
  // ones.
  kAUInstrument,
};

namespace TrellionDefinition {

inline constexpr const char* kEffectClassId = "{D5CA14E8-3236-4534-B2AA-984753A60D35}";
inline constexpr const char* kInstrumentClassId = "{197F3025-38F4-4A3F-B8D3-3B5760DEF5F3}";

// A new core of the deliverable's class; the caller owns it.
Korva::Audio::DSP::IFilter* CreateCore(EDeliverable deliverable);
// Built once per process, destroyed at exit.
const Korva::Audio::DSP::IConstFilterProductInfo& GetProductInfo(EDeliverable deliverable);
const Korva::Audio::Plugin::IPackageInfo& GetPackageInfo();
double GetOutputRefreshRate();
// The product's options: the framework's record with the product's
// switches, field 13 (the selectable I/O configuration, stored as
// "selectedIOConfig") on for every plug-in deliverable but the MIDI effect,
// and the callbacks object.
Korva::Audio::Plugin::PluginOptions GetOptions(EDeliverable deliverable);
// The product adds nothing to the skin models.
void ModelFactoryHook(Korva::AppEngine::CSkinModelFactory* factory, const char* path);

// Installs the skin model loader (unless one is installed), registers the
// built-in effect catalogue and the two factories that run the product
// inside one of its own cells ("SelfBuiltin"); once per process, any
// thread. True when both factories are registered. The factories are
// unregistered and deleted, and the loader uninstalled, at exit.
bool RegisterProductFactories();

} // namespace TrellionDefinition
} // namespace PluginsFilters

namespace Korva::Audio::Plugin {
// The plug-in definition that the shells call, defined once per deliverable
// by KORVA_DEFINE_TRELLION_PLUGIN.
DSP::IFilter* CreatePluginCore();
// The product's editor, owned by the caller; made also without a default
// skin file.
ICustomPluginGUI* CreatePluginGUI();
const DSP::IConstFilterProductInfo& GetPluginProductInfo();
const IPackageInfo& GetPluginPackageInfo();
double GetPluginOutputRefreshRate();
void GetPluginOptions(PluginOptions& options);
void PluginModelFactoryHook(AppEngine::CSkinModelFactory* factory, const char* path);
} // namespace Korva::Audio::Plugin

// The plug-in definition of one deliverable, in the one file of that
// deliverable that names it: the functions the shells call, and the product
// factories registered with the module's static initialisation.
#define KORVA_DEFINE_TRELLION_PLUGIN(deliverable)                                                                      \
  namespace Korva::Audio::Plugin {                                                                                     \
  DSP::IFilter* CreatePluginCore()                                                                                     \
  {                                                                                                                    \
    return ::PluginsFilters::TrellionDefinition::CreateCore(deliverable);                                              \
  }                                                                                                                    \
  ICustomPluginGUI* CreatePluginGUI()                                                                                  \
  {                                                                                                                    \
    return ::PluginsFilters::TrellionDefinition::CreateEditor(                                                         \
        ::PluginsFilters::TrellionDefinition::GetPluginEditorWidgetFactory(), deliverable);                            \
  }                                                                                                                    \
  const DSP::IConstFilterProductInfo& GetPluginProductInfo()                                                           \
  {                                                                                                                    \
    return ::PluginsFilters::TrellionDefinition::GetProductInfo(deliverable);                                          \
  }                                                                                                                    \
  const IPackageInfo& GetPluginPackageInfo()                                                                           \
  {                                                                                                                    \
    return ::PluginsFilters::TrellionDefinition::GetPackageInfo();                                                     \
  }                                                                                                                    \
  double GetPluginOutputRefreshRate()                                                                                  \
  {                                                                                                                    \
    return ::PluginsFilters::TrellionDefinition::GetOutputRefreshRate();                                               \
  }                                                                                                                    \
  void GetPluginOptions(PluginOptions& options)                                                                        \
  {                                                                                                                    \
    options = ::PluginsFilters::TrellionDefinition::GetOptions(deliverable);                                           \
  }                                                                                                                    \
  void PluginModelFactoryHook(AppEngine::CSkinModelFactory* factory, const char* path)                                 \
  {                                                                                                                    \
    ::PluginsFilters::TrellionDefinition::ModelFactoryHook(factory, path);                                             \
  }                                                                                                                    \
  }                                                                                                                    \
  [[maybe_unused]] static const bool korva_trellion_factories_registered =                                             \
      ::PluginsFilters::TrellionDefinition::RegisterProductFactories();
