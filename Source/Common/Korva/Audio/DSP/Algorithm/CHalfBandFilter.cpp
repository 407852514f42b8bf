/*
 * Low-passes a signal sample by sample by summing two all-pass chains, the second held back by one
 * sample. The coefficients are shared by the channels, while each channel's history sits in its
 * own ChannelState. ProcessSample takes the section count from m_chain0, so a state needs at least
 * that many sections. SetCoefficients leaves the states alone, so FitStates has to follow it
 * before the next sample.
 */
#include "Korva/Audio/DSP/Algorithm/CHalfBandFilter.h"

#include <algorithm>
#include <cmath>

namespace Korva::Audio::DSP::Algorithm {

namespace {

// Per count (1 to 6): chain A0 then chain A1, section 0 first.
constexpr double kNormal[6][2][6] = {
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.07986642623635751, 0.5453536510711322}, {0.28382934487410993, 0.8344118914807379}},
    {{0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
     {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
    {{0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
     {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
    {{0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995, 0.860015542499582},
     {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524772837866754}},
    {{0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
      0.8821858402078155},
     {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
      0.9599687404800694}},
};

// Laid out like kNormal. With one coefficient per chain the two sets are identical, so steep
// changes nothing at count 1.
constexpr double kSteep[6][2][6] = {
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.12073211751675449, 0.6632020224193995}, {0.3903621872345006, 0.890786832653497}},
    {{0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
     {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
    {{0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
     {0.2659685265210946, 0.6651041532634957, 0.8841015085506159, 0.9820054141886075}},
    {{0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
     {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907}},
    {{0.036681502163648017, 0.2746317593794541, 0.5610989697879195, 0.769741833862266, 0.8922608180038789,
      0.962094548378084},
     {0.13654762463195771, 0.42313861743656667, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
      0.9878163707328971}},
};

// Magnitudes below 2^-1021 (zeros and denormals) become +0. One compare of
// the magnitude: no branch for the sign of a signal to mispredict.
inline double Flush(double value)
{
  return std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

inline double RunChain(const double* coefficients, CHalfBandFilter::SectionState* sections, int count, double x)
{
  for (int index = 0; index < count; ++index)
  {
    CHalfBandFilter::SectionState& s = sections[index];
    // The shift goes from oldest to newest, so that afterwards x2 and y2 are two samples old. With
    // a coefficient of 0.5 and a zero state, the input 1, 0, 0 gives 0.5, 0, 0.75.
    s.x2 = s.x1;
    s.x1 = s.x0;
    s.x0 = x;
    s.y2 = s.y1;
    s.y1 = s.y0;
    s.y0 = Flush(coefficients[index] * (x - s.y2) + s.x2);
    x = s.y0;
  }
  return x;
}

void FitChain(Core::Array<CHalfBandFilter::SectionState>& chain, int count)
{
  // Taken before the resize: sections beyond the old size are zeroed, while the ones kept go on
  // with their history.
  const int kept = std::min(chain.GetSize(), count);
  chain.SetSize(count);
  for (int index = kept; index < count; ++index)
    chain[index] = {};
}

} // namespace

CHalfBandFilter::CHalfBandFilter(int channels, int coefficients)
{
  coefficients = std::max(coefficients, 0);
  m_chain0.SetSize(coefficients, 0.0);
  m_chain1.SetSize(coefficients, 0.0);
  m_states.SetSize(std::max(channels, 0), NewState(coefficients));
}

CHalfBandFilter::ChannelState CHalfBandFilter::NewState(int coefficients)
{
  ChannelState state;
  state.chain0.SetSize(coefficients, SectionState{});
  state.chain1.SetSize(coefficients, SectionState{});
  return state;
}

void CHalfBandFilter::SetCoefficients(int count, bool steep)
{
  m_steep = steep;
  // With empty chains RunChain returns its input, so ProcessSample yields the gain times the sum
  // of the current and the previous sample.
  if (steep && count == 0)
  {
    m_chain0.SetSize(0);
    m_chain1.SetSize(0);
    return;
  }
  // A count of 0 gets here only for the normal set; it and 7, for instance, both load the set of 4
  // from table row 3.
  if (count < 1 || count > kMaxCoefficients)
    count = 4;
  const auto& table = steep ? kSteep : kNormal;
  m_chain0.SetSize(count);
  m_chain1.SetSize(count);
  for (int index = 0; index < count; ++index)
  {
    m_chain0[index] = table[count - 1][0][index];
    m_chain1[index] = table[count - 1][1][index];
  }
}

void CHalfBandFilter::SetChannelsCount(int channels)
{
  channels = std::max(channels, 0);
  // Channels that remain keep their history and also their section count, which may differ from
  // that of the new ones until FitStates runs.
  const int kept = std::min(channels, m_states.GetSize());
  m_states.SetSize(kept);
  m_states.SetSize(channels, NewState(GetCoefficientsCount()));
  m_states.SetCapacity(channels);
}

void CHalfBandFilter::FitStates()
{
  for (ChannelState& state : m_states)
  {
    FitChain(state.chain0, m_chain0.GetSize());
    FitChain(state.chain1, m_chain1.GetSize());
  }
}

void CHalfBandFilter::Reset()
{
  for (ChannelState& state : m_states)
  {
    for (SectionState& section : state.chain0)
      section = {};
    for (SectionState& section : state.chain1)
      section = {};
    state.delayed = 0;
  }
}

void CHalfBandFilter::ProcessSample(ChannelState& state, double& x) const
{
  const double in = x;
  const int count = m_chain0.GetSize();
  const double r = RunChain(m_chain0.GetData(), state.chain0.GetData(), count, in);
  // Reads delayed before the next line replaces it; this order is the second chain's one-sample
  // delay. An impulse of 1 through the normal set of 1 with gain 0.5 starts with 0.1182 (0.2365 /
  // 2), then 0.3573 (0.7145 / 2).
  x = Flush((r + state.delayed) * m_gain);
  state.delayed = RunChain(m_chain1.GetData(), state.chain1.GetData(), count, in);
}

} // namespace Korva::Audio::DSP::Algorithm
