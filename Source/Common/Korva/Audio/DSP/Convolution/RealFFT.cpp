#include "Korva/Audio/DSP/Convolution/RealFFT.h"

#include "Korva/Audio/DSP/Convolution/RealFFTKernel.h"
#include "Korva/Core/TargetClones.h"

#include <bit>

namespace Korva::Audio::DSP {

namespace {

// Built for AVX2 with FMA and for the baseline.
KORVA_TARGET_CLONES void TransformDouble(int n, int direction, double* a,
                                            const FFTKernel::TableSource<double>& source)
{
  if (direction >= 0)
    FFTKernel::Forward(a, n, source);
  else
    FFTKernel::Inverse(a, n, source);
}

} // namespace

void RealFFT(int n, int direction, double* a, int* workIndex, double* table)
{
  if (n < 2 || !std::has_single_bit(unsigned(n)))
    return;
  // Rebuilding the twiddles moves the cosines that follow them, so it also
  // invalidates the cosine count.
  if (n > 4 * workIndex[0])
  {
    workIndex[0] = n / 4;
    workIndex[1] = 1;
    if (workIndex[0] >= 2)
      FFTKernel::BuildQuarterWave(table, workIndex[0]);
  }
  if (n > 4 * workIndex[1])
  {
    workIndex[1] = n / 4;
    FFTKernel::BuildRealPassCosines(table + workIndex[0], workIndex[1]);
  }
  const FFTKernel::TableSource<double> source{table, workIndex[0], table + workIndex[0], workIndex[1]};
  TransformDouble(n, direction, a, source);
}

void RealFFTFloat(int n, int direction, float* a)
{
  if (n < 2 || !std::has_single_bit(unsigned(n)))
    return;
  const FFTKernel::RecurrenceSource<float> source;
  if (direction >= 0)
    FFTKernel::Forward(a, n, source);
  else
    FFTKernel::Inverse(a, n, source);
}

} // namespace Korva::Audio::DSP
