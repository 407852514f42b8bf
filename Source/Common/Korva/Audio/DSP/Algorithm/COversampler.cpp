/*
 * Builds and resizes a cascade of 2x stages, each pairing an interpolator with a decimator, and
 * keeps the filters' states in step with the channel and coefficient counts. SetChannelsCount
 * returns every stage to kMaxCoefficients, so a count chosen through SetStages has to be set again
 * after it. The templates in the header then run samples through the stages.
 */
#include "Korva/Audio/DSP/Algorithm/COversampler.h"

#include <algorithm>

namespace Korva::Audio::DSP::Algorithm {

COversamplingStage::COversamplingStage(int channels, int coefficients)
    : m_interpolator(channels, coefficients), m_decimator(channels, coefficients), m_channels(std::max(channels, 0))
{
  m_interpolator.SetGain(1.0);
}

void COversamplingStage::Configure(int coefficients, int channels)
{
  // Fitting comes last: channels that were kept still have their old section count, while
  // ProcessSample would index by the new one.
  for (CHalfBandFilter* filter : {&m_interpolator, &m_decimator})
  {
    filter->SetChannelsCount(channels);
    filter->SetCoefficients(coefficients, filter->IsSteep());
    filter->FitStates();
  }
  m_channels = std::max(channels, 0);
}

void COversamplingStage::SetCoefficients(int coefficients, bool steep)
{
  m_interpolator.SetCoefficients(coefficients, steep);
  m_decimator.SetCoefficients(coefficients, steep);
  // Fitting keeps the states of sections that stay; a changed count must
  // never leave the filters reading past their states.
  m_interpolator.FitStates();
  m_decimator.FitStates();
}

void COversamplingStage::Reset()
{
  m_interpolator.Reset();
  m_decimator.Reset();
}

COversampler::COversampler(int channels, int stages) : m_channels(std::max(channels, 0))
{
  SetChannelsCount(channels, stages);
}

void COversampler::SetChannelsCount(int channels, int stages)
{
  m_channels = std::max(channels, 0);
  stages = std::max(stages, 0);
  m_stages.SetSize(stages, COversamplingStage(1, CHalfBandFilter::kMaxCoefficients));
  m_stages.SetCapacity(stages);
  for (COversamplingStage& stage : m_stages)
    stage.Configure(CHalfBandFilter::kMaxCoefficients, m_channels);
  m_scratch.SetSize(stages, Core::Array<double>());
  m_scratch.SetCapacity(stages);
  for (Core::Array<double>& row : m_scratch)
  {
    row.SetSize(m_channels, 0.0);
    row.SetCapacity(m_channels);
  }
}

void COversampler::SetStages(int stages, int coefficients, bool steep)
{
  stages = std::max(stages, 0);
  const int before = m_stages.GetSize();
  if (stages < before)
    m_stages.SetSize(stages);
  for (int index = before; index < stages; ++index)
  {
    // The stage is appended with six sections per chain, so the count set below finds its storage
    // there, as does a later rise.
    COversamplingStage stage(1, CHalfBandFilter::kMaxCoefficients);
    stage.Configure(CHalfBandFilter::kMaxCoefficients, m_channels);
    stage.Reset();
    m_stages.SetSize(index + 1, stage);
  }
  for (COversamplingStage& stage : m_stages)
    stage.SetCoefficients(coefficients, steep);
}

// The scratch rows need no clearing, since ProcessFrame writes each value before reading it.
void COversampler::Reset()
{
  for (COversamplingStage& stage : m_stages)
    stage.Reset();
}

} // namespace Korva::Audio::DSP::Algorithm
