#pragma once

#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"
#include "Korva/System/IFindFileCheck.h"

#include <string>

namespace Korva::Audio::VST3Host {
// Recognises a moved VST3 bundle during a folder search: a candidate whose
// name starts like the lost one's (more leading characters in common than
// about half the lost base name), with the same extension, and whose
// factory lists the lost class id. The last test loads the candidate, so
// this check runs only in the search's child process
// (VST3MovedBundleSearch.h), never in the host's.
class CVST3PluginFileChecker : public System::IFindFileCheck
{
public:
  CVST3PluginFileChecker(const char* lostPath, const Steinberg::TUID classId);
  bool Check(const char* folder, const char* entryName) override;
  // The name tests alone, without loading anything.
  bool NameMatches(const char* entryName) const;
  int GetThreshold() const { return m_threshold; }

private:
  Steinberg::TUID m_classId{};
  std::string m_fileName;
  std::string m_extension;
  int m_threshold;
};
} // namespace Korva::Audio::VST3Host
