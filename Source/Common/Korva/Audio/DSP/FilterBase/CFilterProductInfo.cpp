/*
 * A product record turns absent texts into empty ones and reports changes through its own event.
 * The text setters share SetText, which compares before it stores, and both copying and assignment
 * end in CopyFrom, which runs through the same setters.
 */
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"

#include <cstring>

namespace Korva::Audio::DSP {

namespace {

const char* TextOrEmpty(const char* text)
{
  return text != nullptr ? text : "";
}

} // namespace

CFilterProductInfo::CFilterProductInfo(const char* maker, const char* name, const char* version,
                                       const char* copyright, const char* description, int productCode,
                                       const char* shortName)
    : DataModel::CObjectInfo(name, description), m_maker(TextOrEmpty(maker)), m_shortName(TextOrEmpty(shortName)),
      m_version(TextOrEmpty(version)), m_copyright(TextOrEmpty(copyright)), m_productCode(productCode)
{
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& source) : CFilterProductInfo()
{
  CopyFrom(source);
}

// C++ does not treat the constructor from the interface as a copy constructor, so this one is
// needed to take the same path.
CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& source) : CFilterProductInfo()
{
  CopyFrom(source);
}

// Assigning a record to itself fires no event, whereas a direct CopyFrom would.
CFilterProductInfo& CFilterProductInfo::operator=(const IConstFilterProductInfo& source)
{
  if (this != &source)
    CopyFrom(source);
  return *this;
}

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& source)
{
  return *this = static_cast<const IConstFilterProductInfo&>(source);
}

const char* CFilterProductInfo::GetShortName() const
{
  return m_shortName.IsEmpty() ? GetName() : m_shortName.GetString();
}

// Null and empty count as equal, so passing null for an empty field notifies nobody.
void CFilterProductInfo::SetText(Core::CCharString& field, const char* text)
{
  text = TextOrEmpty(text);
  if (std::strcmp(field.GetString(), text) == 0)
    return;
  field.SetString(text);
  m_changeEvent.Notify();
}

void CFilterProductInfo::SetMaker(const char* maker)
{
  SetText(m_maker, maker);
}

void CFilterProductInfo::SetShortName(const char* shortName)
{
  SetText(m_shortName, shortName);
}

void CFilterProductInfo::SetVersion(const char* version)
{
  SetText(m_version, version);
}

void CFilterProductInfo::SetCopyright(const char* copyright)
{
  SetText(m_copyright, copyright);
}

void CFilterProductInfo::SetProductCode(int productCode)
{
  if (productCode == m_productCode)
    return;
  m_productCode = productCode;
  m_changeEvent.Notify();
}

// If only the maker and version differ, listeners hear three events: one for each and the final
// one. At the earlier ones the record is a mix of old and new values; at the last it is complete.
void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo& source)
{
  // Name, description and metadata without notification.
  const CMetadata* replaced = AssignFields(source);
  // AssignFields hands back the metadata it replaced, and this method has to free it; deleting
  // null does nothing.
  delete replaced;
  // Copied before the texts below, so that a source answering its name as
  // short name gives this record that name.
  const Core::CCharString shortName(source.GetShortName());
  SetCopyright(source.GetCopyright());
  SetMaker(source.GetMaker());
  SetText(m_shortName, shortName.GetString());
  SetVersion(source.GetVersion());
  SetProductCode(source.GetProductCode());
  m_changeEvent.Notify();
}

} // namespace Korva::Audio::DSP
