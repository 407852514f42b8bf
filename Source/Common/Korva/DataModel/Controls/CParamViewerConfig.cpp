#include "Korva/DataModel/Controls/CParamViewerConfig.h"

#include "Korva/DataModel/MetadataItems.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/IFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korva::DataModel::Controls {
namespace {
bool IsTwoStateType(Objects::EParamType type)
{
  return type == Objects::kBoolean || type == Objects::kTrigger;
}

// A count from a double: whole, and within int (NaN counts as none, −1), so
// that huge ranges and metadata values cannot overflow the conversion.
int SaturatedCount(double count)
{
  if (std::isnan(count))
    return -1;
  constexpr double kLargest = std::numeric_limits<int>::max();
  constexpr double kSmallest = std::numeric_limits<int>::min();
  return static_cast<int>(std::clamp(count, kSmallest, kLargest));
}

int RoundedCount(double value)
{
  return SaturatedCount(std::round(value));
}

// The integers of an integer parameter's range.
int IntegerCount(const Objects::IConstParamInfo& info)
{
  return SaturatedCount(std::trunc(info.GetMax() - info.GetMin() + 1.0));
}

// A requested count against a limit: the request when there is no limit,
// the limit when the request is open, else the smaller.
int Limited(int request, int limit)
{
  if (limit < 0)
    return request;
  if (request < 0)
    return limit;
  return std::min(request, limit);
}
} // namespace

CParamViewerConfig::CParamViewerConfig(const Objects::IConstParamInfo* info)
{
  Objects::GetResponseFunctions(Objects::kResponseLinear, m_positionToValue, m_valueToPosition);
  SetInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
  if (m_scheduler != nullptr)
    m_scheduler->Close();
  if (m_info != nullptr)
    m_info->GetChangeEvent().RemoveListener(&m_infoCommand);
  ReleaseMetadataCount();
}

void CParamViewerConfig::SetInfo(const Objects::IConstParamInfo* info)
{
  if (m_info != nullptr)
    m_info->GetChangeEvent().RemoveListener(&m_infoCommand);
  m_info = info;
  if (m_info != nullptr)
    m_info->GetChangeEvent().AddListener(m_infoCommand);
  OnInfoChanged();
}

void CParamViewerConfig::SetRefreshScheduler(System::IThreadInvoker* scheduler)
{
  // The entry's notification reads the scheduler on its own thread: leave
  // the entry while the scheduler changes, then follow it again.
  const bool following = m_metadataCount != nullptr;
  ReleaseMetadataCount();
  m_scheduler = scheduler != nullptr ? std::make_unique<CGatedInvoker>(scheduler) : nullptr;
  m_refreshPending.store(false, std::memory_order_release);
  FollowMetadata();
  // A change while no entry was followed went unseen: read the count again.
  if (following)
    m_dirty.store(true, std::memory_order_release);
}

void CParamViewerConfig::SetReverse(bool reverse)
{
  if (reverse == m_reverse)
    return;
  m_reverse = reverse;
  m_reverseChanged.Notify();
  m_configChanged.Notify();
}

void CParamViewerConfig::SetResponseCurve(int kind)
{
  Objects::GetResponseFunctions(kind, m_positionToValue, m_valueToPosition);
  m_configChanged.Notify();
}

void CParamViewerConfig::SetResponseFunctions(const Math::IFunction& positionToValue,
                                              const Math::IFunction& valueToPosition)
{
  m_positionToValue = &positionToValue;
  m_valueToPosition = &valueToPosition;
  m_configChanged.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
  // NaN fails the comparison and would poison every position.
  if (!(zoom >= 1.0))
    zoom = 1.0;
  if (zoom == m_zoom)
    return;
  m_zoom = zoom;
  m_zoomShift = (m_zoom - 1.0) * m_offset;
  m_zoomChanged.Notify();
  m_configChanged.Notify();
}

void CParamViewerConfig::SetOffset(double offset)
{
  if (offset == m_offset)
    return;
  m_offset = offset;
  m_zoomShift = (m_zoom - 1.0) * m_offset;
  m_offsetChanged.Notify();
  m_configChanged.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
  const int before = m_positionsCount;
  ConstrainPositionsCount(count);
  if (m_positionsCount != before)
    m_configChanged.Notify();
}

int CParamViewerConfig::GetPositionsCount()
{
  RefreshIfDirty();
  return m_positionsCount;
}

void CParamViewerConfig::ConstrainPositionsCount(int count)
{
  int allowed = count;
  if (m_info != nullptr)
  {
    if (m_metadataCount != nullptr)
      allowed = Limited(count, RoundedCount(m_metadataCount->GetValue()));
    else if (IsTwoStateType(m_info->GetType()))
      allowed = count >= 0 && count <= 2 ? count : 2;
    else if (m_info->GetType() == Objects::kInteger)
      allowed = Limited(count, IntegerCount(*m_info));
  }
  if (allowed == m_positionsCount)
    return;
  m_positionsCount = allowed == 0 ? 1 : (allowed < 0 ? -1 : allowed);
}

int CParamViewerConfig::GetInfoPositionsCount() const
{
  if (m_info == nullptr)
    return -1;
  if (m_metadataCount != nullptr)
    return RoundedCount(m_metadataCount->GetValue());
  if (IsTwoStateType(m_info->GetType()))
    return 2;
  if (m_info->GetType() == Objects::kInteger)
    return IntegerCount(*m_info);
  return -1;
}

void CParamViewerConfig::RefreshPositionsCount()
{
  int count = GetInfoPositionsCount();
  if (count == -1)
    count = m_defaultPositionsCount;
  SetPositionsCount(count);
}

// Every position mapping passes here: a plain load first keeps the common
// clean case free of the read-modify-write an exchange costs.
void CParamViewerConfig::RefreshIfDirty()
{
  if (!m_fixedPositionsCount && m_dirty.load(std::memory_order_relaxed) &&
      m_dirty.exchange(false, std::memory_order_acq_rel))
    RefreshPositionsCount();
}

// Any thread: only the first change since the last refresh posts.
void CParamViewerConfig::OnMetadataCountChanged()
{
  m_dirty.store(true, std::memory_order_release);
  if (m_scheduler == nullptr || m_refreshPending.exchange(true, std::memory_order_acq_rel))
    return;
  (void)m_scheduler->PostRequest(m_refreshCommand, m_refreshPending);
}

// Cleared before the count is read, so that a change arriving during the
// refresh posts again instead of being lost.
void CParamViewerConfig::OnScheduledRefresh()
{
  m_refreshPending.store(false, std::memory_order_release);
  RefreshIfDirty();
}

double CParamViewerConfig::PositionsZoomFactor() const
{
  if (!m_positionsZoomEnabled || !(m_zoom >= 1.0))
    return 1.0;
  double zoom = 0.0;
  if (m_positionsZoomBaseFactor > 1.0)
  {
    // The whole power of the base: a small margin keeps exact powers (1000 of
    // base 10) from falling one step short through rounding of the logarithms.
    const double exponent = std::floor(std::log(m_zoom) / std::log(m_positionsZoomBaseFactor) + 1e-9);
    zoom = std::pow(m_positionsZoomBaseFactor, exponent);
  }
  else
    zoom = std::floor(m_zoom);
  if (m_maxPositionsZoom != -1.0)
    zoom = std::min(zoom, m_maxPositionsZoom);
  return std::max(1.0, zoom);
}

int CParamViewerConfig::GetZoomedPositionsCount()
{
  RefreshIfDirty();
  if (m_positionsCount <= 0)
    return m_positionsCount;
  const double factor = std::trunc(PositionsZoomFactor());
  return SaturatedCount((m_positionsCount - 1) * factor + 1.0);
}

double CParamViewerConfig::GetVisiblePositionsCount()
{
  RefreshIfDirty();
  if (m_positionsCount <= 0)
    return m_positionsCount;
  return (m_positionsCount - 1) * PositionsZoomFactor() / m_zoom + 1.0;
}

double CParamViewerConfig::NormalizedValue(double value) const
{
  if (m_logScale)
  {
    // A value on the other side of zero from min (zero included) has no
    // logarithm: it sits at the range's lower end instead of becoming NaN.
    const double ratio = m_min != 0.0 ? value / m_min : 0.0;
    return ratio > 0.0 ? std::log(ratio) * m_inverseLogRatio : 0.0;
  }
  if (m_info != nullptr && m_useParameterCurve)
    return m_info->GetPositionMapper()->ValueToPosition(value);
  return (value - m_min) * m_inverseRange;
}

double CParamViewerConfig::ValueOfNormalized(double normalized) const
{
  if (m_logScale)
    return std::pow(m_maxToMinRatio, normalized) * m_min;
  if (m_useParameterCurve)
    return m_info->GetPositionMapper()->PositionToValue(normalized);
  return m_min + normalized * (m_max - m_min);
}

double CParamViewerConfig::ValueToPosition(bool clip, double value)
{
  RefreshIfDirty();
  return PositionOfValue(clip, value, m_positionsCount != -1 ? GetZoomedPositionsCount() : -1);
}

void CParamViewerConfig::ValuesToPositions(bool clip, double* values, int count)
{
  RefreshIfDirty();
  const int zoomedCount = m_positionsCount != -1 ? GetZoomedPositionsCount() : -1;
  for (int index = 0; index < count; ++index)
    values[index] = PositionOfValue(clip, values[index], zoomedCount);
}

// zoomedCount: the zoomed positions count, or -1 for continuous positions.
double CParamViewerConfig::PositionOfValue(bool clip, double value, int zoomedCount) const
{
  double position = m_valueToPosition->Evaluate(NormalizedValue(value));
  if (m_reverse)
    position = 1.0 - position;
  if (zoomedCount != -1)
  {
    position = std::trunc(position * (zoomedCount - 1) + 0.5);
    if (zoomedCount >= 2)
      position /= zoomedCount - 1;
  }
  position = position * m_zoom - m_zoomShift;
  if (clip)
    position = std::clamp(position, 0.0, 1.0);
  return position;
}

double CParamViewerConfig::PositionToValue(double position)
{
  RefreshIfDirty();
  if (m_info == nullptr)
    return 0.0;
  double q = (position + m_zoomShift) / m_zoom;
  const int count = GetZoomedPositionsCount();
  if (count >= 2)
    q = std::trunc(q * (count - 1) + 0.5) / (count - 1);
  else if (count == 1)
    q = 0.0;
  if (m_reverse)
    q = 1.0 - q;
  const double value = ValueOfNormalized(m_positionToValue->Evaluate(q));
  const Objects::EParamType type = m_info->GetType();
  if (IsTwoStateType(type))
    return value - m_info->GetMin() > (m_info->GetMax() - m_info->GetMin()) * 0.5 ? m_info->GetMax()
                                                                                   : m_info->GetMin();
  if (type == Objects::kReal)
    return value;
  return std::round(value);
}

double CParamViewerConfig::GetDefaultPosition(bool clip)
{
  return m_info != nullptr ? ValueToPosition(clip, m_info->GetDefault()) : 0.0;
}

double CParamViewerConfig::GetRangeStartPosition(bool clip)
{
  if (m_info == nullptr)
    return 0.0;
  return ValueToPosition(clip, m_reverse ? m_info->GetMax() : m_info->GetMin());
}

double CParamViewerConfig::GetRangeEndPosition(bool clip)
{
  if (m_info == nullptr)
    return 0.0;
  return ValueToPosition(clip, m_reverse ? m_info->GetMin() : m_info->GetMax());
}

void CParamViewerConfig::OnInfoChanged()
{
  FollowMetadata();
  if (!m_fixedPositionsCount)
  {
    const int asked = GetInfoPositionsCount();
    int count = asked != -1 ? asked : m_positionsCount;
    if (count == -1)
      count = m_defaultPositionsCount;
    ConstrainPositionsCount(count);
  }
  else
    ConstrainPositionsCount(m_positionsCount);
  CacheRange();
  m_configChanged.Notify();
}

void CParamViewerConfig::FollowMetadata()
{
  const Runtime::IClonableNamedObjectsFactory* metadata = m_info != nullptr ? m_info->GetMetadata() : nullptr;
  if (metadata == m_metadataSeen)
    return;
  ReleaseMetadataCount();
  m_metadataSeen = metadata;
  m_metadataCount =
      static_cast<IConstCaptureParam*>(CreateMetadataItem(metadata, "positions_count", Ids::kIConstCaptureParam));
  if (m_metadataCount != nullptr)
    m_metadataCount->GetValueChangedEvent().AddListener(m_dirtyCommand);
}

void CParamViewerConfig::ReleaseMetadataCount()
{
  if (m_metadataCount != nullptr)
  {
    m_metadataCount->GetValueChangedEvent().RemoveListener(&m_dirtyCommand);
    ReleaseMetadataItem<IConstCaptureParam>(m_metadataSeen, m_metadataCount, Ids::kIConstCaptureParam);
  }
  m_metadataCount = nullptr;
  m_metadataSeen = nullptr;
}

void CParamViewerConfig::CacheRange()
{
  if (m_info == nullptr)
    return;
  m_min = m_info->GetMin();
  m_max = m_info->GetMax();
  m_inverseRange = m_max != m_min ? 1.0 / (m_max - m_min) : 0.0;
  m_inverseLogRatio = 0.0;
  if (m_min != 0.0)
  {
    m_maxToMinRatio = m_max / m_min;
    // A range across zero has no logarithmic scale: positions stay at 0
    // rather than becoming NaN.
    if (m_maxToMinRatio > 0.0 && m_maxToMinRatio != 1.0)
      m_inverseLogRatio = 1.0 / std::log(m_maxToMinRatio);
  }
}
} // namespace Korva::DataModel::Controls
