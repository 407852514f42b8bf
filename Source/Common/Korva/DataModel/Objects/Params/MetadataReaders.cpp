/*
 * Reads display attributes that metadata can override. Each constructor asks the metadata for one
 * item and keeps it as an untyped pointer; Get reads that item's value on every call, or falls
 * back on the info when there is no item. The destructor gives the item back, so the interface id
 * and the cast type must agree in all three places.
 */
#include "Korva/DataModel/Objects/Params/MetadataReaders.h"

#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"

#include <cmath>
#include <limits>

namespace Korva::DataModel::Objects {
namespace {
// v + 0.5 (or - 0.5 below 0) truncated, kept inside int so a huge or NaN
// count cannot overflow the conversion.
int RoundHalfAwayFromZero(double value)
{
  // NaN fails both range tests below and would reach the cast, which is undefined for it; -1 is
  // also the answer for a real parameter.
  if (std::isnan(value))
    return -1;
  // 2.5 becomes 3.0 and -2.5 becomes -3.0; the cast then drops any fraction, so 2.4 ends as 2.
  const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}
} // namespace

CDynamicDisplayName::CDynamicDisplayName(const IConstObjectInfo& info)
    : m_info(info), m_entry(CreateMetadataItem(info.GetMetadata(), "display_name", Ids::kIConstCaptureString))
{}

CDynamicDisplayName::~CDynamicDisplayName()
{
  // The metadata is fetched from the info again, so it must still be the one the item came from.
  ReleaseMetadataItem<IConstCaptureString>(m_info.GetMetadata(), m_entry, Ids::kIConstCaptureString);
}

const char* CDynamicDisplayName::Get() const
{
  // An empty text is returned as it is; only a null one leads to the name.
  if (m_entry != nullptr)
    if (const char* text = static_cast<const IConstCaptureString*>(m_entry)->GetValue(); text != nullptr)
      return text;
  return m_info.GetName();
}

CDynamicPositionsCount::CDynamicPositionsCount(const IConstParamInfo& info)
    : m_info(info), m_entry(CreateMetadataItem(info.GetMetadata(), "positions_count", Ids::kIConstCaptureParam))
{}

CDynamicPositionsCount::~CDynamicPositionsCount()
{
  ReleaseMetadataItem<IConstCaptureParam>(m_info.GetMetadata(), m_entry, Ids::kIConstCaptureParam);
}

int CDynamicPositionsCount::Get() const
{
  if (m_entry != nullptr)
    return RoundHalfAwayFromZero(static_cast<const IConstCaptureParam*>(m_entry)->GetValue());
  switch (m_info.GetType())
  {
  case kInteger:
  {
    // A range of 0 to 4 has 5 positions; 0 to 2.5 gives 3.5, cut to 3.
    const double count = m_info.GetMax() - m_info.GetMin() + 1.0;
    // Truncated as the count of a range; a range too wide (or NaN) for int
    // counts as continuous.
    if (!(count > static_cast<double>(std::numeric_limits<int>::min()) &&
          count < static_cast<double>(std::numeric_limits<int>::max())))
      return -1;
    return static_cast<int>(count);
  }
  case kBoolean:
  case kTrigger: return 2;
  default: return -1;
  }
}

CDynamicDefaultValue::CDynamicDefaultValue(const IConstParamInfo& info)
    : m_info(info), m_entry(CreateMetadataItem(info.GetMetadata(), "default_value", Ids::kIConstCaptureParam))
{}

CDynamicDefaultValue::~CDynamicDefaultValue()
{
  ReleaseMetadataItem<IConstCaptureParam>(m_info.GetMetadata(), m_entry, Ids::kIConstCaptureParam);
}

double CDynamicDefaultValue::Get() const
{
  return m_entry != nullptr ? static_cast<const IConstCaptureParam*>(m_entry)->GetValue() : m_info.GetDefault();
}

double CDynamicDefaultValue::GetDefaultPosition() const
{
  const IParamPositionMapper* mapper = m_info.GetPositionMapper();
  // Goes through Get, so a default taken from the metadata is mapped as well.
  return mapper != nullptr ? mapper->ValueToPosition(Get()) : Get();
}
} // namespace Korva::DataModel::Objects
