#pragma once

#include "Korva/Audio/DSP/Algorithm/COversampler.h"

namespace Korva::Audio::DSP::Algorithm {

// The pitch detector's front end: up to five 2:1 decimators in cascade, each
// the decimating half-band filter of an oversampling stage, so that the
// autocorrelation runs at a few times the highest pitch it looks for.
class CPitchDecimator
{
public:
  static constexpr int kMaxStages = 5;

  CPitchDecimator();

  // The stages in use; counters of the stages left out start again.
  void SetStagesCount(int stages);
  int GetStagesCount() const { return m_stagesCount; }
  // Both filters of every stage.
  void SetCoefficients(int coefficients, bool steep);

  // Feeds one sample; true, with x replaced by the decimated sample, once
  // in 2^stages calls.
  bool Process(double& x);

private:
  struct Pair
  {
    double samples[2] = {0.0, 0.0};
    int index = 0;
    int counter = 0;
  };

  int m_stagesCount = 0;
  COversamplingStage m_stages[kMaxStages];
  Pair m_pairs[kMaxStages];
};

} // namespace Korva::Audio::DSP::Algorithm
