/*
 * Builds a parametric equaliser as a filter chain and gives its bands two ways to run. Build adds
 * the stages in a fixed order and maps their parameters; BindStages then finds them again by
 * position in the chain, and the curve, mode and fused-pass methods work through those pointers.
 * Process first tries ProcessBandsFused, which collects the streams and the bands' sections, and
 * falls back to the chain as soon as one check refuses. Both ways advance the histories held in
 * the stages. UpdateOutputData rebuilds the decibel curves from the stages' own response curves
 * when something changed.
 */
#include "Korva/Audio/DSP/Filters/EQ/CSimpleEQ.h"

#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/DSP/FilterBase/CFilterPropertiesVariations.h"
#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Korva::Audio::DSP::Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kReal;

CSpectrumAnalyzerSettings MakeAnalyzerSettings(int channels)
{
  CSpectrumAnalyzerSettings settings;
  settings.channelsCount = channels;
  // The same limits as the frequency axis in GetCurveInfo.
  settings.minimumFrequency = 20.0;
  settings.maximumFrequency = 22000.0;
  settings.minimumGain = -120.0;
  settings.sumChannels = true;
  settings.startPhase = -1.0;
  settings.displayOnly = true;
  return settings;
}

// The limits go in twice, for the parameter and for its position mapper, so a change of range has
// to be made in both places.
CParamInfo MakeFrequencyInfo(const std::string& name, double defaultValue)
{
  return CParamInfo(kReal, name.c_str(), "Hz", "", NewFrequencyDisplay(), 20.0, 22000.0, defaultValue,
                    new CLogPositionMapper(kReal, 20.0, 22000.0));
}

CParamInfo MakeBandwidthInfo(const std::string& name)
{
  return CParamInfo(kReal, name.c_str(), "Oct", "", NewFrequencyDisplay(), 0.01, 10.0, 1.0,
                    new CLogPositionMapper(kReal, 0.01, 10.0));
}

const CCurveInfo& GetCurveInfo()
{
  // Built on the first call and shared by all instances; Build uses it for the overall curve and
  // again for the four channel mode curves.
  static const CCurveInfo info = [] {
    const CParamInfo x(kReal, "Freq", "Hz", "", nullptr, 20.0, 22000.0, 0.0);
    const CParamInfo y(kReal, "Gain", "dB", "", nullptr, -40.0, 40.0, 0.0);
    return CCurveInfo("EQ Curve", "", x, y);
  }();
  return info;
}

const CFilterProductInfo& GetEQProductInfo()
{
  static const CFilterProductInfo info(kMaker, "EQ", "1.0", kCopyright, "Parametric Equalizer");
  return info;
}

// The test is exact: a gain of 0 or -0 turns the stage off, while 0.01 already turns it on.
bool IsStageActive(double value)
{
  return value != 0.0;
}

// Half away from zero, as every integer parameter rounds.
int RoundMode(double value)
{
  // The cast truncates towards zero, so the half is added with the value's sign: 2.5 becomes 3,
  // and -0.5 becomes -1, which the clamp then lifts to 0.
  const int rounded = static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
  return std::clamp(rounded, 0, CSimpleEQ::kModesCount - 1);
}

} // namespace

// Spreads the bands evenly on a logarithmic scale strictly between 100 and 2000 Hz, the default
// frequencies of the two shelves. With three bands the raw values 211.5, 447.2 and 945.7 become
// 210, 450 and 950.
double CSimpleEQ::GetDefaultBandFrequency(int band, int count)
{
  const double f = 100.0 * std::pow(20.0, static_cast<double>(band) / (count + 1));
  // Two significant digits, half up and symmetric in sign.
  const double scale = std::pow(10.0, std::floor(std::log10(f)) - 1.0);
  // For 447.2 the scale is 10: 44.72 + 0.5 is floored to 45, giving 450.
  return std::floor(f / scale + 0.5) * scale;
}

// The base is sized for the most stages Build can add: four fixed bands, the gain, the convolver
// and the analyser, plus the peaks. A negative band count is taken as 0 and a channel count below
// 1 as 1. The stages must exist before Build runs, since it hands the chain references to them.
CSimpleEQ::CSimpleEQ(const Create& create)
    : CFilterChain(std::max(create.bandsCount, 0) + 7), m_bandsCount(std::max(create.bandsCount, 0)),
      m_analysis(create.analysis), m_convolver(create.convolver)
{
  const int channels = std::max(create.channelsCount, 1);
  m_gain = std::make_unique<CGain>(CGain::Create{channels, -40.0, 40.0, "%+.1f"});
  m_lowCut = std::make_unique<CButterworthHighPassFilter>(CButterworthFilter::Create{channels, 20});
  m_lowShelf = std::make_unique<CLowShelfFilter>(CBiquadFilter::Create{channels});
  const CPeakFilter peak(CBiquadFilter::Create{channels});
  for (int band = 0; band < m_bandsCount; ++band)
    m_peaks.push_back(std::make_unique<CPeakFilter>(peak));
  m_highShelf = std::make_unique<CHighShelfFilter>(CBiquadFilter::Create{channels});
  m_highCut = std::make_unique<CButterworthLowPassFilter>(CButterworthFilter::Create{channels, 20});
  if (m_convolver)
    m_convolverStage = std::make_unique<CConvolver>(channels);
  if (m_analysis)
    m_analyzer = std::make_unique<CSpectrumAnalyzer>(MakeAnalyzerSettings(channels));
  Build(channels, create.channelModes);
}

// The chain's copy clones every stage with its state and its initialisation,
// so the clone continues exactly where the original is.
CSimpleEQ::CSimpleEQ(const CSimpleEQ& source)
    : IFilter(), CFilterChain(source), m_bandsCount(source.m_bandsCount), m_fused(source.m_fused),
      m_fusedInputs(source.m_fusedInputs.size()), m_fusedOutputs(source.m_fusedOutputs.size()),
      m_channelModeIndices(source.m_channelModeIndices), m_curveIndex(source.m_curveIndex),
      m_analysis(source.m_analysis), m_convolver(source.m_convolver)
{
  // At least four bands exist even with no peaks, so a non-empty selector list is a reliable sign
  // that the source was built with channel modes. The pointers are looked up anew because the
  // source's point at its own chain's stages.
  BindStages(!source.m_selectors.empty());
  BindCurves();
}

// Relies on the order Build adds stages: positions 0 to bands + 3 are the bands, bands + 4 is the
// gain and bands + 5 the convolver. With three bands these are 0 to 6, 7 and 8. A stage added or
// moved in Build needs the same change here and in Process.
void CSimpleEQ::BindStages(bool channelModes)
{
  m_bands.clear();
  m_selectors.clear();
  m_fusedBands.clear();
  for (int position = 0; position < m_bandsCount + 4; ++position)
  {
    IFilter* filter = GetItem(position).GetFilter();
    if (channelModes)
    {
      // With channel modes the chain's item is the selector, so the band itself is the filter it
      // wraps. Curves and dirty flags are read from the wrapped filter.
      auto* selector = dynamic_cast<CFilterStereoSelector*>(filter);
      m_selectors.push_back(selector);
      filter = selector->GetWrappedFilter();
    }
    m_bands.push_back(filter);
    // The casts sort the bands into the two kinds AddFusedBand can take; the one that does not
    // match yields null.
    m_fusedBands.push_back({dynamic_cast<CBiquadFilter*>(filter), dynamic_cast<CButterworthFilter*>(filter)});
  }
  m_gainStage = GetItem(m_bandsCount + 4).GetFilter();
  m_convolverFilter = m_convolver ? GetItem(m_bandsCount + 5).GetFilter() : nullptr;
}

// Parameters the equaliser does not expose stay at the stage's defaults
// (an unmapped parameter would otherwise receive 0).
void CSimpleEQ::FixLastFilterParamsAtDefaults(int first)
{
  // Works on the filter added last, so it must be called before the next AddFilter.
  const auto& infos = GetItem(GetItemsCount() - 1).GetFilter()->GetInputParamsInfo();
  for (int index = first; index < infos.GetCount(); ++index)
    FixLastFilterParam(index, infos.GetAt(index)->GetDefault());
}

// The published pointers refer to members of this object, so a clone has to set its own. It needs
// m_bands and m_gainStage, hence BindStages comes first.
void CSimpleEQ::BindCurves()
{
  ComposeCurves();
  m_recompose = true;
  for (int mode = 0; mode < (m_selectors.empty() ? 1 : kModesCount); ++mode)
    GetOutputCurvesValues().GetPointers()[m_curveIndex + mode] = &m_compositions[static_cast<size_t>(mode)];
}

// The flag given to AddFilter settles ownership: false leaves the stage with this object's
// unique_ptr, true hands the newly allocated selector to the chain.
void CSimpleEQ::AddBand(IFilter& stage, bool channelModes)
{
  if (!channelModes)
  {
    AddFilter(&stage, false);
    return;
  }
  AddFilter(new CFilterStereoSelector(&stage, false), true);
}

// Called once per band in chain order, so entry i of m_channelModeIndices belongs to entry i of
// m_selectors. ApplyChannelModes depends on that pairing. The five names stand for the values 0 to
// 4, which are also the indices of the mode curves.
void CSimpleEQ::AddChannelModeParam(const char* prefix, bool channelModes)
{
  if (!channelModes)
    return;
  const std::string name = std::string(prefix) + "Channels";
  const CParamInfo info(DataModel::Objects::kInteger, name.c_str(), "", "",
                        new DataModel::Objects::CEnumToText("All;Left;Right;Mid;Side", 0, false), 0.0, 4.0, 0.0);
  m_channelModeIndices.push_back(AddInputParam(info));
}

// The order of the calls fixes the order of parameters and curves as well as that of the stages.
// The "last filter" calls refer to the stage added just before, so they have to stay directly
// behind their AddBand or AddFilter.
void CSimpleEQ::Build(int channelsCount, bool channelModes)
{
  const int m = channelModes ? 1 : 0;
  const int bands = GetBandsCount();
  SetProductInfo(GetEQProductInfo());
  SetProcessInfo(CProcessInfo(channelsCount));
  ReserveInputParams((3 + m) * bands + 4 * m + 9);
  // The mode curves are added right after the first one, before any stage's curve, because mode i
  // is later addressed as m_curveIndex + i.
  m_curveIndex = AddOutputCurve(GetCurveInfo());
  if (channelModes)
    for (int mode = 1; mode < kModesCount; ++mode)
      AddOutputCurve(GetCurveInfo());

  AddBand(*m_lowCut, channelModes);
  SetLastFilterBypassParam(ExposeLastFilterParams("LC ", nullptr, nullptr), &IsStageActive);
  ExposeLastFilterOutputCurve(1, nullptr);
  AddChannelModeParam("LC ", channelModes);

  const auto addShelf = [&](IFilter& shelf, const char* prefix, double frequency) {
    AddBand(shelf, channelModes);
    const CParamInfo frequencyInfo = MakeFrequencyInfo(std::string(prefix) + "Frequency", frequency);
    MapLastFilterParam(0, &frequencyInfo);
    SetLastFilterBypassParam(ExposeLastFilterParam(1, prefix, nullptr, nullptr), &IsStageActive);
    ExposeLastFilterOutputCurve(1, nullptr);
    AddChannelModeParam(prefix, channelModes);
  };
  addShelf(*m_lowShelf, "LS ", 100.0);
  for (int band = 1; band <= bands; ++band)
  {
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "P%d ", band);
    AddBand(*m_peaks[static_cast<size_t>(band - 1)], channelModes);
    const CParamInfo frequencyInfo =
        MakeFrequencyInfo(std::string(prefix) + "Frequency", GetDefaultBandFrequency(band, bands));
    MapLastFilterParam(0, &frequencyInfo);
    const CParamInfo bandwidthInfo = MakeBandwidthInfo(std::string(prefix) + "Bandwidth");
    MapLastFilterParam(1, &bandwidthInfo);
    SetLastFilterBypassParam(ExposeLastFilterParam(2, prefix, nullptr, nullptr), &IsStageActive);
    ExposeLastFilterOutputCurve(1, nullptr);
    AddChannelModeParam(prefix, channelModes);
  }
  addShelf(*m_highShelf, "HS ", 2000.0);

  AddBand(*m_highCut, channelModes);
  SetLastFilterBypassParam(ExposeLastFilterParams("HC ", nullptr, nullptr), &IsStageActive);
  ExposeLastFilterOutputCurve(1, nullptr);
  AddChannelModeParam("HC ", channelModes);

  AddFilter(m_gain.get(), false);
  ExposeLastFilterParams(nullptr, nullptr, nullptr);

  int convolverPosition = -1;
  if (m_convolver)
  {
    convolverPosition = AddFilter(m_convolverStage.get(), false);
    // The convolver's position is kept because its mix and shift are exposed further down, when
    // the analyser may be the last filter. That places both behind the analyser's switch in the
    // parameter list.
    MapLastFilterCustomProperty(0, nullptr);
    FixLastFilterParamsAtDefaults(CConvolver::kNormalize);
  }
  if (m_analysis)
  {
    AddFilter(m_analyzer.get(), false);
    FixLastFilterParamsAtDefaults(0);
    AddLastFilterBypassParam("Analysis", false, nullptr);
    ExposeLastFilterOutputCurve(0, nullptr);
  }
  if (m_convolver)
  {
    ExposeFilterParam(convolverPosition, CConvolver::kMix, nullptr, nullptr, nullptr);
    ExposeFilterParam(convolverPosition, CConvolver::kShift, nullptr, nullptr, nullptr);
  }

  // Both need the finished chain, and BindCurves reads the pointers BindStages sets.
  BindStages(channelModes);
  BindCurves();
}

// Makes one product of linear responses per mode and puts a conversion to decibels behind it. The
// gain and the convolver count in every mode, a band just in the mode its selector is set to. With
// channel modes the first curve therefore holds the bands set to "All", not those of the other
// modes.
void CSimpleEQ::ComposeCurves()
{
  const std::vector<IFilter*>& bands = m_bands;
  // Entry 0 is the gain, 1 and 2 the low cut and low shelf, 3 the convolver, and the remaining
  // bands start at 4. With three peaks there are 9 entries, and the high cut, band 6, takes the
  // last one, 8.
  const int entries = GetBandsCount() + 6;
  const auto curveOf = [](IFilter& stage) {
    return const_cast<Math::IFunction*>(&stage.GetOutputCurves().GetValue(0));
  };
  const int modes = m_selectors.empty() ? 1 : kModesCount;
  for (int mode = 0; mode < modes; ++mode)
  {
    CProduct& product = m_products[static_cast<size_t>(mode)];
    product.SetCount(entries);
    // Cleared first, so that a band moved to another mode leaves no curve behind in the product it
    // came from.
    for (int entry = 0; entry < entries; ++entry)
      product.SetFunction(entry, nullptr);
    product.SetFunction(0, curveOf(*m_gainStage));
    // Entry 3 is the convolver's spectrum; empty without one.
    if (m_convolverFilter != nullptr)
      product.SetFunction(3, const_cast<Math::IFunction*>(&m_convolverFilter->GetOutputCurves().GetValue(1)));
    const int slots[] = {1, 2};
    for (int band = 0; band < static_cast<int>(bands.size()); ++band)
    {
      const bool inMode =
          m_selectors.empty() || m_selectors[static_cast<size_t>(band)]->GetChannelMode() == mode;
      if (!inMode)
        continue;
      const int entry = band < 2 ? slots[band] : band + 2;
      product.SetFunction(entry, curveOf(*bands[static_cast<size_t>(band)]));
    }
    Math::CFunctionsComposition& composition = m_compositions[static_cast<size_t>(mode)];
    composition.SetCount(2);
    composition.SetFunction(0, &product);
    composition.SetFunction(1, const_cast<Math::IFunction*>(&Math::FunctionsLibrary::TodBInstance()));
  }
}

// Passes changed mode values on to the selectors. Parameters not marked dirty keep their
// selector's mode, and an index outside the values or flags is skipped. Without channel modes both
// lists are empty and nothing happens.
void CSimpleEQ::ApplyChannelModes(const IConstFilterProperties& properties)
{
  const int count = static_cast<int>(std::min(m_selectors.size(), m_channelModeIndices.size()));
  const Containers::IConstValueVector<double>& values = properties.GetInputParamsValues();
  const auto& flags = properties.GetDirtyFlags(kInputParamsGroup);
  for (int band = 0; band < count; ++band)
  {
    const int index = m_channelModeIndices[static_cast<size_t>(band)];
    if (index < 0 || index >= values.GetCount() || index >= flags.GetCount() || !flags.GetAt(index)->IsDirty())
      continue;
    m_selectors[static_cast<size_t>(band)]->SetChannelMode(RoundMode(values.GetValue(index)));
    m_recompose = true;
  }
}

void CSimpleEQ::SetProperties(const IConstFilterProperties& properties)
{
  ApplyChannelModes(properties);
  CFilterChain::SetProperties(properties);
}

void CSimpleEQ::Initialize(const FilterInitRecord& record, double sampleRate)
{
  CFilterChain::Initialize(record, sampleRate);
  int sections = 0;
  // Counts the most sections the bands can need, so that the room is reserved here and not while a
  // block is processed. A cascade with a maximum order of 20 counts 20 / 2 + 1 = 11, a biquad 1.
  for (const CFusedBand& band : m_fusedBands)
    sections += band.cascade != nullptr ? band.cascade->GetMaxOrder() / 2 + 1 : 1;
  const int channels = std::max(GetChannelsCount(), 0);
  m_fused.Reserve(sections, channels);
  m_fusedInputs.assign(static_cast<size_t>(channels), nullptr);
  m_fusedOutputs.assign(static_cast<size_t>(channels), nullptr);
}

void CSimpleEQ::Process(const FilterProcessRecord& record)
{
  if (record.variations != nullptr)
  {
    // The end values are applied second, so when a mode changes within a block the end mode holds
    // for the whole block.
    ApplyChannelModes(record.variations->GetStartProperties());
    ApplyChannelModes(record.variations->GetEndProperties());
  }
  // After a fused pass the chain continues at the gain stage. Starting it at 0 would filter the
  // block twice.
  if (ProcessBandsFused(record))
    ProcessFrom(record, m_bandsCount + 4);
  else
    CFilterChain::Process(record);
}

namespace {

bool Overlap(const float* a, const float* b, int samplesCount)
{
  // The ranges are half open, so buffers that merely touch do not overlap: with 512 samples, b at
  // a + 512 gives false.
  return a < b + samplesCount && b < a + samplesCount;
}

bool IsSilentHistory(const Algorithm::BiquadSectionState<double>& s)
{
  return s.x1 == 0.0 && s.x2 == 0.0 && s.y1 == 0.0 && s.y2 == 0.0;
}

} // namespace

// Plain streams only: unit stride, room for the block, a silent input read
// by the chain, and no output over another channel's input or output.
bool CSimpleEQ::GatherFusedStreams(const FilterProcessRecord& record, int channels)
{
  const int n = record.samplesCount;
  // Checks the list sizes before any stream is touched. The pointer lists are sized in Initialize,
  // so more channels than they hold sends the block to the chain.
  if (record.inputs == nullptr || record.outputs == nullptr || record.inputs->GetCount() < channels ||
      record.outputs->GetCount() < channels || static_cast<int>(m_fusedInputs.size()) < channels)
    return false;
  for (int channel = 0; channel < channels; ++channel)
  {
    const IAudioStream& input = *static_cast<const IAudioStreams*>(record.inputs)->GetAt(channel);
    IAudioStream& output = *record.outputs->GetAt(channel);
    if (input.IsSilent() || input.GetStride() != 1 || output.GetStride() != 1 || input.GetSize() < n ||
        output.GetSize() < n)
      return false;
    m_fusedInputs[static_cast<size_t>(channel)] = input.GetReadData();
    m_fusedOutputs[static_cast<size_t>(channel)] = output.GetWriteData();
  }
  for (int channel = 0; channel < channels; ++channel)
    for (int other = 0; other < channels; ++other)
    {
      // A channel may share its own input and output buffer. Writing over another channel's input
      // would destroy samples that have not been read yet.
      if (other == channel)
        continue;
      const float* out = m_fusedOutputs[static_cast<size_t>(channel)];
      if (Overlap(out, m_fusedInputs[static_cast<size_t>(other)], n) ||
          Overlap(out, m_fusedOutputs[static_cast<size_t>(other)], n))
        return false;
    }
  return true;
}

bool CSimpleEQ::AddFusedBand(int band, int channels)
{
  CFusedBand& fused = m_fusedBands[static_cast<size_t>(band)];
  // Reset before any early return, so a band that adds nothing is not marked as processed
  // afterwards.
  fused.ran = false;
  const CFilterItem& item = GetItem(band);
  const CFilterBypassManager* manager = item.bypassManager.get();
  if (manager != nullptr && manager->IsRamping())
    return false;
  const bool bypassed = manager != nullptr && manager->IsBypassed();
  if (fused.biquad != nullptr)
  {
    CBiquadFilter& stage = *fused.biquad;
    if (stage.GetChannelStatesCount() != channels || stage.IsBypassed())
      return false;
    // A bypassed band may be left out when there is nothing left in its history. While it still
    // rings, the chain has to run it.
    if (bypassed)
    {
      for (int channel = 0; channel < channels; ++channel)
        if (!IsSilentHistory(stage.GetChannelState(channel)))
          return false;
      return true;
    }
    // The fused section takes the coefficients alone, so an output gain other than 1 would be
    // lost.
    if (stage.GetOutputGain() != 1.0 || !m_fused.AddSection(stage.GetCoefficients()))
      return false;
    // The stage's own history is bound, so the chain can carry on from it in the next block.
    for (int channel = 0; channel < channels; ++channel)
      m_fused.BindHistory(channel, stage.GetChannelState(channel));
    fused.ran = true;
    return true;
  }
  if (fused.cascade == nullptr)
    return false;
  CButterworthFilter& stage = *fused.cascade;
  const Algorithm::BiquadFiltersCascadeProc<double>& cascade = stage.GetCascade();
  const double oddWeight = cascade.GetOddStageWeight();
  const int sections = cascade.GetSectionsCount();
  // The fused pass takes whole sections. A last section or odd stage that is partly blended in has
  // a weight it cannot express, so the odd weight must be exactly 0 (absent) or 1 (fully present).
  if (stage.GetChannelStatesCount() != channels || stage.IsBypassed() || cascade.GetLastSectionWeight() != 0.0 ||
      (oddWeight != 0.0 && oddWeight != 1.0))
    return false;
  for (int channel = 0; channel < channels; ++channel)
    if (stage.GetChannelState(channel).GetSections().GetSize() != sections)
      return false;
  if (bypassed)
  {
    for (int channel = 0; channel < channels; ++channel)
    {
      Algorithm::BiquadFiltersCascadeState<double>& state = stage.GetChannelState(channel);
      for (const Algorithm::BiquadSectionState<double>& section : state.GetSections())
        if (!IsSilentHistory(section))
          return false;
      if (state.OddX1() != 0.0 || state.OddY1() != 0.0)
        return false;
    }
    return true;
  }
  for (int index = 0; index < sections; ++index)
  {
    // A refusal halfway does no harm to the sound: no sample is processed until every band is
    // accepted, and the next attempt begins with Clear.
    if (!m_fused.AddSection(cascade.GetSections()[index]))
      return false;
    for (int channel = 0; channel < channels; ++channel)
      m_fused.BindHistory(channel, stage.GetChannelState(channel).GetSections()[index]);
  }
  if (oddWeight == 1.0)
  {
    if (!m_fused.AddFirstOrderSection(cascade.GetOddB0(), cascade.GetOddB1(), cascade.GetOddA1()))
      return false;
    for (int channel = 0; channel < channels; ++channel)
    {
      Algorithm::BiquadFiltersCascadeState<double>& state = stage.GetChannelState(channel);
      m_fused.BindFirstOrderHistory(channel, state.OddX1(), state.OddY1());
    }
  }
  fused.ran = true;
  return true;
}

void CSimpleEQ::MarkFusedBandsProcessed(int samplesCount)
{
  // The chain did not run these stages, so they are told here how many samples went through them.
  for (const CFusedBand& band : m_fusedBands)
  {
    if (!band.ran)
      continue;
    if (band.biquad != nullptr)
      band.biquad->MarkProcessed(samplesCount);
    else
      band.cascade->MarkProcessed(samplesCount);
  }
}

bool CSimpleEQ::ProcessBandsFused(const FilterProcessRecord& record)
{
  const int channels = GetChannelsCount();
  // The order matters: the cheap tests come first, and the streams are gathered and the old
  // sections cleared just before bands are added.
  if (record.variations != nullptr || !m_selectors.empty() || channels <= 0 || GetExtraChannelsCount() != 0 ||
      record.samplesCount <= 0 || !GatherFusedStreams(record, channels) || !m_fused.Clear(channels))
    return false;
  for (int band = 0; band < static_cast<int>(m_fusedBands.size()); ++band)
    if (!AddFusedBand(band, channels))
      return false;
  const CDenormalsGuard denormals;
  m_fused.Process(m_fusedInputs.data(), m_fusedOutputs.data(), record.samplesCount);
  MarkFusedBandsProcessed(record.samplesCount);
  return true;
}

bool CSimpleEQ::ProcessIdle(const FilterProcessRecord& record)
{
  // An idle block can carry mode changes too; without this they would be lost.
  if (record.variations != nullptr)
  {
    ApplyChannelModes(record.variations->GetStartProperties());
    ApplyChannelModes(record.variations->GetEndProperties());
  }
  return CFilterChain::ProcessIdle(record);
}

bool CSimpleEQ::ReadAndClearStageDirty(IFilter& stage, int curve)
{
  const DirtyFlags& flags = stage.GetOutputCurvesDirtyFlags();
  if (curve >= flags.GetCount())
    return false;
  // Reading the flag also consumes it, so a second call reports false until the stage marks the
  // curve again. A stage without that curve counts as unchanged.
  auto* flag = const_cast<Core::IDirty*>(flags.GetAt(curve));
  const bool dirty = flag->IsDirty();
  flag->ClearDirty();
  return dirty;
}

bool CSimpleEQ::UpdateOutputData()
{
  if (!CFilterChain::UpdateOutputData() && !m_recompose)
    return false;
  ComposeCurves();
  bool changed = m_recompose;
  // The call stands left of the || on purpose: with changed in front, a true value would skip it
  // and leave the stage's flag set for the next refresh.
  changed = ReadAndClearStageDirty(*m_gainStage, 0) || changed;
  if (m_convolverFilter != nullptr)
    changed = ReadAndClearStageDirty(*m_convolverFilter, 1) || changed;
  for (IFilter* band : m_bands)
    changed = ReadAndClearStageDirty(*band, 0) || changed;
  if (changed)
  {
    const int modes = m_selectors.empty() ? 1 : kModesCount;
    // A change in any one stage marks all mode curves, since it is not tracked which product the
    // stage belongs to.
    for (int mode = 0; mode < modes; ++mode)
      GetOutputCurvesDirty().GetItem(m_curveIndex + mode).SetDirty();
  }
  m_recompose = false;
  return true;
}

} // namespace Korva::Audio::DSP::Filters
