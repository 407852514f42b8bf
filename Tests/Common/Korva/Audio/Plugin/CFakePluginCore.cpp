/*
 * Implements a plugin core for tests that copies input audio to output and keeps the values it
 * receives where a test can read them. The constructor lays out one channel configuration and the
 * parameter lists. Before a block, the end values of any variations go through the same handler as
 * a direct parameter change, and processing then copies each channel and applies the gain.
 */
#include "CFakePluginCore.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <cstdio>

namespace Korva::Audio::Plugin::Testing {

bool CFakeDSPState::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteInt("level", level);
}

bool CFakeDSPState::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // Counted before the read, so failed attempts count too.
  ++reads;
  if (stream.ReadInt("level", level))
    return true;
  // A full read without the value resets the level and fails; an incremental one skips the reset
  // and succeeds.
  if (!stream.IsIncremental())
    level = 0;
  return stream.IsIncremental();
}

CFakePluginCore::CFakePluginCore(int channels, int inputParams, int outputParams, bool withDSPState)
    : m_processInfo(channels, channels), m_withDSPState(withDSPState)
{
  m_processInfo.GetConfigurations().SetSize(1);
  m_processInfo.GetConfigurations().GetItem(0) = DSP::CIOConfiguration(channels, channels, "Main");
  char name[32];
  m_inputParams.SetSize(inputParams);
  for (int i = 0; i < inputParams; ++i)
  {
    std::snprintf(name, sizeof(name), "In %d", i + 1);
    m_inputParams.GetItem(i) =
        DataModel::Objects::CParamInfo(DataModel::Objects::kReal, name, "", "", nullptr, 0.0, 1.0, 0.5);
  }
  m_inputStrings.SetSize(1);
  m_inputStrings.GetItem(0) = DataModel::Objects::CStringInfo("Name", "", "init");
  // Sized by the same count as the output parameter list below, so one index serves both.
  outputValues.SetCount(outputParams);
  for (int i = 0; i < outputParams; ++i)
    outputValues.SetValue(i, 0.0);
  m_outputParams.SetSize(outputParams);
  for (int i = 0; i < outputParams; ++i)
  {
    std::snprintf(name, sizeof(name), "Out %d", i + 1);
    m_outputParams.GetItem(i) =
        DataModel::Objects::CParamInfo(DataModel::Objects::kReal, name, "", "", nullptr, 0.0, 1.0, 0.0);
  }
}

const DSP::IConstFilterProductInfo& CFakePluginCore::GetProductInfo() const
{
  // One static object shared by all instances, so the returned reference outlives any core.
  static const DSP::CFilterProductInfo info("Korva", "Fake Core", "1.0", "", "", 13, nullptr);
  return info;
}

void CFakePluginCore::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Values past the eighth are dropped; a shorter vector leaves the remaining entries as they
  // were.
  for (int i = 0; i < values.GetCount() && i < 8; ++i)
    params[i] = values.GetValue(i);
  // The cast truncates: a first value of 0.5 with latencyAtOne at 101 gives 50. Zero turns this
  // off and leaves the latency alone.
  if (latencyAtOne != 0 && values.GetCount() > 0)
    m_latency = static_cast<int>(values.GetValue(0) * latencyAtOne);
}

void CFakePluginCore::OnPreProcess(DSP::IAudioStreams*, DSP::IAudioStreams*, int,
                                   const DSP::IConstFilterPropertiesVariations* variations)
{
  if (variations == nullptr)
    return;
  // Only the end values are used, so a change within the block applies to all of it at once.
  OnInputParamsChanged(variations->GetEndProperties().GetInputParamsValues());
  const auto& strings = variations->GetEndProperties().GetInputStringsValues();
  // An absent string, entry or character pointer keeps the previous text.
  if (strings.GetCount() > 0 && strings.GetValue(0) != nullptr && strings.GetValue(0)->Get() != nullptr)
    text = strings.GetValue(0)->Get();
}

void CFakePluginCore::DoProcess(const DSP::FilterProcessRecord& record)
{
  if (record.inputs == nullptr || record.outputs == nullptr)
    return;
  // With unequal counts the surplus channels are skipped, and surplus outputs are not written.
  const int channels = std::min(record.inputs->GetCount(), record.outputs->GetCount());
  for (int channel = 0; channel < channels; ++channel)
  {
    // The copy must come first, since the gain works in place on the output.
    DSP::CopyStream(*record.inputs->GetAt(channel), *record.outputs->GetAt(channel), record.samplesCount);
    if (gain != 1.0f)
      DSP::ApplyGain(*record.outputs->GetAt(channel), record.samplesCount, gain);
  }
}

} // namespace Korva::Audio::Plugin::Testing
