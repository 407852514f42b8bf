/*
 * Applies crosstalk, width, level and pan to a stereo pair as one small matrix. Percentages are
 * first stored as factors, and the two output gains are then derived from them; this order holds
 * both for property changes and for each ramp step. The sample loop reads crosstalk and width
 * directly, while level and pan act only through the gains.
 */
#include "Korva/Audio/DSP/Filters/Spatial/CSimpleStereoStrip.h"

#include "Korva/Audio/DSP/FilterBase/CProcessInfo.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"

#include <cmath>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

CSimpleStereoStrip::CSimpleStereoStrip() : m_io(PerSampleIOConfig{2, 2, 0})
{
  static const auto* const table =
      NewParamTable({new CParamInfo(kReal, "Xtalk", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 0.0),
                     new CParamInfo(kReal, "Spread", "%", "", NewDisplay("%.0f"), 0.0, 200.0, 100.0),
                     new CParamInfo(kReal, "Level", "%", "", NewDisplay("%.0f"), 0.0, 100.0, 100.0),
                     new CParamInfo(kReal, "Pan", "%", "", NewDisplay("%+.0f"), -100.0, 100.0, 0.0)});
  SetInputParamsInfo(*table);
}

// Both the factors and the gains derived from them are copied, so a clone sounds the same without
// an update. New fields must be added to this list.
CSimpleStereoStrip::CSimpleStereoStrip(const CSimpleStereoStrip& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_io(source.m_io), m_crosstalk(source.m_crosstalk),
      m_width(source.m_width), m_level(source.m_level), m_pan(source.m_pan), m_ramp(source.m_ramp),
      m_leftGain(source.m_leftGain), m_rightGain(source.m_rightGain)
{}

const IConstFilterProductInfo& CSimpleStereoStrip::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Stereo Strip", "1.0", kCopyright, "", 13);
  return info;
}

const IProcessInfo& CSimpleStereoStrip::GetProcessInfo() const
{
  // Allocated once and kept for the rest of the program, so the returned reference stays valid.
  static const CProcessInfo* const info = [] {
    const CIOConfiguration stereo(2, 2, "Stereo");
    return new CProcessInfo(1, &stereo, 0);
  }();
  return *info;
}

void CSimpleStereoStrip::Store(const double* percentages)
{
  m_crosstalk = percentages[0] * 0.01;
  // Width is centred on 0: a spread of 0 % gives -1, 100 % gives 0 and 200 % gives 1.
  m_width = percentages[1] * 0.01 - 1.0;
  m_level = percentages[2] * 0.01;
  m_pan = percentages[3] * 0.01;
}

void CSimpleStereoStrip::UpdateGains()
{
  // The divisors make up for what width and pan add. Level 50 %, spread 0 % and pan 50 % give 0.25
  // / (2 x 1.5) = 0.0833, so the left gain is 0.0417 and the right 0.125.
  const double e = m_level * m_level / ((std::fabs(m_width) + 1.0) * (std::fabs(m_pan) + 1.0));
  m_leftGain = (1.0 - m_pan) * e;
  m_rightGain = (1.0 + m_pan) * e;
}

void CSimpleStereoStrip::SetProperties(const IConstFilterProperties& properties)
{
  const auto& flags = properties.GetDirtyFlags(kInputParamsGroup);
  bool dirty = false;
  // One changed parameter is enough, because all four are read again together.
  for (int index = 0; index < flags.GetCount() && !dirty; ++index)
    dirty = flags.GetAt(index)->IsDirty();
  if (!dirty)
    return;
  const Containers::IConstValueVector<double>& values = properties.GetInputParamsValues();
  // With any other count the old factors stay, and the gains are worked out from them again.
  if (values.GetCount() == 4)
  {
    const double percentages[4] = {values.GetValue(0), values.GetValue(1), values.GetValue(2), values.GetValue(3)};
    Store(percentages);
  }
  UpdateGains();
}

void CSimpleStereoStrip::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  m_ramp.Prepare(4, 2);
}

void CSimpleStereoStrip::DoProcess(const FilterProcessRecord& record)
{
  // The matrix reads and writes a pair; anything smaller is refused.
  if (m_io.GetFrameSize() < 2 || !m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  // Both inputs are copied first because the frame is overwritten. Without crosstalk, a is the
  // right input and b the left: width 0 returns them unchanged, width -1 gives their sum in both
  // outputs, and width 1 gives left - right and its negative.
  auto transform = [&](double* frame) {
    const double left = frame[0];
    const double right = frame[1];
    const double a = right + m_crosstalk * (left - right);
    const double b = left + m_crosstalk * (right - left);
    frame[0] = FlushState((b - m_width * a) * m_leftGain);
    frame[1] = FlushState((a - m_width * b) * m_rightGain);
  };
  // Level, width and pan must be stored before the gains are derived, or each sample would use the
  // previous step's gains.
  RunSampleLoop(m_io, m_ramp, record, transform, [&](const CParamsRamp& ramp) {
    Store(ramp.GetValues());
    UpdateGains();
  });
  m_io.EndBlock(*this, record);
}

} // namespace Korva::Audio::DSP::Filters
