#pragma once

#include "Korva/Audio/PluginHost/Scanning/ScanPluginFormat.h"

namespace Korva::Audio::AUHost {

// The Audio Unit format as the scanner sees it. Units are no files of their
// own: the scanner asks for the system's list (CreateIterator with no path:
// the components of the bundles in the component folders, read again
// first), then inspects each unit by its component text id (CreateIterator
// with the id): the unit is opened and closed, in the scanner's process, so
// a unit that crashes or hangs ends a scanner child, not the program, and
// one that refuses to open is reported. A unit's signature is that of its
// bundle's executable, so a changed unit is inspected again.
//
// It holds no state; the scanner's threads share the one instance.
class CAUScanPluginFormat : public PluginHost::IScanPluginFormat
{
public:
  const char* GetDefaultFolders() const override;
  const char* GetExtension() const override { return ""; }
  bool IsPluginFile(const char*) const override { return false; }
  PluginHost::IAudioPluginFactoryIterator* CreateIterator(const char* componentId) const override;
  Core::CCharString GetFileSignature(const char* componentId) const override;

  static const CAUScanPluginFormat& Get();
};

} // namespace Korva::Audio::AUHost
