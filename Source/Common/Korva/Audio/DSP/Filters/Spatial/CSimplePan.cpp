/*
 * Balances a stereo pair by scaling each side with its own gain. The gains come from one pan value
 * between -1 and 1, set by a parameter change or, during a ramp, by the sample loop. The pan is
 * stored with the gains so that a centred block without variations can skip the loop altogether.
 */
#include "Korva/Audio/DSP/Filters/Spatial/CSimplePan.h"

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

#include <cmath>
#include <cstring>

namespace Korva::Audio::DSP::Filters {

namespace {

// The constant 0.01 in single precision, the product in double.
constexpr double kPercent = static_cast<double>(0.01f);

// A zero exponent field means zero or a subnormal number, and both become +0. Infinities and NaN
// pass unchanged.
float FlushFloat(float value)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return (bits & 0x7f800000u) == 0 ? 0.0f : value;
}

} // namespace

CSimplePan::CSimplePan() : m_io(PerSampleIOConfig{2, 2, 0})
{
  static const auto* const table = NewParamTable({new DataModel::Objects::CParamInfo(
      DataModel::Objects::kReal, "Pan", "%", "", NewDisplay("%+.0f"), -100.0, 100.0, 0.0)});
  SetInputParamsInfo(*table);
}

// Members are listed by hand, so a new field must be added here or clones will start with its
// default.
CSimplePan::CSimplePan(const CSimplePan& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_leftGain(source.m_leftGain),
      m_rightGain(source.m_rightGain), m_pan(source.m_pan), m_ramp(source.m_ramp)
{}

const IConstFilterProductInfo& CSimplePan::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Pan", "1.0", kCopyright, "", 13);
  return info;
}

const IProcessInfo& CSimplePan::GetProcessInfo() const
{
  static const CProcessInfo info(2, 2);
  return info;
}

void CSimplePan::UpdateGains(double pan)
{
  m_pan = pan;
  // Dividing by 1 + |pan| holds the favoured side at 1: pan 0.5 gives 0.5 / 1.5 = 0.333 left and
  // 1.5 / 1.5 = 1 right. At +100 %, the single-precision 0.01 leaves the left at about 1.1e-8
  // instead of 0.
  m_leftGain = FlushFloat(static_cast<float>((1.0 - pan) / (1.0 + std::fabs(pan))));
  m_rightGain = FlushFloat(static_cast<float>((1.0 + pan) / (1.0 + std::fabs(pan))));
}

void CSimplePan::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  if (m_sampleRate == 0.0 || values.GetCount() < 1)
    return;
  UpdateGains(values.GetValue(0) * kPercent);
}

void CSimplePan::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  m_ramp.Prepare(1, 2);
}

void CSimplePan::DoProcess(const FilterProcessRecord& record)
{
  // Variations rule out the shortcut even at the centre, because the ramp may move away from it
  // within the block.
  if (record.variations == nullptr && m_pan == 0.0)
  {
    PassBlockThrough(record);
    return;
  }
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  const bool stereo = m_io.GetOutputsCount() >= 2;
  // The gains are read through the captured object for every frame, so a ramp step takes effect at
  // once. With fewer than two outputs the frame stays as it is.
  auto transform = [&](float* frame) {
    if (!stereo)
      return;
    frame[0] = FlushFloat(frame[0] * m_leftGain);
    frame[1] = FlushFloat(frame[1] * m_rightGain);
  };
  // The ramp runs in percent.
  RunSampleLoop(m_io, m_ramp, record, transform,
                [&](const CParamsRamp& ramp) { UpdateGains(ramp.GetValue(0) * kPercent); });
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
