// The convolver's impulse editor on hostile settings and samples: the first
// 12 doubles are the parameter values as stored in a preset (any value, not
// only those in range), the rest of the input the samples of a mono response
// at 44.1 kHz, edited for a 48 kHz host.
//
// Oracle: the edited response is never longer than the resampled source, it
// holds only finite samples, and its peak value is finite and not negative.

#include "Korva/Audio/DSP/Filters/Files/ConvolverImpulse.h"
#include "Korva/Audio/IO/CAudioData.h"
#include "Korva/Containers/ValueVector.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Korva::Audio;
using namespace Korva::Audio::DSP::Filters;

namespace {

class CValues : public Korva::Containers::IConstValueVector<double>
{
public:
  explicit CValues(std::vector<double> values) : m_values(std::move(values)) {}
  int GetCount() const override { return static_cast<int>(m_values.size()); }
  double GetValue(int index) const override { return m_values[static_cast<size_t>(index)]; }

private:
  std::vector<double> m_values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  constexpr size_t kParams = 12;
  std::vector<double> values(kParams, 0.0);
  const size_t paramBytes = std::min(size, kParams * sizeof(double));
  std::memcpy(values.data(), data, paramBytes);
  const CValues settingsValues(values);
  const SImpulseSettings settings = ReadImpulseSettings(settingsValues);

  const size_t samples = std::min<size_t>((size - paramBytes) / sizeof(float), 1 << 16);
  CAudioData source;
  if (!source.AllocatePlanar(1, samples))
    return 0;
  source.SetSampleRate(44100.0);
  float* target = source.GetChannels()[0].GetWriteData();
  if (samples > 0)
    std::memcpy(target, data + paramBytes, samples * sizeof(float));
  // Stored audio holds finite samples; the reader of audio files sees to that.
  for (size_t k = 0; k < samples; ++k)
    if (!std::isfinite(target[k]))
      target[k] = 0.0f;

  const SEditedImpulse edited = EditImpulse(source, settings, 48000.0);
  KORVA_FUZZ_CHECK(std::isfinite(edited.peakValue) && edited.peakValue >= 0.0f);
  KORVA_FUZZ_CHECK(edited.length >= 0);
  if (edited.data != nullptr)
  {
    KORVA_FUZZ_CHECK(edited.length <= static_cast<int64_t>(edited.data->GetSamplesCount()));
    const float* out = edited.data->GetChannels()[0].GetReadData();
    for (int64_t k = 0; k < edited.length; ++k)
      KORVA_FUZZ_CHECK(std::isfinite(out[k]));
  }
  return 0;
}
