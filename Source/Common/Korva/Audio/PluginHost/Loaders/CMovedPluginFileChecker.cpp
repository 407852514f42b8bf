/*
 * Decides by name whether a folder entry could be the lost plug-in file, and only then builds its
 * full path for the format's own, costlier test. The constructor derives the name, extension and
 * threshold that later checks compare against.
 */
#include "Korva/Audio/PluginHost/Loaders/CMovedPluginFileChecker.h"

#include "Korva/System/Files/PathUtilities.h"

#include <memory>

namespace Korva::Audio::PluginHost {

namespace {

std::string ExtensionOf(const std::string& name)
{
  const size_t dot = name.rfind('.');
  return dot != std::string::npos ? name.substr(dot) : std::string();
}

} // namespace

CMovedPluginFileChecker::CMovedPluginFileChecker(const char* lostPath)
{
  std::unique_ptr<char[]> name(System::GetFileName(Core::CCharString(lostPath)));
  m_fileName = name != nullptr ? name.get() : "";
  m_extension = ExtensionOf(m_fileName);
  m_threshold = static_cast<int>(m_fileName.size() - m_extension.size()) / 2;
  // At least three leading characters must agree, however short the name. "Reverb.so" has a base
  // of 6, so the threshold is 3 and four must agree; for "ab.so" the dot has to match too.
  if (m_threshold < 3)
    m_threshold = 2;
}

bool CMovedPluginFileChecker::NameMatches(const char* entryName) const
{
  if (entryName == nullptr)
    return false;
  int common = 0;
  while (common < static_cast<int>(m_fileName.size()) && entryName[common] != '\0' &&
         entryName[common] == m_fileName[static_cast<size_t>(common)])
    ++common;
  return common > m_threshold && ExtensionOf(entryName) == m_extension;
}

bool CMovedPluginFileChecker::Check(const char* folder, const char* entryName)
{
  if (!NameMatches(entryName))
    return false;
  Core::CCharString candidate(folder);
  System::AppendPathElement(candidate, entryName);
  return CandidateMatches(candidate.GetString());
}

} // namespace Korva::Audio::PluginHost
