/*
 * Accepts a candidate bundle if it has the lost class id, which is copied so the caller's array
 * need not outlive the checker.
 */
#include "Korva/Audio/VST3Host/Module/CVST3PluginFileChecker.h"

#include "Korva/Audio/VST3Host/Module/VST3BundleClasses.h"

#include <cstring>

namespace Korva::Audio::VST3Host {
CVST3PluginFileChecker::CVST3PluginFileChecker(const char* lostPath, const Steinberg::TUID classId)
    : CMovedPluginFileChecker(lostPath)
{
  std::memcpy(m_classId, classId, sizeof m_classId);
}

bool CVST3PluginFileChecker::CandidateMatches(const char* path)
{
  return VST3BundleHasClass(path, m_classId);
}
} // namespace Korva::Audio::VST3Host
