/*
 * Reads the unit text afresh on each Get, so a changed metadata string shows at the next call. The
 * info is held by reference and must outlive the reader, whose destructor still needs its
 * metadata.
 */
#include "Korva/DataModel/Objects/Params/CDynamicUnit.h"

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/MetadataItems.h"

namespace Korva::DataModel::Objects {
CDynamicUnit::CDynamicUnit(const IConstParamInfo& info)
    : m_info(info), m_entry(CreateMetadataItem(info.GetMetadata(), "unit", Ids::kIConstCaptureString))
{}

CDynamicUnit::~CDynamicUnit()
{
  ReleaseMetadataItem<IConstCaptureString>(m_info.GetMetadata(), m_entry, Ids::kIConstCaptureString);
}

const char* CDynamicUnit::Get() const
{
  if (m_entry != nullptr)
  {
    const char* text = static_cast<const IConstCaptureString*>(m_entry)->GetValue();
    // An empty text counts as a unit; only null falls through to the info's own.
    if (text != nullptr)
      return text;
  }
  return m_info.GetUnit();
}
} // namespace Korva::DataModel::Objects
