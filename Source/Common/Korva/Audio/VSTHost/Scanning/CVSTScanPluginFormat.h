#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

namespace Korva::Audio::VSTHost {

// The VST2 format as the scanner sees it: modules ending in ".so" in the VST2
// folders of this system, each walked with CVSTPluginIterator. It holds no
// state, so the scanner's threads may share the one registered instance.
class CVSTScanPluginFormat : public PluginHost::IScanPluginFormat
{
public:
  const char* GetDefaultFolders() const override;
  const char* GetExtension() const override;
  // A regular file (links followed): a folder named like a module is walked
  // into by nobody and opened by nobody.
  bool IsPluginFile(const char* path) const override;
  PluginHost::IAudioPluginFactoryIterator* CreateIterator(const char* path) const override;
  // The modules the cache's list holds become loadable from their records
  // (AddScannedVSTPaths).
  void OnScanEnded(const char* outputFolder) const override;

  // The process's instance, registered with the scanner (and, as the
  // opener of its files, with the generic file loader) as the VST2 format.
  static const CVSTScanPluginFormat& Get();
};

} // namespace Korva::Audio::VSTHost
