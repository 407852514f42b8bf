/*
 * Copies the three package texts, either from another CPackageInfo or through the getters of any
 * other IPackageInfo.
 */
#include "Korva/Audio/Plugin/Settings/CPackageInfo.h"

namespace Korva::Audio::Plugin {

CPackageInfo::CPackageInfo(const char* vendor, const char* title, const char* extra)
    : m_vendor(vendor), m_title(title), m_extra(extra)
{}

CPackageInfo::CPackageInfo(const CPackageInfo& source)
    : IPackageInfo(), m_vendor(source.m_vendor), m_title(source.m_title), m_extra(source.m_extra)
{}

CPackageInfo& CPackageInfo::operator=(const IPackageInfo& source)
{
  // On self-assignment the getters would hand out the very texts being overwritten.
  if (&source != this)
  {
    m_vendor = source.GetVendor();
    m_title = source.GetTitle();
    m_extra = source.GetExtra();
  }
  return *this;
}

CPackageInfo& CPackageInfo::operator=(const CPackageInfo& source)
{
  // The cast selects the interface overload; without it this operator would call itself without
  // end.
  return *this = static_cast<const IPackageInfo&>(source);
}

} // namespace Korva::Audio::Plugin
