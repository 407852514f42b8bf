#pragma once

#include "Korva/Audio/DSP/Algorithm/CHalfBandFilter.h"
#include "Korva/Core/Buffers/Array.h"

namespace Korva::Audio::DSP::Algorithm {

// One 2x stage: an interpolating half-band filter (gain 1, making up for the
// inserted zero) and a decimating one (gain 0.5), so the passband gain of
// the stage is 1.
class COversamplingStage
{
public:
  explicit COversamplingStage(int channels = 1, int coefficients = CHalfBandFilter::kMaxCoefficients);

  // Channel count, coefficient count with each filter's own steep flag, and
  // every state fitted to them.
  void Configure(int coefficients, int channels);
  void SetCoefficients(int coefficients, bool steep);
  void Reset();

  CHalfBandFilter& GetInterpolator() { return m_interpolator; }
  CHalfBandFilter& GetDecimator() { return m_decimator; }
  int GetChannelsCount() const { return m_channels; }

private:
  CHalfBandFilter m_interpolator;
  CHalfBandFilter m_decimator;
  int m_channels;
};

// A cascade of 2x stages (factor 2^stages) with one scratch row per stage
// for the frame-wise scheme. It remembers the channel count it was given, so
// stages that SetStages adds hold a state for every channel in use before
// they process.
class COversampler
{
public:
  COversampler(int channels, int stages);

  void SetChannelsCount(int channels, int stages);
  // Stages added here are configured for the channels in use and reset.
  void SetStages(int stages, int coefficients, bool steep);
  void Reset();

  int GetStagesCount() const { return m_stages.GetSize(); }
  int GetChannelsCount() const { return m_channels; }
  COversamplingStage& GetStage(int index) { return m_stages[index]; }
  double* GetScratch(int stage) { return m_scratch[stage].GetData(); }

  // One frame (one value per channel, channels values) through the cascade
  // at the given level, with operation(values, channels) at the innermost
  // rate. Frame-wise scheme: interpolate, run both sub-frames one level
  // deeper, decimate and keep the first of each pair.
  template <class Operation>
  void ProcessFrame(double* frame, int channels, int level, Operation& operation)
  {
    if (level <= 0)
    {
      operation(frame, channels);
      return;
    }
    COversamplingStage& stage = m_stages[level - 1];
    double* second = m_scratch[level - 1].GetData();
    for (int channel = 0; channel < channels; ++channel)
    {
      stage.GetInterpolator().ProcessSample(channel, frame[channel]);
      second[channel] = 0.0;
      stage.GetInterpolator().ProcessSample(channel, second[channel]);
    }
    ProcessFrame(frame, channels, level - 1, operation);
    ProcessFrame(second, channels, level - 1, operation);
    for (int channel = 0; channel < channels; ++channel)
    {
      stage.GetDecimator().ProcessSample(channel, frame[channel]);
      stage.GetDecimator().ProcessSample(channel, second[channel]);
    }
  }

  // One sample of one channel through the cascade at the given level, with
  // operation(x) at the innermost rate: each stage interpolates the sample
  // and an inserted zero, runs both one level deeper and keeps the
  // decimator's output for the first of the pair.
  template <class Operation>
  double ProcessChannelSample(int channel, double x, int level, Operation& operation)
  {
    if (level <= 0)
      return operation(x);
    COversamplingStage& stage = m_stages[level - 1];
    double a = x;
    double b = 0.0;
    stage.GetInterpolator().ProcessSample(channel, a);
    stage.GetInterpolator().ProcessSample(channel, b);
    a = ProcessChannelSample(channel, a, level - 1, operation);
    b = ProcessChannelSample(channel, b, level - 1, operation);
    stage.GetDecimator().ProcessSample(channel, a);
    stage.GetDecimator().ProcessSample(channel, b);
    return a;
  }

private:
  Core::Array<COversamplingStage> m_stages;
  Core::Array<Core::Array<double>> m_scratch;
  int m_channels;
};

} // namespace Korva::Audio::DSP::Algorithm
