/*
 * Carries the state and control flow that filters share around their own DoProcess. Initialize
 * settles the I/O configuration, channel counts and rate before the filter's hooks run. Process
 * then handles blocks with input, while ProcessIdle feeds silence until latency and tail have run
 * out and afterwards only clears the outputs. Both processing paths end in a check that silences
 * NaN or infinite output and resets the filter. The output getters at the end answer with shared
 * empty collections.
 */
#include "Korva/Audio/DSP/FilterBase/CBaseCoreDSPFilter.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CDynamicStringsValues.h"
#include "Korva/Audio/DSP/Streams/CEmptyStreams.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProperties.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/FilterBase/CParamsValues.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/MIDI/IConstMIDIEvent.h"
#include "Korva/Containers/TPointersValueVector.h"
#include "Korva/Core/Values/CDirty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Korva::Audio::DSP {

namespace {

// Copies the pointed-to infos by value, so the collection does not depend on the source vector
// afterwards. GetAt is dereferenced unchecked: infos must hold no null entry.
template <class Collection, class I>
void CopyInfos(Collection& collection, const Containers::IConstVector<I>& infos)
{
  collection.SetSize(infos.GetCount());
  for (int index = 0; index < infos.GetCount(); ++index)
    collection.GetItem(index) = *infos.GetAt(index);
}

template <class Collection>
void CopyCollection(Collection& collection, const Collection& source)
{
  collection.SetSize(source.GetCount());
  for (int index = 0; index < source.GetCount(); ++index)
    collection.GetItem(index) = source.GetItem(index);
}

using CEmptyDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty, Containers::IConstVector<Core::IDirty>>;

// One constant instance serves all the dirty flag getters below; being static, it outlives the
// call that returns the reference.
const CEmptyDirtyFlags& GetEmptyDirtyFlags()
{
  static const CEmptyDirtyFlags flags;
  return flags;
}

} // namespace

CBaseCoreDSPFilter::CBaseCoreDSPFilter() = default;

// The copy takes over the idle counters as well, so one made in the middle of a tail goes on
// counting from the same point. The info collections are sized and filled item by item in the
// body.
CBaseCoreDSPFilter::CBaseCoreDSPFilter(const CBaseCoreDSPFilter& source)
    : IFilter(), m_sampleRate(source.m_sampleRate), m_tailSize(source.m_tailSize), m_latency(source.m_latency),
      m_bypassed(source.m_bypassed), m_inputsInUse(source.m_inputsInUse), m_outputsInUse(source.m_outputsInUse),
      m_idleSamples(source.m_idleSamples), m_idle(source.m_idle), m_hasProcessed(source.m_hasProcessed),
      m_recoversFromNonFinite(source.m_recoversFromNonFinite),
      m_selectedIOConfigurationIndex(source.m_selectedIOConfigurationIndex), m_maxBlockSize(source.m_maxBlockSize)
{
  CopyCollection(m_inputParams, source.m_inputParams);
  CopyCollection(m_privateInputParams, source.m_privateInputParams);
  CopyCollection(m_inputStrings, source.m_inputStrings);
  CopyCollection(m_inputCurves, source.m_inputCurves);
  CopyCollection(m_inputSurfaces, source.m_inputSurfaces);
  CopyCollection(m_inputCustomProperties, source.m_inputCustomProperties);
  CopyCollection(m_outputParams, source.m_outputParams);
  CopyCollection(m_privateOutputParams, source.m_privateOutputParams);
  CopyCollection(m_outputStrings, source.m_outputStrings);
  CopyCollection(m_outputCurves, source.m_outputCurves);
  CopyCollection(m_outputSurfaces, source.m_outputSurfaces);
  CopyCollection(m_outputCustomProperties, source.m_outputCustomProperties);
}

CBaseCoreDSPFilter::~CBaseCoreDSPFilter() = default;

void CBaseCoreDSPFilter::SetInputParamsInfo(const Infos<DataModel::Objects::IConstParamInfo>& infos)
{
  CopyInfos(m_inputParams, infos);
}

void CBaseCoreDSPFilter::SetOutputStringsInfo(const Infos<DataModel::Objects::IConstStringInfo>& infos)
{
  CopyInfos(m_outputStrings, infos);
}

void CBaseCoreDSPFilter::SetOutputCurvesInfo(const Infos<DataModel::Objects::IConstCurveInfo>& infos)
{
  CopyInfos(m_outputCurves, infos);
}

// Restarts the tail countdown but leaves m_hasProcessed alone, so a filter that has not processed
// yet still has no tail to play.
void CBaseCoreDSPFilter::ResetIdleState()
{
  m_idleSamples = 0;
  m_idle = false;
}

// The order matters: the hooks and the defaults rely on the fields set before them, and OnReset
// comes last so that it also follows the parameter changes made by the defaults.
void CBaseCoreDSPFilter::Initialize(const FilterInitRecord& record, double sampleRate)
{
  OnBeforeInitialize();
  // Kept to tell OnInitialize whether anything differs from the previous setup, so these must be
  // read before the fields are overwritten.
  const double previousSampleRate = m_sampleRate;
  const int previousIndex = m_selectedIOConfigurationIndex;
  const int previousInputs = m_inputsInUse;
  const int previousOutputs = m_outputsInUse;
  const int previousBlockSize = m_maxBlockSize;

  m_selectedIOConfigurationIndex = record.ioConfigurationIndex;
  // Looks up the index stored just above, so that assignment has to come first.
  const IIOConfiguration& configuration = GetCurrentIOConfiguration();
  const int offeredInputs = configuration.GetInputsInfo().GetCount();
  const int offeredOutputs = configuration.GetOutputsInfo().GetCount();
  // A negative count asks for all the configuration offers, and a larger one is cut down: with 2
  // inputs offered, -1 gives 2, 6 gives 2 and 1 stays 1.
  m_inputsInUse = std::min(record.inputsCount < 0 ? offeredInputs : record.inputsCount, offeredInputs);
  m_outputsInUse = std::min(record.outputsCount < 0 ? offeredOutputs : record.outputsCount, offeredOutputs);
  m_sampleRate = sampleRate;
  m_maxBlockSize = record.maxBlockSize;

  // NaN differs from everything, itself included.
  const bool changed = !(previousSampleRate == m_sampleRate) || previousIndex != m_selectedIOConfigurationIndex ||
                       previousInputs != m_inputsInUse || previousOutputs != m_outputsInUse ||
                       previousBlockSize != m_maxBlockSize;
  OnInitialize(record, changed);
  // Runs after OnInitialize, so OnInputParamsChanged reaches a filter that already knows its rate
  // and channels.
  if (record.applyDefaults)
  {
    CFilterProperties defaults;
    defaults.InitFromFilter(*this);
    SetProperties(defaults);
  }
  m_idleSamples = 0;
  m_idle = false;
  // Without a processed block there is nothing to ring out, so NeedsProcessing ignores tail and
  // latency until this is set again.
  m_hasProcessed = false;
  OnReset();
}

// Passes on input parameters only, and only when their group is marked dirty; other groups have no
// effect here.
void CBaseCoreDSPFilter::SetProperties(const IConstFilterProperties& properties)
{
  if (HasDirtyGroup(properties, kInputParamsGroup))
    OnInputParamsChanged(properties.GetInputParamsValues());
}

// An index outside the list, negative ones included, selects the process info itself, which serves
// as a configuration too. The result is a reference into the filter's process info, not a copy.
const IIOConfiguration& CBaseCoreDSPFilter::GetCurrentIOConfiguration() const
{
  const IProcessInfo& processInfo = GetProcessInfo();
  const Containers::IConstVector<IIOConfiguration>& list = processInfo.GetIOConfigurations();
  if (m_selectedIOConfigurationIndex >= 0 && m_selectedIOConfigurationIndex < list.GetCount())
    return *list.GetAt(m_selectedIOConfigurationIndex);
  return processInfo;
}

bool CBaseCoreDSPFilter::NeedsProcessing(const FilterProcessRecord& record) const
{
  // The last latency's worth of input is still on its way out when the input
  // falls silent: it comes out before the tail, and a filter that slept with
  // it in its latency line would play it when the input returns.
  const int tail = GetTailSize();
  // With a tail of 1000 and a latency of 64, 1064 idle samples are pending: at 1024 the filter
  // still runs, at 1536 it may sleep. The sum is 64 bits wide so that a tail near the int limit
  // cannot overflow. A negative tail never runs out.
  const int64_t pending = static_cast<int64_t>(tail) + std::max(GetLatency(), 0);
  if ((tail < 0 || m_idleSamples < pending) && m_hasProcessed)
    return true;
  if (IsGenerator())
    return true;
  // Waiting MIDI events wake a filter that accepts them, even one that has never processed.
  if (record.midiInput != nullptr && AcceptsMIDIInput())
    return record.midiInput->GetCount() > 0;
  return false;
}

// OnPreProcess needs both stream sets, but DoProcess runs without them too. The check for NaN and
// infinity comes last because it looks at the finished output.
void CBaseCoreDSPFilter::Process(const FilterProcessRecord& record)
{
  MarkProcessed(record.samplesCount);
  if (record.inputs != nullptr && record.outputs != nullptr)
    OnPreProcess(record.inputs, record.outputs, record.samplesCount, record.variations);
  DoProcess(record);
  RecoverFromNonFiniteOutput(record);
}

namespace {

// The exponent field of a sample plus one: its top bit is set exactly when
// the field is all ones (an infinity or NaN).
[[gnu::always_inline]] inline uint32_t NonFiniteBit(const float* sample)
{
  uint32_t bits = 0;
  std::memcpy(&bits, sample, sizeof(bits));
  // An infinity, 0x7f800000, becomes 0x80000000, while 1.0f, 0x3f800000, becomes 0x40000000. The
  // mask drops the sign, so negative infinity is caught as well, and the sum cannot carry out of
  // 32 bits.
  return (bits & 0x7f800000u) + 0x00800000u;
}

constexpr int kLanes = 8;

// Eight lanes a step, each with its own OR, so the check of a clean block
// (what every effect passes) vectorises into a few instructions per eight
// samples.
[[gnu::always_inline]] inline void OrLanes(const float* samples, uint32_t* lanes)
{
  for (int lane = 0; lane < kLanes; ++lane)
    lanes[lane] |= NonFiniteBit(samples + lane);
}

// Whether one of the samples is an infinity or NaN.
bool HasNonFinite(const float* samples, int count, long long stride)
{
  uint32_t found = 0;
  int k = 0;
  if (stride == 1)
  {
    uint32_t lanes[kLanes] = {};
    for (; k + kLanes <= count; k += kLanes)
      OrLanes(samples + k, lanes);
    for (uint32_t lane : lanes)
      found |= lane;
  }
  // Takes what the lanes left over, or all the samples when the stride is not 1: of 19 contiguous
  // samples, 16 go through the lanes and 3 through here. A count of 0 finds nothing.
  for (; k < count; ++k)
    found |= NonFiniteBit(samples + k * stride);
  return (found & 0x80000000u) != 0;
}

// Silences the samples of the first n of every stream that are NaN or
// infinite; true when there was one. Reads first, so a clean block (the
// rule) writes nothing and keeps its streams' silent flags.
bool SilenceNonFiniteSamples(IAudioStreams& streams, int n)
{
  bool found = false;
  for (int channel = 0; channel < streams.GetCount(); ++channel)
  {
    IAudioStream* stream = streams.GetAt(channel);
    if (stream == nullptr || stream->IsSilent() || stream->GetReadData() == nullptr)
      continue;
    // A stream shorter than the block is checked only up to its own size.
    const int count = std::min(n, stream->GetSize());
    const long long stride = stream->GetStride();
    if (!HasNonFinite(stream->GetReadData(), count, stride))
      continue;
    // The loop goes on to the remaining channels, since each one may hold bad samples of its own.
    found = true;
    float* out = stream->GetWriteData();
    for (int k = 0; k < count; ++k)
      if (!std::isfinite(out[k * stride]))
        out[k * stride] = 0.0f;
  }
  return found;
}

} // namespace

// The reset keeps a NaN held in the filter's state from coming back in the next block. Finite
// samples of this block stay as they are, and with the option off nothing is scanned.
void CBaseCoreDSPFilter::RecoverFromNonFiniteOutput(const FilterProcessRecord& record)
{
  if (m_recoversFromNonFinite && record.outputs != nullptr &&
      SilenceNonFiniteSamples(*record.outputs, record.samplesCount))
    Reset();
}

// Returns true only when DoProcess ran; a block that was merely cleared gives false. Without
// outputs the filter is marked idle, but the counter does not move.
bool CBaseCoreDSPFilter::ProcessIdle(const FilterProcessRecord& record)
{
  m_idle = true;
  if (record.outputs == nullptr)
    return false;
  bool processed = false;
  // Tests the count before this block is added, so the block in which the tail ends is still
  // rendered: with 1064 pending and blocks of 512, those starting at 0, 512 and 1024 run.
  if (NeedsProcessing(record))
  {
    // Lives in the call: nothing is allocated.
    CEmptyStreams silentInputs(GetCurrentIOConfiguration().GetInputsInfo().GetCount(), record.samplesCount);
    OnPreProcess(&silentInputs, record.outputs, record.samplesCount, record.variations);
    // A copy, so the caller's record keeps its inputs while MIDI and variations still reach
    // DoProcess.
    FilterProcessRecord silentRecord = record;
    silentRecord.inputs = &silentInputs;
    DoProcess(silentRecord);
    RecoverFromNonFiniteOutput(silentRecord);
    processed = true;
  }
  else
  {
    // Parameter changes are followed even while asleep, start values before the skip and end
    // values after it, so the filter wakes with current settings.
    if (record.variations != nullptr)
      SetProperties(record.variations->GetStartProperties());
    OnSkipSamples(record.samplesCount);
    ClearStreams(*record.outputs, record.samplesCount);
    if (record.variations != nullptr)
      SetProperties(record.variations->GetEndProperties());
  }
  const int64_t samples = std::max(record.samplesCount, 0);
  // The counter stops short of the limit instead of wrapping to a negative value, which would make
  // the tail look pending again. Comparing against the difference keeps the test itself from
  // overflowing.
  if (m_idleSamples <= std::numeric_limits<int64_t>::max() - samples)
    m_idleSamples += samples;
  return processed;
}

// Values are computed before the notification, so OnOutputParamsUpdated sees the new ones. The
// base reports success unconditionally.
bool CBaseCoreDSPFilter::UpdateOutputParams()
{
  ComputeOutputParams();
  OnOutputParamsUpdated();
  return true;
}

// The empty result is a static, so callers may keep the reference; it is shared by all filters
// that use this version.
const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
  static const CParamsValues empty;
  return empty;
}

const Containers::IConstValueVector<double>& CBaseCoreDSPFilter::GetPrivateOutputParamsValues() const
{
  static const CParamsValues empty;
  return empty;
}

const Containers::IConstValueVector<const char*>& CBaseCoreDSPFilter::GetOutputStringsValues() const
{
  static const CDynamicStringsValues empty;
  return empty;
}

const IFilter::DirtyFlags& CBaseCoreDSPFilter::GetOutputStringsDirtyFlags() const
{
  return GetEmptyDirtyFlags();
}

// Empty as well, so callers can loop over the count without a null check.
const Containers::IConstValueVector<const Math::IFunction&>& CBaseCoreDSPFilter::GetOutputCurves() const
{
  static const Containers::TPointersValueVector<const Math::IFunction> empty;
  return empty;
}

const IFilter::DirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirtyFlags() const
{
  return GetEmptyDirtyFlags();
}

const Containers::IConstValueVector<const Math::IBinaryFunction&>& CBaseCoreDSPFilter::GetOutputSurfaces() const
{
  static const Containers::TPointersValueVector<const Math::IBinaryFunction> empty;
  return empty;
}

const IFilter::DirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirtyFlags() const
{
  return GetEmptyDirtyFlags();
}

const Containers::IConstValueVector<const DataModel::Objects::IDynamicPropertyValue&>&
CBaseCoreDSPFilter::GetOutputCustomProperties() const
{
  static const Containers::TPointersValueVector<const DataModel::Objects::IDynamicPropertyValue> empty;
  return empty;
}

const IFilter::DirtyFlags& CBaseCoreDSPFilter::GetOutputCustomPropertiesDirtyFlags() const
{
  return GetEmptyDirtyFlags();
}

} // namespace Korva::Audio::DSP
