#pragma once

#include "Korva/Audio/PluginHost/Loaders/CMovedPluginFileChecker.h"
#include "Korva/Audio/VST3Host/Interfaces/VST3Interfaces.h"

namespace Korva::Audio::VST3Host {
// Recognises a moved VST3 bundle during a folder search: the shared name
// tests, then the candidate's factory must list the lost class id. Loading
// the candidate runs plug-in code, so this check runs only in the search's
// child process (VST3MovedBundleSearch.h), never in the host's.
class CVST3PluginFileChecker : public PluginHost::CMovedPluginFileChecker
{
public:
  CVST3PluginFileChecker(const char* lostPath, const Steinberg::TUID classId);

protected:
  bool CandidateMatches(const char* path) override;

private:
  // The SDK compares class ids as 64-bit words.
  alignas(8) Steinberg::TUID m_classId{};
};
} // namespace Korva::Audio::VST3Host
