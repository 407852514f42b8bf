#pragma once

#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Algorithm {

// The pitch detector's core: a running autocorrelation of the decimated
// signal over a range of lags, each lag a one-pole average of x[n] x[n - j],
// and the period found as the first strong peak of the normalised
// correlation. The lag range and the smoothing are shared by all channels;
// each channel keeps its ring and sums in a ChannelState.
class CPitchAnalysis
{
public:
  struct ChannelState
  {
    int writeIndex = 0;
    int mask = 0;
    Core::Array<double> ring;
    // The correlation at each lag over the correlation at lag 0.
    Core::Array<double> normalised;
    Core::Array<double> accumulators;

    // A ring of more than lags samples and lags sums, all zero.
    void Size(int lags);
    // One decimated sample into the ring and the sums of lags 0 and
    // [minLag, maxLag).
    void Add(double x, const CPitchAnalysis& analysis);
    // The period in analysis samples, fractional, within [minLag, maxLag);
    // 0 when there is none.
    double EstimatePeriod(int minLag, int maxLag, double threshold);
    // The normalised correlation at a fractional lag; 0 beyond the array.
    double ClarityAt(double lag) const;
  };

  // Lags [0, lags) may be used: the smoothing of each is that of a
  // lags-sample average until SetRange narrows it.
  void Size(int lags);
  int GetCapacity() const { return m_smoothing.GetSize(); }
  // Lags 1 to maxLag - 1 (kept within the sized lags), averaged over about
  // 0.9 + 0.1 maxLag analysis samples, with the peak threshold 0.9.
  void SetRange(int maxLag);

  int GetMinLag() const { return m_minLag; }
  int GetMaxLag() const { return m_maxLag; }
  double GetThreshold() const { return m_threshold; }
  double GetSmoothing(int lag) const { return m_smoothing[lag]; }

private:
  int m_minLag = 0;
  int m_maxLag = 0;
  double m_threshold = 0.0;
  Core::Array<double> m_smoothing;
};

} // namespace Korva::Audio::DSP::Algorithm
