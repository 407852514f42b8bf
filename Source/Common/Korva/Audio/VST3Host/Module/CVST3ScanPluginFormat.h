#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

namespace Korva::Audio::VST3Host {

// The VST3 format as the scanner sees it: bundles ending in ".vst3" in the
// VST3 folders (VST3Folders.h), each walked with CVST3PluginFactoryIterator.
// A bundle is a folder holding its module (or a single module file of that
// name): the scanner takes the folder as one plug-in file and never walks
// into it. Lists and records name the bundle; its signature is its module's.
// It holds no state, so the scanner's threads may share the one registered
// instance.
class CVST3ScanPluginFormat : public PluginHost::IScanPluginFormat
{
public:
  // The VST3 folders joined by ';', made on each call: the text is valid
  // until the next call on the same thread.
  const char* GetDefaultFolders() const override;
  const char* GetExtension() const override;
  // A bundle that holds a module for this system, or a module file.
  bool IsPluginFile(const char* path) const override;
  PluginHost::IAudioPluginFactoryIterator* CreateIterator(const char* path) const override;
  // The signature of the bundle's module: a rebuilt module changes its own
  // time stamps, not its folders'. Empty when the bundle holds none.
  Core::CCharString GetFileSignature(const char* path) const override;
  // The bundles the cache's list holds become loadable from their records
  // (AddScannedVST3Paths).
  void OnScanEnded(const char* outputFolder) const override;

  // The process's instance, registered with the scanner (and, as the
  // opener of its files, with the generic file loader) as the VST3 format.
  static const CVST3ScanPluginFormat& Get();
};

} // namespace Korva::Audio::VST3Host
