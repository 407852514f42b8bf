/*
 * Scales each channel by the square of a percentage held as a fraction. SetProperties sets level
 * and gain together, and DoProcess then uses that pair or moves it along the block's ramp. The two
 * members have to change together, since the sample loop multiplies by the gain while the unity
 * test reads the level.
 */
#include "Korva/Audio/DSP/Filters/Utility/CLevel.h"

#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;

namespace {

const CBaseCoreDSPFilter::CParamInfos& LevelParams()
{
  // The table is built on the first call and never deleted, so the reference stays valid even
  // during static destruction.
  static const auto* const table = [] {
    auto* level = new CParamInfo(DataModel::Objects::kReal, "Level", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0);
    DataModel::Objects::CMTSharedMetadata metadata;
    metadata.AddMaxSlopeParam(1250.0);
    level->SetMetadata(&metadata);
    return NewParamTable({level});
  }();
  return *table;
}

} // namespace

CLevel::CLevel(int channelsCount)
    : m_io(PerSampleIOConfig{channelsCount, channelsCount, 0}), m_processInfo(channelsCount)
{
  SetInputParamsInfo(LevelParams());
}

CLevel::CLevel(const CLevel& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_processInfo(source.m_processInfo),
      m_level(source.m_level), m_gain(source.m_gain), m_ramp(source.m_ramp)
{}

const IConstFilterProductInfo& CLevel::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Level", "1.0", kCopyright, "", 13);
  return info;
}

void CLevel::SetProperties(const IConstFilterProperties& properties)
{
  const Containers::IConstValueVector<double>& values = properties.GetInputParamsValues();
  // With any other count the old level stays. 100 * 0.01 rounds to exactly 1.0, which the equality
  // test in DoProcess relies on; 50 gives a level of 0.5 and a gain of 0.25.
  if (values.GetCount() == 1)
    m_level = values.GetValue(0) * 0.01;
  m_gain = m_level * m_level;
}

void CLevel::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  m_ramp.Prepare(1, 2);
}

void CLevel::DoProcess(const FilterProcessRecord& record)
{
  if (record.variations == nullptr && m_level == 1.0)
  {
    PassBlockThrough(record);
    return;
  }
  // A block that cannot begin yields silence instead of whatever the output buffers held.
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  const int outputs = m_io.GetOutputsCount();
  auto transform = [&](double* frame) {
    for (int channel = 0; channel < outputs; ++channel)
      frame[channel] *= m_gain;
  };
  // The ramp runs in percent; the level follows it as a fraction.
  RunSampleLoop(m_io, m_ramp, record, transform, [&](const CParamsRamp& ramp) {
    m_level = ramp.GetValue(0) * 0.01;
    m_gain = m_level * m_level;
  });
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
