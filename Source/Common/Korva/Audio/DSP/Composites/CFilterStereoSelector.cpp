/*
 * Lets a wrapped filter work on one channel or one mid/side component of a stereo signal.
 * Initialize stores the host's record, and InitializeWrapped hands the filter a copy narrowed to
 * one channel when the mode asks for it. Process and ProcessIdle then pick the stream for the
 * mode, run the filter on it and complete the other channel. Property values are mirrored here on
 * every path, so the filter can be set up again after a mode change without losing them.
 */
#include "Korva/Audio/DSP/Composites/CFilterStereoSelector.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/Streams/CAudioStreams.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Composites/IOConfigurationFunctions.h"

namespace Korva::Audio::DSP {

namespace {

constexpr int kStereo = 2;

// The record the coders get: the streams and the length, nothing else.
FilterProcessRecord MakeCoderRecord(IAudioStreams* inputs, IAudioStreams* outputs, int samplesCount)
{
  FilterProcessRecord record;
  record.inputs = inputs;
  record.outputs = outputs;
  record.samplesCount = samplesCount;
  return record;
}

bool HasStereo(const IAudioStreams* streams) { return streams != nullptr && streams->GetCount() >= kStereo; }

} // namespace

// These values stand in m_record until the first Initialize. GetCurrentIOConfiguration already
// reads the configuration index from them.
FilterInitRecord CFilterStereoSelector::GetInitialRecord()
{
  FilterInitRecord record;
  record.applyDefaults = true;
  record.maxBlockSize = -1;
  record.variationReserve = 2;
  record.ioConfigurationIndex = -1;
  record.inputsCount = -1;
  record.outputsCount = -1;
  record.offline = false;
  return record;
}

CFilterStereoSelector::CFilterStereoSelector(IFilter* filter, bool owned) : CBaseFilterWrapper(filter, owned)
{
  if (filter != nullptr)
  {
    m_properties.ResizeForFilter(*filter);
    m_properties.InitFromFilter(*filter);
  }
}

IFilter* CFilterStereoSelector::Clone() const
{
  // The clone owns its copy of the filter, whether or not this wrapper owns the one it holds.
  auto* clone = new CFilterStereoSelector(m_filter.Get() != nullptr ? m_filter->Clone() : nullptr, /*owned=*/true);
  clone->m_mode = m_mode;
  clone->m_sampleRate = m_sampleRate;
  clone->m_properties = m_properties;
  return clone;
}

bool CFilterStereoSelector::IsSingleChannel() const
{
  if (m_mode == kAll)
    return false;
  // This is the configuration the host chose, not the one-channel layout the wrapped filter runs
  // with. InitializeWrapped narrows only its local copy of the record, so the stereo test still
  // holds afterwards.
  const IIOConfiguration& configuration = GetCurrentIOConfiguration();
  return configuration.GetInputsInfo().GetCount() == kStereo && configuration.GetOutputsInfo().GetCount() == kStereo;
}

void CFilterStereoSelector::SetChannelMode(int mode)
{
  if (mode == m_mode)
    return;
  const bool wasAll = m_mode == kAll;
  m_mode = mode;
  // Only a change to or from kAll alters the filter's channel count; going from kLeft to kMid
  // keeps one channel and needs no new setup. A sample rate of 0 means Initialize has not run yet,
  // and it will pick up the new mode itself.
  if (m_sampleRate != 0.0 && wasAll != (mode == kAll))
    InitializeWrapped(EDefaults::Skip);
}

void CFilterStereoSelector::Initialize(const FilterInitRecord& record, double sampleRate)
{
  m_record = record;
  m_sampleRate = sampleRate;
  InitializeWrapped(EDefaults::AsRecorded);
}

void CFilterStereoSelector::InitializeWrapped(EDefaults defaults)
{
  if (m_filter.Get() == nullptr)
    return;
  FilterInitRecord record = m_record;
  // The own properties below carry every current value; asking for the
  // defaults again would only build a throw-away property set.
  if (defaults == EDefaults::Skip)
    record.applyDefaults = false;
  if (m_mode != kAll)
  {
    // One channel whatever was asked ("all of them" included): the wrapped
    // filter is handed one-channel vectors, which answer the same stream
    // at every index, so a wider filter would process that stream twice.
    record.ioConfigurationIndex = -1;
    // A count of 0 is kept, so a request without inputs or without outputs stays one.
    if (record.inputsCount != 0)
      record.inputsCount = 1;
    if (record.outputsCount != 0)
      record.outputsCount = 1;
    SelectIOConfiguration(m_filter->GetProcessInfo(), record);
  }
  m_filter->Initialize(record, m_sampleRate);
  // Initialize may have reset the filter's values, so all of them are marked as changed and sent
  // again. This has to follow Initialize.
  m_properties.SetAllDirty();
  m_filter->SetProperties(m_properties);
}

void CFilterStereoSelector::SetProperties(const IConstFilterProperties& properties)
{
  // The own copy is what InitializeWrapped sends later, so it must take every change the filter
  // gets.
  m_properties.CopyFrom(properties);
  m_filter->SetProperties(properties);
}

const IIOConfiguration& CFilterStereoSelector::GetCurrentIOConfiguration() const
{
  return GetIOConfigurationAt(m_filter->GetProcessInfo(), m_record.ioConfigurationIndex);
}

void CFilterStereoSelector::FollowEndValues(const FilterProcessRecord& record)
{
  // The filter has reached the end values when the block is over, so the own copy takes those and
  // not the start values.
  if (record.variations != nullptr)
    m_properties.CopyFrom(record.variations->GetEndProperties());
}

void CFilterStereoSelector::Process(const FilterProcessRecord& record)
{
  // The configuration may be stereo while the block brings fewer streams or none; the filter then
  // gets the record as it is.
  if (!IsSingleChannel() || !HasStereo(record.inputs) || !HasStereo(record.outputs))
  {
    m_filter->Process(record);
    FollowEndValues(record);
    return;
  }
  IAudioStreams& inputs = *record.inputs;
  IAudioStreams& outputs = *record.outputs;
  const int samples = record.samplesCount;
  FilterProcessRecord single = record;
  if (m_mode == kLeft || m_mode == kRight)
  {
    // kLeft (1) gives channel 0 and kRight (2) gives channel 1, so 1 - channel is the untouched
    // one.
    const int channel = m_mode - kLeft;
    CAudioStreamToStreams input(inputs.GetAt(channel));
    CAudioStreamToStreams output(outputs.GetAt(channel));
    single.inputs = &input;
    single.outputs = &output;
    m_filter->Process(single);
    CopyStream(*inputs.GetAt(1 - channel), *outputs.GetAt(1 - channel), samples);
  }
  else
  {
    const int component = m_mode - kMid;
    // The encoder writes mid to output 0 and side to output 1, matching kMid - kMid = 0 and kSide
    // - kMid = 1. The filter then works in place on one of them.
    m_encoder.Process(MakeCoderRecord(&inputs, &outputs, samples));
    CAudioStreamToStreams inPlace(outputs.GetAt(component));
    single.inputs = &inPlace;
    single.outputs = &inPlace;
    m_filter->Process(single);
    // Must follow the filter, since it turns both components back into left and right in the same
    // buffers.
    m_decoder.Process(MakeCoderRecord(&outputs, &outputs, samples));
  }
  FollowEndValues(record);
}

bool CFilterStereoSelector::ProcessIdle(const FilterProcessRecord& record)
{
  if (!IsSingleChannel() || !HasStereo(record.outputs))
  {
    const bool processed = m_filter->ProcessIdle(record);
    FollowEndValues(record);
    return processed;
  }
  IAudioStreams& outputs = *record.outputs;
  const bool midSide = m_mode == kMid || m_mode == kSide;
  const int channel = midSide ? m_mode - kMid : m_mode - kLeft;
  CAudioStreamToStreams output(outputs.GetAt(channel));
  FilterProcessRecord single = record;
  single.outputs = &output;
  const bool processed = m_filter->ProcessIdle(single);
  // The filter writes only its own channel. The other must be silent before decoding, because the
  // decoder mixes both components into left and right.
  ClearStream(*outputs.GetAt(1 - channel), record.samplesCount);
  if (midSide)
    m_decoder.Process(MakeCoderRecord(&outputs, &outputs, record.samplesCount));
  FollowEndValues(record);
  return processed;
}

} // namespace Korva::Audio::DSP
