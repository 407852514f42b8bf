#include "Korva/DataModel/Objects/CProductInfo.h"

#include "Korva/CoreUtilities/TextFunctions.h"

namespace Korva::DataModel::Objects {
CProductInfo::CProductInfo(const char* maker, const char* name, const char* version, const char* copyright,
                           const char* description)
    : CObjectInfo(name, description), m_maker(maker != nullptr ? maker : ""),
      m_version(CoreUtilities::DuplicateString(version)), m_copyright(CoreUtilities::DuplicateString(copyright))
{}

CProductInfo::CProductInfo(const CProductInfo& source)
    : IConstObjectInfo(source), IObjectInfo(source), IConstProductInfo(source), CObjectInfo(source),
      m_maker(source.m_maker), m_version(CoreUtilities::DuplicateString(source.m_version)),
      m_copyright(CoreUtilities::DuplicateString(source.m_copyright)), m_shortName(source.m_shortName)
{}

CProductInfo::~CProductInfo()
{
  delete[] m_version;
  delete[] m_copyright;
}

void CProductInfo::SetShortName(const char* shortName)
{
  // Null or "" clears the short name, and GetShortName falls back to the name.
  m_shortName.SetString(shortName != nullptr ? shortName : "");
  NotifyChange();
}
} // namespace Korva::DataModel::Objects
