/*
 * Builds, copies and edits a product description that keeps two texts as raw owned arrays and two
 * as string objects. Both assignment operators go through CopyFrom, which replaces the fields in
 * steps and notifies in between, so a listener may see a half-copied description until the last
 * notification.
 */
#include "Korva/DataModel/Objects/Params/CProductInfo.h"

#include "Korva/CoreUtilities/TextFunctions.h"

#include <cstring>
#include <memory>

namespace Korva::DataModel::Objects {
CProductInfo::CProductInfo(const char* maker, const char* name, const char* version, const char* copyright,
                           const char* description)
    : CObjectInfo(name, description), m_maker(maker != nullptr ? maker : ""),
      m_version(CoreUtilities::DuplicateString(version)), m_copyright(CoreUtilities::DuplicateString(copyright))
{}

// Copies the stored short name as it is, so an empty one stays empty and GetShortName goes on
// following the name.
CProductInfo::CProductInfo(const CProductInfo& source)
    : IConstObjectInfo(source), IObjectInfo(source), IConstProductInfo(source), CObjectInfo(source),
      m_maker(source.m_maker), m_version(CoreUtilities::DuplicateString(source.m_version)),
      m_copyright(CoreUtilities::DuplicateString(source.m_copyright)), m_shortName(source.m_shortName)
{}

// Reads the short name through the getter, so a source without one leaves its name stored here as
// a fixed short name.
CProductInfo::CProductInfo(const IConstProductInfo& source)
    : CObjectInfo(static_cast<const IConstObjectInfo&>(source)), m_maker(source.GetMaker()),
      m_version(CoreUtilities::DuplicateString(source.GetVersion())),
      m_copyright(CoreUtilities::DuplicateString(source.GetCopyright())), m_shortName(source.GetShortName())
{}

namespace {

bool SameText(const char* a, const char* b)
{
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// Copies before deleting, since text may point into field itself.
void ReplaceOwnedText(char*& field, const char* text)
{
  char* copy = CoreUtilities::DuplicateString(text);
  delete[] field;
  field = copy;
}

} // namespace

void CProductInfo::CopyFrom(const IConstProductInfo& source)
{
  if (&source == static_cast<const IConstProductInfo*>(this))
    return;
  // Holds the metadata handed back by AssignFields until the function returns, so it is deleted
  // only after the last notification.
  const std::unique_ptr<const CMetadata> previous(AssignFields(source));
  SetDescription(source.GetDescription());
  ReplaceOwnedText(m_copyright, source.GetCopyright());
  NotifyChange();
  SetName(source.GetName());
  if (!SameText(m_shortName.GetString(), source.GetShortName()))
  {
    m_shortName.SetString(source.GetShortName() != nullptr ? source.GetShortName() : "");
    NotifyChange();
  }
  ReplaceOwnedText(m_version, source.GetVersion());
  NotifyChange();
  if (!SameText(m_maker.GetString(), source.GetMaker()))
  {
    m_maker.SetString(source.GetMaker() != nullptr ? source.GetMaker() : "");
    NotifyChange();
  }
  NotifyChange();
}

CProductInfo::~CProductInfo()
{
  delete[] m_version;
  delete[] m_copyright;
}

// An empty or null text makes GetShortName fall back on the name.
void CProductInfo::SetShortName(const char* shortName)
{
  m_shortName.SetString(shortName != nullptr ? shortName : "");
  NotifyChange();
}
} // namespace Korva::DataModel::Objects
