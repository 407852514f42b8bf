#pragma once

#include "Korva/Audio/DSP/Convolution/ConvolverStages.h"
#include "Korva/Audio/DSP/Buffers/IAudioData.h"
#include "Korva/Containers/IConstValueVector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korva::Audio {
class CAudioData;
} // namespace Korva::Audio

namespace Korva::Audio::DSP::Filters {

// How the impulse response is edited before it is convolved, read from the
// convolver's parameters.
struct SImpulseSettings
{
  double shiftFactor = 1.0;
  double mix = 1.0;
  double start = 0.0;
  double length = 1.0;
  double fadeIn = 0.0;
  double fadeInRate = 0.0;
  double fadeOut = 0.0;
  double fadeOutRate = 0.0;
  int normalize = 1;
  float gain = 1.0f;
  bool reverse = false;
};

enum EImpulseNormalize
{
  kNormalizeNone = 0,
  kNormalizeEnergy = 1,
  kNormalizeAmplitude = 2
};

// Values missing from a short vector, or not numbers, keep their defaults;
// values outside a parameter's range are held to it.
SImpulseSettings ReadImpulseSettings(const Containers::IConstValueVector<double>& values);

// The edited response: resampled to sampleRate x shift factor, normalised,
// trimmed, reversed, scaled, faded and with the dry part of the mix folded
// into its first sample. Null when no edit and no resampling applies (the
// source is used as it is); on success length is the edited length and
// peakValue the peak of the resampled response times normalisation and gain.
struct SEditedImpulse
{
  std::unique_ptr<CAudioData> data;
  int64_t length = 0;
  float peakValue = 0.0f;
};
SEditedImpulse EditImpulse(const IAudioData& source, const SImpulseSettings& settings, double sampleRate);

// The index after the last sample above 1e-10 in magnitude.
int64_t EffectiveImpulseLength(const float* samples, int stride, int64_t count);

// The stages of the convolution for a head block (the host's largest block)
// and an effective response length: blocks growing fourfold from the head's,
// the longer ones deferred to the worker.
std::vector<SConvolverStage> ChooseConvolverStages(int headBlock, int64_t effectiveLength);

} // namespace Korva::Audio::DSP::Filters
