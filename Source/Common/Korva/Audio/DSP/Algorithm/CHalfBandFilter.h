#pragma once

#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Algorithm {

// A polyphase IIR half-band low-pass: two chains of second-order all-pass
// sections in z^-2, y[n] = gain (A0(z^2) x[n] + z^-1 A1(z^2) x[n]), each
// section (a + z^-2) / (1 + a z^-2). The coefficients come from two built-in
// sets of 1 to 6 per chain: "normal", and "steep" with the narrower
// transition band. Every set is 3 dB down at a quarter of the rate the
// filter runs at; with gain 0.5 the DC gain is 1.
class CHalfBandFilter
{
public:
  static constexpr int kMaxCoefficients = 6;

  // x[n], x[n-1], x[n-2], y[n], y[n-1], y[n-2].
  struct SectionState
  {
    double x0 = 0, x1 = 0, x2 = 0, y0 = 0, y1 = 0, y2 = 0;
  };
  struct ChannelState
  {
    Core::Array<SectionState> chain0;
    Core::Array<SectionState> chain1;
    // The A1 output for the previous input sample.
    double delayed = 0;
  };

  CHalfBandFilter(int channels, int coefficients);

  // Loads the set of count coefficients per chain; counts outside the
  // table fall back to 4, and the steep set with 0 empties both chains.
  // The channel states are left as they are.
  void SetCoefficients(int count, bool steep);
  void SetChannelsCount(int channels);
  // Sizes every channel state's chains to the coefficient count (new
  // sections zero). Storage is kept, so a later change of the count within
  // it allocates nothing.
  void FitStates();
  void Reset();

  void ProcessSample(ChannelState& state, double& x) const;
  void ProcessSample(int channel, double& x) { ProcessSample(m_states[channel], x); }

  double GetGain() const { return m_gain; }
  void SetGain(double gain) { m_gain = gain; }
  bool IsSteep() const { return m_steep; }
  int GetCoefficientsCount() const { return m_chain0.GetSize(); }
  const Core::Array<double>& GetChain0() const { return m_chain0; }
  const Core::Array<double>& GetChain1() const { return m_chain1; }
  int GetChannelsCount() const { return m_states.GetSize(); }
  ChannelState& GetState(int channel) { return m_states[channel]; }

private:
  static ChannelState NewState(int coefficients);

  Core::Array<double> m_chain0;
  Core::Array<double> m_chain1;
  double m_gain = 0.5;
  bool m_steep = false;
  Core::Array<ChannelState> m_states;
};

} // namespace Korva::Audio::DSP::Algorithm
