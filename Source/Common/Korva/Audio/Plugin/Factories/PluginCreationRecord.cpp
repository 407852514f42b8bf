/*
 * Both functions start from the header's member initialisers, so a default changed there reaches
 * them unedited.
 */
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"

namespace Korva::Audio::Plugin {

void ResetPluginCreationRecord(PluginCreationRecord& record)
{
  record = PluginCreationRecord();
}

PluginOptions GetProductPluginOptions()
{
  // Fields not set below keep their defaults, such as an undoDepth of 128.
  PluginOptions options;
  options.cpuMetering = true;
  options.flagC = true;
  options.flagF = true;
  options.mainThreadValueRelease = true;
  options.mainThreadPresetRequests = true;
  options.selectableIOConfiguration = true;
  return options;
}

} // namespace Korva::Audio::Plugin
