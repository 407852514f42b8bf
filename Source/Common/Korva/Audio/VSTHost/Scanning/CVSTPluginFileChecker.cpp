/*
 * Narrows the base class's search for a lost module to candidates in which VSTBundleHasUniqueID
 * finds the id given at construction.
 */
#include "Korva/Audio/VSTHost/Scanning/CVSTPluginFileChecker.h"

#include "Korva/Audio/VSTHost/VSTPluginLoading.h"

namespace Korva::Audio::VSTHost {

CVSTPluginFileChecker::CVSTPluginFileChecker(const char* lostPath, int32_t uniqueID)
    : CMovedPluginFileChecker(lostPath), m_uniqueID(uniqueID)
{}

bool CVSTPluginFileChecker::CandidateMatches(const char* path)
{
  return VSTBundleHasUniqueID(path, m_uniqueID);
}

} // namespace Korva::Audio::VSTHost
