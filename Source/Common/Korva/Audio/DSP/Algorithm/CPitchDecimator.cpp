/*
 * Runs a sample down a cascade of 2:1 stages: each stage gathers two samples, filters both and
 * hands one result to the next, and the call ends at the first stage whose pair is incomplete.
 */
#include "Korva/Audio/DSP/Algorithm/CPitchDecimator.h"

#include <algorithm>

namespace Korva::Audio::DSP::Algorithm {

CPitchDecimator::CPitchDecimator()
{
  for (COversamplingStage& stage : m_stages)
    stage.Configure(CHalfBandFilter::kMaxCoefficients, 1);
}

void CPitchDecimator::SetStagesCount(int stages)
{
  m_stagesCount = std::clamp(stages, 0, kMaxStages);
  for (int index = m_stagesCount; index < kMaxStages; ++index)
    m_pairs[index].counter = 0;
}

void CPitchDecimator::SetCoefficients(int coefficients, bool steep)
{
  for (COversamplingStage& stage : m_stages)
    stage.SetCoefficients(coefficients, steep);
}

bool CPitchDecimator::Process(double& x)
{
  for (int index = 0; index < m_stagesCount; ++index)
  {
    Pair& pair = m_pairs[index];
    pair.index = (pair.index + 1) & 1;
    pair.samples[pair.index] = x;
    if (++pair.counter != 2)
      return false;
    pair.counter = 0;
    double older = pair.samples[pair.index ^ 1];
    double newer = pair.samples[pair.index];
    CHalfBandFilter& filter = m_stages[index].GetDecimator();
    // Both samples pass through the filter so its history advances at the stage's input rate. With
    // two stages, calls 4, 8 and 12 return true.
    filter.ProcessSample(0, older);
    filter.ProcessSample(0, newer);
    x = older;
  }
  return true;
}

} // namespace Korva::Audio::DSP::Algorithm
