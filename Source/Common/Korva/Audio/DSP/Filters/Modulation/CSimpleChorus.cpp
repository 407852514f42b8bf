/*
 * Mixes each channel with a delayed copy of itself whose delay an LFO moves. The sweep and the
 * delay lines come from the base template, and this code adds the waveform choice and the mix.
 * UpdateModulation turns the current record into m_wet and m_dry, which ProcessFrame then applies
 * to each sample.
 */
#include "Korva/Audio/DSP/Filters/Modulation/CSimpleChorus.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"

namespace Korva::Audio::DSP::Filters {

namespace {

using C = CSimpleChorus;
using namespace DataModel::Objects;

const CBaseCoreDSPFilter::CParamInfos& GetChorusParamInfos()
{
  static const CBaseCoreDSPFilter::CParamInfos infos = [] {
    CBaseCoreDSPFilter::CParamInfos table;
    table.SetSize(C::kParamsCount);
    C::SetSweepParamInfos(table, "chorus", 30.0, 20.0);
    table.GetItem(C::kShape) =
        CParamInfo(kInteger, "Shape", "",
                   "Selects one of the two available shapes for the LFO: sine (0) or triangle (1) waveform.",
                   new CEnumToText("Sine;Triangle", 0, false), 0.0, 1.0, 0.0);
    table.GetItem(C::kDryWet) = MakePercentInfo("Dry-Wet", 50.0);
    return table;
  }();
  return infos;
}

} // namespace

CSimpleChorus::CSimpleChorus(const Config& config) : TSweptDelayEffect(config.channels, 0.25, 1.0, GetChorusParamInfos())
{}

const IConstFilterProductInfo& CSimpleChorus::GetProductInfo() const
{
  static const CFilterProductInfo info("Vantrel Audio", "Chorus", "1.1", "(c) Vantrel Audio", nullptr, 13, nullptr);
  return info;
}

bool CSimpleChorus::TakeRecord(const Containers::IConstValueVector<double>& values, ChorusValues& record) const
{
  if (!TakeSweep(values, record))
    return false;
  // Kept as a double so that Advance can step it like the other fields. UpdateModulation switches
  // at 0.5: 0.49 still selects the sine, 0.5 the triangle.
  record.shape = values.GetValue(kShape);
  record.dryWet = values.GetValue(kDryWet) * 0.01;
  return true;
}

void CSimpleChorus::UpdateModulation()
{
  const ChorusValues& current = m_records[0];
  // The oscillators keep their phases across a shape switch, so the sweep
  // goes on from where it was.
  m_lfos.SetShape(current.shape + 0.5 >= 1.0 ? CModulationLFOs::EShape::kTriangle : CModulationLFOs::EShape::kSine);
  UpdateLFOs();
  m_wet = current.dryWet * current.gain;
  // Dry is what the wet part leaves of the gain, so the two add up to it: a gain of 0.5 with a mix
  // of 0.25 gives 0.125 wet and 0.375 dry.
  m_dry = current.gain - m_wet;
}

void CSimpleChorus::OnSkipSamples(int samples)
{
  m_started = false;
  m_lfos.Skip(samples);
}

void CSimpleChorus::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  PrepareSweep(true);
  UpdateModulation();
}

void CSimpleChorus::ProcessFrame(double* frame)
{
  // Glided once per frame, so all channels sweep around the same centre delay.
  const double center = m_lines.Glide(m_records[0].delay);
  const int channels = m_lines.GetCount();
  for (int channel = 0; channel < channels; ++channel)
  {
    const double delay = SweptDelay(channel, center);
    // Held in a local because frame[channel] is overwritten below while the dry part still needs
    // the input.
    const double x = frame[channel];
    // Written before the read: a delay of d reads exactly d samples back.
    m_lines.Write(channel, x);
    frame[channel] = m_wet * m_lines.Read(channel, delay) + m_dry * x;
  }
  m_lfos.Smooth();
}

} // namespace Korva::Audio::DSP::Filters
