#pragma once

#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::StandAlonePlugin {
// What the program is made of: the product's definition functions, handed
// in by the deliverable that links the product (the framework below it
// cannot name them). createEditor may be null: the product has no editor.
struct SPluginDefinition
{
  Korva::Audio::DSP::IFilter* (*createCore)() = nullptr;
  Korva::Audio::Plugin::ICustomPluginGUI* (*createEditor)() = nullptr;
  const Korva::Audio::DSP::IConstFilterProductInfo& (*getProductInfo)() = nullptr;
  const Korva::Audio::Plugin::IPackageInfo& (*getPackageInfo)() = nullptr;
  double (*getOutputRefreshRate)() = nullptr;
  void (*getOptions)(Korva::Audio::Plugin::PluginOptions& options) = nullptr;
  Korva::Audio::Plugin::PluginCreationRecord::Hook hook = nullptr;
};

// The definition CreateApplicationHandler builds the program from; set by
// the deliverable's main before ApplicationMain. Main thread.
void SetApplicationPluginDefinition(const SPluginDefinition& definition);
const SPluginDefinition& GetApplicationPluginDefinition();
} // namespace KorvaExt::StandAlonePlugin
