// The product's standalone program: the Trellion editor in a window,
// playing through the chosen audio and MIDI devices (or none), and the
// scanner's child through "--RunLib".
#include "KorvaExt/StandAlonePlugin/ApplicationMain.h"
#include "KorvaExt/StandAlonePlugin/SPluginDefinition.h"
#include "Products/Trellion/TrellionDefinition.h"

KORVA_DEFINE_TRELLION_PLUGIN(PluginsFilters::EDeliverable::kStandalone)

int main(int argc, char** argv)
{
  KorvaExt::StandAlonePlugin::SPluginDefinition definition;
  definition.createCore = Korva::Audio::Plugin::CreatePluginCore;
  definition.createEditor = Korva::Audio::Plugin::CreatePluginGUI;
  definition.getProductInfo = Korva::Audio::Plugin::GetPluginProductInfo;
  definition.getPackageInfo = Korva::Audio::Plugin::GetPluginPackageInfo;
  definition.getOutputRefreshRate = Korva::Audio::Plugin::GetPluginOutputRefreshRate;
  definition.getOptions = Korva::Audio::Plugin::GetPluginOptions;
  definition.hook = Korva::Audio::Plugin::PluginModelFactoryHook;
  KorvaExt::StandAlonePlugin::SetApplicationPluginDefinition(definition);
  return KorvaExt::StandAlonePlugin::ApplicationMain(argc, argv);
}
