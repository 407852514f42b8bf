#pragma once

#include "Korva/Core/Buffers/Array.h"

#include <cmath>
#include <numbers>

namespace Korva::Audio::DSP::Algorithm {

// One second-order section for
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// (feedback coefficients stored with the sign they are added with).
template <class T>
struct BiquadCoefficients
{
  T b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// One section's history for one channel.
template <class T>
struct BiquadSectionState
{
  T x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Outputs below 2^-1021 in magnitude (every denormal among them) are stored
// as 0, so that a decaying recursion never runs on denormals.
template <class T>
inline T FlushTiny(T value)
{
  return std::fabs(value) < T(0x1p-1021) ? T(0) : value;
}

// One sample through one section: the output, the history moved on.
template <class T>
inline T RunBiquadSection(const BiquadCoefficients<T>& c, BiquadSectionState<T>& s, T x)
{
  const T y = FlushTiny(c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 + c.a1 * s.y1 + c.a2 * s.y2);
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}

// The history of one channel of a cascade.
template <class T>
class BiquadFiltersCascadeState
{
public:
  BiquadFiltersCascadeState() = default;
  explicit BiquadFiltersCascadeState(int order) { SetOrder(order); }

  // Resizes to order / 2 sections (releasing spare capacity), stores the
  // order and zeroes all history: a reset of the channel.
  void SetOrder(int order)
  {
    const int sections = order > 0 ? order / 2 : 0;
    m_sections.SetCapacity(sections);
    m_sections.SetSize(sections);
    for (BiquadSectionState<T>& section : m_sections)
      section = {};
    m_oddX1 = 0;
    m_oddY1 = 0;
    m_order = order;
  }

  int GetOrder() const { return m_order; }
  Core::Array<BiquadSectionState<T>>& GetSections() { return m_sections; }
  const Core::Array<BiquadSectionState<T>>& GetSections() const { return m_sections; }
  T& OddX1() { return m_oddX1; }
  T& OddY1() { return m_oddY1; }

private:
  Core::Array<BiquadSectionState<T>> m_sections;
  T m_oddX1 = 0;
  T m_oddY1 = 0;
  int m_order = 0;
};

// A chain of order / 2 biquads plus an optional first-order stage, with one
// set of coefficients for every channel. Non-integer orders blend the last
// biquad and the first-order stage by their weights:
// - last-section weight m: 0 runs the last biquad at full strength, and as m
//   grows to 1 the biquad fades out (output (1 - m)·H(x) + m·x). The output
//   is continuous in m, so an order just above an integer sounds like that
//   integer order.
// - odd-stage weight o: 0 skips the stage, 1 runs it at full strength
//   (output o·H(x) + (1 - o)·x), whatever the odd-order flag says.
template <class T>
class BiquadFiltersCascadeProc
{
public:
  explicit BiquadFiltersCascadeProc(int order)
      : m_oddOrder((order & 1) != 0), m_poleAngleStep(std::numbers::pi_v<T> / T(order))
  {
    m_sections.SetSize(order > 0 ? order / 2 : 0);
  }
  BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc&) = default;
  BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc&) = default;
  virtual ~BiquadFiltersCascadeProc() = default;

  T ProcessSample(BiquadFiltersCascadeState<T>& state, T x) const
  {
    const int n = m_sections.GetSize();
    const bool blendLast = m_lastSectionWeight != 0 && n > 0;
    const int fullSections = blendLast ? n - 1 : n;
    for (int i = 0; i < fullSections; ++i)
      x = RunSection(m_sections[i], state.GetSections()[i], x);
    if (blendLast)
    {
      const T strength = T(1) - m_lastSectionWeight;
      const T y = RunSection(m_sections[n - 1], state.GetSections()[n - 1], strength * x);
      x = m_lastSectionWeight * x + y;
    }
    if (m_oddStageWeight != 0)
    {
      const T v = m_oddStageWeight * x;
      const T y = FlushTiny(m_oddB0 * v + m_oddB1 * state.OddX1() + m_oddA1 * state.OddY1());
      state.OddX1() = v;
      state.OddY1() = y;
      x = (T(1) - m_oddStageWeight) * x + y;
    }
    return x;
  }

  Core::Array<BiquadCoefficients<T>>& GetSections() { return m_sections; }
  const Core::Array<BiquadCoefficients<T>>& GetSections() const { return m_sections; }
  int GetSectionsCount() const { return m_sections.GetSize(); }

  void SetOddStage(T b0, T b1, T a1)
  {
    m_oddB0 = b0;
    m_oddB1 = b1;
    m_oddA1 = a1;
  }
  T GetOddB0() const { return m_oddB0; }
  T GetOddB1() const { return m_oddB1; }
  T GetOddA1() const { return m_oddA1; }
  bool IsOddOrder() const { return m_oddOrder; }
  void SetOddOrder(bool odd) { m_oddOrder = odd; }

  T GetLastSectionWeight() const { return m_lastSectionWeight; }
  void SetLastSectionWeight(T weight) { m_lastSectionWeight = weight; }
  T GetOddStageWeight() const { return m_oddStageWeight; }
  void SetOddStageWeight(T weight) { m_oddStageWeight = weight; }
  T GetPoleAngleStep() const { return m_poleAngleStep; }

private:
  static T RunSection(const BiquadCoefficients<T>& c, BiquadSectionState<T>& s, T x)
  {
    return RunBiquadSection(c, s, x);
  }

  Core::Array<BiquadCoefficients<T>> m_sections;
  T m_oddB0 = 0, m_oddB1 = 0, m_oddA1 = 0;
  bool m_oddOrder;
  T m_lastSectionWeight = 0;
  T m_oddStageWeight = 0;
  T m_poleAngleStep;
};

// The cascade with the history of every channel inside it.
template <class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
  ButterworthFilterProc(int channelsCount, int order) : BiquadFiltersCascadeProc<T>(order)
  {
    m_channelStates.SetSize(channelsCount > 0 ? channelsCount : 0);
    for (BiquadFiltersCascadeState<T>& state : m_channelStates)
      state.SetOrder(order);
  }

  int GetChannelsCount() const { return m_channelStates.GetSize(); }
  BiquadFiltersCascadeState<T>& GetChannelState(int channel) { return m_channelStates[channel]; }
  T ProcessSample(int channel, T x) { return BiquadFiltersCascadeProc<T>::ProcessSample(m_channelStates[channel], x); }
  using BiquadFiltersCascadeProc<T>::ProcessSample;

private:
  Core::Array<BiquadFiltersCascadeState<T>> m_channelStates;
};

} // namespace Korva::Audio::DSP::Algorithm
