/*
 * Builds low-pass, high-pass and all-pass Butterworth cascades from a cutoff and an order, and
 * runs them frame by frame with one state per channel. Values from parameter changes and from
 * ramps meet in DesignFromValues, and Design then sets the sections, the crossfade weights and the
 * channel states together, so that cascade and states agree in size. OnInitializeProcessing
 * reserves room for the largest order before audio runs. Designs only flag the response as stale,
 * and UpdateOutputData passes the cascade on to the curves. The three derived classes choose the
 * variant and adjust the parameters.
 */
#include "Korva/Audio/DSP/Filters/EQ/CButterworthFilter.h"

#include "Korva/Audio/DSP/Filters/Frames/CDenormalsGuard.h"
#include "Korva/Audio/DSP/Filters/Frames/EffectTables.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Korva/DataModel/Objects/Params/CMTSharedMetadata.h"
#include "Korva/DataModel/Objects/Params/PositionMappers.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>

namespace Korva::Audio::DSP::Filters {

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kInteger;
using DataModel::Objects::kReal;

namespace {

// The item index is the order itself, so the parameter value can go straight into the design: a
// maxOrder of 4 gives "0;6;12;18;24", and item 4 is 24 dB/oct. The maximum slope in the metadata
// stays at 66.7 up to order 5 and is 70 at order 6.
CParamInfo SlopeInfo(int maxOrder)
{
  std::string items;
  for (int order = 0; order <= maxOrder; ++order)
    items += (order > 0 ? ";" : "") + std::to_string(6 * order);
  CParamInfo info(kInteger, "Slope", "dB/oct", "", new CEnumToText(items.c_str(), 0, false), 0.0, maxOrder, 0.0);
  CMTSharedMetadata metadata;
  metadata.AddMaxSlopeParam(std::max(10.0 * (maxOrder + 1), 200.0 / 3.0));
  info.SetMetadata(&metadata);
  return info;
}

// One table per maximum order, built on first use and destroyed at exit.
const CBaseCoreDSPFilter::CParamInfos& ParamsFor(int maxOrder)
{
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<const CBaseCoreDSPFilter::CParamInfos>> tables;
  // The lock covers both lookup and construction, so two filters created at once cannot build the
  // same table twice. The returned reference stays valid after unlocking, because an entry is
  // never replaced once built.
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<const CBaseCoreDSPFilter::CParamInfos>& table = tables[maxOrder];
  if (table == nullptr)
    table.reset(NewParamTable({new CParamInfo(kReal, "Frequency", "Hz", "", NewFrequencyDisplay(), 20.0, 22000.0, 20.0,
                                          new CLogPositionMapper(kReal, 20.0, 22000.0)),
                           new CParamInfo(SlopeInfo(maxOrder))}));
  return *table;
}

} // namespace

// m_cascade is declared before m_maxOrder and so is initialised first; that is why its initialiser
// clamps create.maxOrder again instead of reading m_maxOrder. A negative order or channel count
// becomes 0.
CButterworthFilter::CButterworthFilter(const Create& create, EVariant variant)
    : m_variant(variant), m_io(PerSampleIOConfig{create.channelsCount, create.channelsCount, 0}),
      m_processInfo(create.channelsCount), m_cascade(std::max(create.maxOrder, 0)),
      m_maxOrder(std::max(create.maxOrder, 0))
{
  m_states.SetSize(std::max(create.channelsCount, 0));
  m_statesOrders.SetSize(m_states.GetSize(), m_maxOrder);
  for (auto& state : m_states)
    state.SetOrder(m_maxOrder);
  SetInputParamsInfo(ParamsFor(m_maxOrder));
  SetOutputCurvesInfo(GetFrequencyResponseCurveInfos(false));
  m_curvesDirty.SetSize(2);
  m_response.ReserveBiquads(m_maxOrder / 2 + 1);
  BindOutputCurves();
}

// The curves point at m_response and m_responseDB inside the object, so a clone has to bind its
// own. The states are copied with their orders, which AdaptStates needs to tell old history from
// new.
CButterworthFilter::CButterworthFilter(const CButterworthFilter& source)
    : IFilter(), CBaseCoreDSPFilter(source), m_variant(source.m_variant), m_io(source.m_io),
      m_processInfo(source.m_processInfo), m_cascade(source.m_cascade), m_states(source.m_states),
      m_statesOrders(source.m_statesOrders), m_angularFactor(source.m_angularFactor), m_maxOrder(source.m_maxOrder),
      m_ramp(source.m_ramp), m_response(source.m_response)
{
  m_curvesDirty.SetSize(2);
  m_response.ReserveBiquads(m_maxOrder / 2 + 1);
  BindOutputCurves();
}

void CButterworthFilter::BindOutputCurves()
{
  BindMagnitudeCurves(m_curves, m_responseDB, m_response);
  m_curvesDirty.GetItem(0).SetDirty();
  m_curvesDirty.GetItem(1).SetDirty();
}

// Sections that remain keep their history, so a change of order does not restart them, and added
// ones begin at zero. The first-order stage is cleared only when an odd order is reached from a
// lower one: 4 to 5 clears it, 5 to 3 keeps it.
void CButterworthFilter::AdaptStates(int sections, bool odd)
{
  const int order = 2 * sections + (odd ? 1 : 0);
  for (int channel = 0; channel < m_states.GetSize(); ++channel)
  {
    Algorithm::BiquadFiltersCascadeState<double>& state = m_states[channel];
    auto& states = state.GetSections();
    const int kept = std::min(states.GetSize(), sections);
    states.SetSize(sections);
    for (int index = kept; index < sections; ++index)
      states[index] = {};
    if (odd && m_statesOrders[channel] < order)
    {
      state.OddX1() = 0.0;
      state.OddY1() = 0.0;
    }
    m_statesOrders[channel] = order;
  }
}

void CButterworthFilter::Design(double omega, double order)
{
  // The upper limit also protects the first-order stage: at pi, its divisor 1 + sin + cos would be
  // 0.
  omega = std::clamp(omega, 0.0, kMaxOmega);
  order = std::clamp(order, 0.0, static_cast<double>(m_maxOrder));
  const int whole = static_cast<int>(std::ceil(order));
  const int sections = whole / 2;
  const bool odd = (whole % 2) != 0;
  m_cascade.GetSections().SetSize(sections);
  m_cascade.SetOddOrder(odd);
  // The cascade's last-section weight counts how much of the section is
  // left out (0: all of it runs), the design's mix how much runs.
  double lastMix = 0.0;
  double oddMix = 0.0;
  // Order 2.25 rounds up to 3: one full section plus the first-order stage at weight 0.25. Order
  // 3.25 rounds up to 4: two sections, the last mixed in at 0.25 while the first-order stage fades
  // out at 0.75. A whole order of 4 gives 0 for the first-order stage and 1 for the last section.
  if (odd)
    oddMix = order - whole + 1;
  else
  {
    oddMix = whole - order;
    lastMix = 1.0 - oddMix;
  }
  // With an odd rounded order lastMix is 0, yet all sections must run in full, so 0 is passed on
  // rather than 1.
  m_cascade.SetLastSectionWeight(lastMix == 0.0 ? 0.0 : 1.0 - lastMix);
  m_cascade.SetOddStageWeight(oddMix);
  AdaptStates(sections, odd);

  const double s = std::sin(omega);
  const double k = std::cos(omega);
  for (int index = 0; index < sections; ++index)
  {
    // Stands for sin(w0) / (2 Q) of one pole pair. Order 2 gives Q = 0.707; order 4 gives 1.307
    // and 0.541. The loop runs only for orders above 1, so the division is never by zero, and the
    // angle stays at or below pi / 2, which keeps alpha from going negative.
    const double alpha = std::sin((index + 0.5) * std::numbers::pi / order) * s;
    const double a0 = 1.0 + alpha;
    Algorithm::BiquadCoefficients<double>& c = m_cascade.GetSections()[index];
    c.a1 = 2.0 * k / a0;
    c.a2 = (alpha - 1.0) / a0;
    switch (m_variant)
    {
    case EVariant::kLowPass:
      c.b0 = (1.0 - k) / (2.0 * a0);
      c.b1 = (1.0 - k) / a0;
      c.b2 = c.b0;
      break;
    case EVariant::kHighPass:
      c.b0 = (1.0 + k) / (2.0 * a0);
      c.b1 = -(1.0 + k) / a0;
      c.b2 = c.b0;
      break;
    case EVariant::kAllPass:
      // The numerator is the denominator in reverse, with b0 = -a2, b1 = -a1 and b2 = 1, which
      // keeps the gain at 1 for all frequencies and changes only the phase.
      c.b0 = (1.0 - alpha) / a0;
      c.b1 = -2.0 * k / a0;
      c.b2 = 1.0;
      break;
    }
  }
  // Tests the weight and not the parity, since an even rounded order such as 4 for 3.25 still runs
  // this stage while it fades. At weight 0 the old coefficients are left in place.
  if (oddMix != 0.0)
  {
    // The bilinear one-pole section with tan(omega / 2) written as s / (1 + k). At omega = pi / 2,
    // d is 2 and the low-pass gets 0.5, 0.5 and a feedback of 0.
    const double d = 1.0 + s + k;
    const double a2 = (1.0 + k - s) / d;
    switch (m_variant)
    {
    case EVariant::kLowPass:
      m_cascade.SetOddStage(s / d, s / d, a2);
      break;
    case EVariant::kHighPass:
      m_cascade.SetOddStage((1.0 + k) / d, -(1.0 + k) / d, a2);
      break;
    case EVariant::kAllPass:
    {
      const double g = (s - 1.0 - k) / d;
      m_cascade.SetOddStage(g, 1.0, -g);
      break;
    }
    }
  }
  m_designChanged = true;
}

void CButterworthFilter::DesignFromValues(const double* values)
{
  Design(values[0] * m_angularFactor, values[1]);
}

void CButterworthFilter::OnInputParamsChanged(const Containers::IConstValueVector<double>& values)
{
  // Both values are read below, and without a sample rate the frequency cannot be turned into an
  // angle.
  if (m_sampleRate == 0.0 || values.GetCount() < 2)
    return;
  const double design[2] = {values.GetValue(0), values.GetValue(1)};
  DesignFromValues(design);
}

void CButterworthFilter::OnSkipSamples(int count)
{
  if (count > 0)
    OnReset();
}

void CButterworthFilter::OnReset()
{
  for (auto& state : m_states)
  {
    for (auto& section : state.GetSections())
      section = {};
    state.OddX1() = 0.0;
    state.OddY1() = 0.0;
  }
}

void CButterworthFilter::OnInitializeProcessing(const FilterInitRecord&, bool)
{
  if (m_sampleRate != 0.0)
    m_angularFactor = 2.0 * std::numbers::pi / m_sampleRate;
  m_io.SetChannels(m_inputsInUse, m_outputsInUse);
  const int statesCount = std::max(std::min(m_inputsInUse, m_outputsInUse), 0);
  m_states.SetSize(statesCount);
  m_states.SetCapacity(statesCount);
  m_statesOrders.SetSize(statesCount);
  m_statesOrders.SetCapacity(statesCount);
  // Room for the largest order, so the designs of a ramp never allocate.
  m_cascade.GetSections().SetCapacity(m_maxOrder / 2);
  m_cascade.GetSections().SetSize(m_maxOrder / 2);
  // States are sized to match the cascade as it stands now, at full section count. With a maximum
  // order of 5 that is two sections, recorded as order 4 or 5 depending on the cascade's odd flag.
  const int order = 2 * (m_maxOrder / 2) + (m_cascade.IsOddOrder() ? 1 : 0);
  for (int channel = 0; channel < statesCount; ++channel)
  {
    m_states[channel].SetOrder(order);
    m_states[channel].GetSections().SetCapacity(m_maxOrder / 2);
    m_statesOrders[channel] = order;
  }
  // The response gets room for every section now, so refreshing the curves
  // later never allocates.
  m_response.SetSampleRate(m_sampleRate);
  (void)m_response.Assign(m_cascade);
  m_designChanged = true;
  m_ramp.Prepare(m_inputParams.GetCount(), 2);
}

void CButterworthFilter::DoProcess(const FilterProcessRecord& record)
{
  const CDenormalsGuard denormals;
  if (!m_io.BeginBlock(*this, record))
  {
    ClearBlockOutputs(record);
    return;
  }
  // Safe to hold for the whole block as a pointer: a redesign during a ramp resizes the sections
  // inside each state, never m_states itself. The transform reads m_cascade directly, so it picks
  // up each new design.
  Algorithm::BiquadFiltersCascadeState<double>* states = m_states.GetData();
  const int statesCount = m_states.GetSize();
  auto transform = [&](double* frame) {
    for (int channel = 0; channel < statesCount; ++channel)
      frame[channel] = m_cascade.ProcessSample(states[channel], frame[channel]);
  };
  RunSampleLoop(m_io, m_ramp, record, transform,
                [&](const CParamsRamp& ramp) { DesignFromValues(ramp.GetValues()); });
  m_io.EndBlock(*this, record);
}

bool CButterworthFilter::UpdateOutputData()
{
  if (!m_designChanged)
    return false;
  m_designChanged = false;
  m_response.SetSampleRate(m_sampleRate);
  // Both curves derive from m_response, so they are marked together, and only if Assign reports a
  // change.
  if (m_response.Assign(m_cascade))
  {
    m_curvesDirty.GetItem(0).SetDirty();
    m_curvesDirty.GetItem(1).SetDirty();
  }
  return true;
}

CButterworthLowPassFilter::CButterworthLowPassFilter(const Create& create)
    : CButterworthFilter(create, EVariant::kLowPass)
{
  // The shared table starts the cutoff at 20 Hz, which suits the high-pass; the low-pass starts at
  // the top of the range instead.
  m_inputParams.GetItem(0).SetDefault(22000.0);
}

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Butterworth LP Filter", "1.1", kCopyright, nullptr, 13);
  return info;
}

CButterworthHighPassFilter::CButterworthHighPassFilter(const Create& create)
    : CButterworthFilter(create, EVariant::kHighPass)
{}

const IConstFilterProductInfo& CButterworthHighPassFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Butterworth HP Filter", "1.1", kCopyright, nullptr, 13);
  return info;
}

CButterworthAllPassFilter::CButterworthAllPassFilter(const Create& create)
    : CButterworthFilter(create, EVariant::kAllPass)
{
  // Replaces "Slope" in the same position, because DesignFromValues takes the order from the
  // second value. The range still ends at the clamped maximum order.
  m_inputParams.GetItem(1) =
      CParamInfo(kInteger, "Amount", "", "", NewDisplay("%.0f"), 0.0, static_cast<double>(GetMaxOrder()), 0.0);
}

const IConstFilterProductInfo& CButterworthAllPassFilter::GetProductInfo() const
{
  static const CFilterProductInfo info(kMaker, "Butterworth AP Filter", "1.1", kCopyright, nullptr, 13);
  return info;
}

} // namespace Korva::Audio::DSP::Filters
