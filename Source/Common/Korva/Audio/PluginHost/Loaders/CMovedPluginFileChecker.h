#pragma once

#include "Korva/System/Files/IFindFileCheck.h"

#include <string>

namespace Korva::Audio::PluginHost {

// Recognises a moved plug-in file during a folder search: a candidate whose
// name starts like the lost one's (more leading characters in common than
// about half the lost base name), with the same extension, and that the
// format's own test (CandidateMatches) accepts. That test opens the
// candidate, so a check of this kind runs only in the search's child process
// (MovedBundleSearch.h), never in the host's.
class CMovedPluginFileChecker : public System::IFindFileCheck
{
public:
  explicit CMovedPluginFileChecker(const char* lostPath);

  bool Check(const char* folder, const char* entryName) override;
  // The name tests alone, without opening anything.
  bool NameMatches(const char* entryName) const;
  int GetThreshold() const { return m_threshold; }

protected:
  // Whether the file or bundle at path holds the lost plug-in.
  virtual bool CandidateMatches(const char* path) = 0;

private:
  std::string m_fileName;
  std::string m_extension;
  int m_threshold;
};

} // namespace Korva::Audio::PluginHost
