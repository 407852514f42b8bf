#pragma once

#include "Korva/System/IFindFileCheck.h"

#include <cstdint>
#include <string>

namespace Korva::Audio::VSTHost {

// Recognises a moved VST2 module during a folder search: a candidate whose
// name starts like the lost one's (more leading characters in common than
// about half the lost base name), with the same extension, and whose plug-in
// has the lost unique id. The last test opens the candidate, so this check
// runs only in the search's child process (VSTMovedBundleSearch.h), never in
// the host's.
class CVSTPluginFileChecker : public System::IFindFileCheck
{
public:
  CVSTPluginFileChecker(const char* lostPath, int32_t uniqueID);

  bool Check(const char* folder, const char* entryName) override;
  // The name tests alone, without opening anything.
  bool NameMatches(const char* entryName) const;
  int GetThreshold() const { return m_threshold; }

private:
  int32_t m_uniqueID;
  std::string m_fileName;
  std::string m_extension;
  int m_threshold;
};

} // namespace Korva::Audio::VSTHost
