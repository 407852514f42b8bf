#pragma once

namespace Korva::Audio::Plugin {
// What a caller asks of the plug-in when it prepares it for processing.
struct ProcessingSettings
{
  // The plug-in first returns to its defaults (the "Init" preset).
  bool resetToDefaults = true;
  // The largest block the caller will pass; -1 when not given.
  int maxBlockSize = -1;
  // Per-block parameter change entries to prepare.
  int changeSlots = 2;
  // Index in the core's process information; -1 its default configuration.
  int ioConfigurationIndex = -1;
  // Channels the caller provides; -1 all of the configuration.
  int inputChannels = -1;
  int outputChannels = -1;
  bool final = false;
};
} // namespace Korva::Audio::Plugin
