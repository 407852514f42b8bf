#pragma once

#include "Korva/Audio/PluginHost/Loaders/CMovedPluginFileChecker.h"

#include <cstdint>

namespace Korva::Audio::VSTHost {

// Recognises a moved VST2 module during a folder search: the shared name
// tests, then the candidate's plug-in must have the lost unique id. Opening
// the candidate runs plug-in code, so this check runs only in the search's
// child process (VSTMovedBundleSearch.h), never in the host's.
class CVSTPluginFileChecker : public PluginHost::CMovedPluginFileChecker
{
public:
  CVSTPluginFileChecker(const char* lostPath, int32_t uniqueID);

protected:
  bool CandidateMatches(const char* path) override;

private:
  int32_t m_uniqueID;
};

} // namespace Korva::Audio::VSTHost
