#include "Korva/Audio/DSP/Convolution/AudioFFT.h"

#include "Korva/Audio/DSP/Convolution/RealFFT.h"
#include "Korva/Audio/DSP/Convolution/SplitFFTKernel.h"
#include "Korva/Core/TargetClones.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace audiofft {

namespace {

using namespace kernel;

// What one transform of n >= 16 points reads and works in.
struct Plan
{
  const float* transform; // the complex transform's twiddles, or the matrix
  const int* reversedGroups;
  SplitTables split;
  // The complex transform's work arrays and its result.
  float* zr;
  float* zi;
  float* xr;
  float* xi;
};

// The complex transform of the m = n/2 points, by size.
template <bool Inverse, class Source, class Sink>
KORVA_FFT_INLINE void ComplexTransform(const Source& source, int m, const Plan& plan, const Sink& sink)
{
  if (m == 16)
    SmallTransform<4, Inverse, V4>(source, plan.transform, sink);
  else if (m == 32)
    SmallTransform<8, Inverse, V4>(source, plan.transform, sink);
  else if (m == 64)
    SmallTransform<8, Inverse, V8>(source, plan.transform, sink);
  else
    LevelsTransform<Inverse>(source, plan.zr, plan.zi, m, plan.transform, plan.reversedGroups, sink);
}

// Built for AVX2 with FMA and for the baseline.
KORVA_TARGET_CLONES void ForwardTransform(const float* data, float* re, float* im, int n, const Plan& plan)
{
  if (n == kMatrixSize)
  {
    MatrixForward(data, re, im, plan.transform);
    return;
  }
  const int m = n / 2;
  ComplexTransform<false>(PairSource{data}, m, plan, SplitSink{plan.xr, plan.xi});
  ForwardSplit(plan.xr, plan.xi, re, im, m, plan.split);
  const float* xr = plan.xr;
  const float* xi = plan.xi;
  re[0] = xr[0] + xi[0];
  re[m] = xr[0] - xi[0];
  im[0] = 0.0f;
  im[m] = 0.0f;
  re[m / 2] = xr[m / 2];
  im[m / 2] = -xi[m / 2];
}

KORVA_TARGET_CLONES void InverseTransform(float* data, const float* re, const float* im, int n, const Plan& plan)
{
  if (n == kMatrixSize)
  {
    MatrixInverse(data, re, im, plan.transform);
    return;
  }
  const int m = n / 2;
  float* zr = plan.zr;
  float* zi = plan.zi;
  InverseSplit(re, im, zr, zi, m, plan.split);
  const float half = plan.split.half, scale = 2 * half;
  zr[0] = half * (re[0] + re[m]);
  zi[0] = half * (re[0] - re[m]);
  zr[m / 2] = scale * re[m / 2];
  zi[m / 2] = -scale * im[m / 2];
  ComplexTransform<true>(SplitSource{zr, zi}, m, plan, PairSink{data});
}

float Cosine(double turns)
{
  return float(std::cos(2 * std::numbers::pi * turns));
}

float MinusSine(double turns)
{
  return float(-std::sin(2 * std::numbers::pi * turns));
}

// e^{-2πi·p·j/span} for the powers p = 1..radix-1 of a level, in the order
// the level reads them (see LoadTwiddles).
void AddLevelTwiddles(detail::CacheLineVector<float>& table, int span, int radix, int lanes)
{
  const int count = span / radix;
  for (int first = 0; first < count; first += lanes)
    for (int power = 1; power < radix; ++power)
      for (int part = 0; part < 2; ++part)
        for (int j = first; j < first + lanes; ++j)
        {
          const double turns = double(power * j) / span;
          table.push_back(part == 0 ? Cosine(turns) : MinusSine(turns));
        }
}

// e^{-2πi·c·k1/m} for k1 = 1 .. rows-1 and the lanes c, as SmallTransform
// reads them.
void AddSmallTransformTwiddles(detail::CacheLineVector<float>& table, int m, int rows, int lanes)
{
  for (int k1 = 1; k1 < rows; ++k1)
    for (int part = 0; part < 2; ++part)
      for (int c = 0; c < lanes; ++c)
      {
        const double turns = double(c * k1) / m;
        table.push_back(part == 0 ? Cosine(turns) : MinusSine(turns));
      }
}

// The tables of MatrixForward and MatrixInverse.
void AddMatrix(detail::CacheLineVector<float>& table)
{
  constexpr int n = kMatrixSize;
  for (int j = 0; j < n; ++j)
    for (int part = 0; part < 2; ++part)
      for (int k = 0; k < n / 2; ++k)
      {
        const double turns = double(j * k % n) / n;
        // sin(0) stays +0, so that im[0] sums to +0.
        table.push_back(part == 0 ? Cosine(turns) : (k == 0 ? 0.0f : MinusSine(turns)));
      }
  // x[j] = (re[0] + (-1)^j·re[n/2] + 2·Σ_{0<k<n/2} re[k]·cos - im[k]·sin)/n.
  for (int term = 0; term < n; ++term)
  {
    const bool real = term <= n / 2;
    const int k = real ? term : term - n / 2;
    const double weight = (k == 0 || k == n / 2 ? 1.0 : 2.0) / n;
    for (int j = 0; j < n; ++j)
    {
      const double turns = double(j * k % n) / n;
      const double angle = 2 * std::numbers::pi * turns;
      table.push_back(float(real ? weight * std::cos(angle) : -weight * std::sin(angle)));
    }
  }
}

// The plan of a transform of n >= 16 points, the inverse's or the
// forward's. The 16-point transform reads only its matrix: it has neither a
// work buffer nor split pass tables to point into (an offset from their null
// data would be undefined).
Plan MakePlan(size_t n, const detail::CacheLineVector<float>& transform, const std::vector<int>& reversedGroups,
              const detail::CacheLineVector<float>& splitPass, detail::CacheLineVector<float>& buffer, int gap,
              bool inverse)
{
  Plan plan{transform.data(), reversedGroups.data(), {}, nullptr, nullptr, nullptr, nullptr};
  if (buffer.empty())
    return plan;
  const int m = int(n / 2);
  const float* tables = splitPass.data() + (inverse ? m : 0);
  plan.split = {tables, tables + m / 2, inverse ? 0.5f / float(m) : 0.5f};
  const int stride = m + gap;
  plan.zr = buffer.data();
  plan.zi = plan.zr + stride;
  plan.xr = plan.zr + 2 * stride;
  plan.xi = plan.zr + 3 * stride;
  return plan;
}

} // namespace

void OouraFFT::init(size_t size)
{
  // Only powers of two of at least 2 can be transformed; any other size
  // leaves the object empty.
  if (size < 2 || size > (size_t(1) << 30) || !std::has_single_bit(size))
    size = 0;
  if (size == m_size)
    return;
  m_size = size;
  m_packedIndex = {};
  m_packedTable = {};
  m_packedBuffer = {};
  m_reversedGroups = {};
  m_transform = {};
  m_splitPass = {};
  m_buffer = {};
  if (size == 0)
    return;
  if (size < size_t(kSmallestSplitSize))
    InitPacked();
  else
    InitSplit();
}

void OouraFFT::InitPacked()
{
  const size_t m = m_size / 2;
  m_packedBuffer.assign(m_size, 0.0);
  m_packedIndex.assign(size_t(std::sqrt(double(m))) + 2, 0);
  m_packedTable.assign(m, 0.0);
}

void OouraFFT::InitSplit()
{
  const int n = int(m_size);
  const int m = n / 2;
  if (n == kMatrixSize)
  {
    AddMatrix(m_transform);
    return;
  }
  m_buffer.assign(4 * size_t(m + kBufferGap), 0.0f);
  if (m == 16)
    AddSmallTransformTwiddles(m_transform, m, 4, 4);
  else if (m == 32)
    AddSmallTransformTwiddles(m_transform, m, 8, 4);
  else if (m == 64)
    AddSmallTransformTwiddles(m_transform, m, 8, 8);
  else
  {
    // rev c for the groups c of B blocks of 16 points that the last levels
    // take at once, rev over log2(m/16/B) bits.
    const int groups = m / 16 / LastLevelsLanes(m);
    const int groupBits = std::countr_zero(unsigned(groups));
    m_reversedGroups.resize(size_t(groups));
    for (int c = 0; c < groups; ++c)
    {
      int reversed = 0;
      for (int bit = 0; bit < groupBits; ++bit)
        reversed |= ((c >> bit) & 1) << (groupBits - 1 - bit);
      m_reversedGroups[size_t(c)] = reversed;
    }
    int span = m;
    for (int bitsLeft = std::countr_zero(unsigned(m)) - 4; bitsLeft > 0;)
    {
      const int bits = LevelBits(bitsLeft, span);
      AddLevelTwiddles(m_transform, span, 1 << bits, 8);
      span >>= bits;
      bitsLeft -= bits;
    }
    // The span-16 level inside the last two, four lanes wide.
    AddLevelTwiddles(m_transform, 16, 4, 4);
  }
  m_splitPass.assign(2 * size_t(m), 0.0f);
  for (int k = 0; k < m / 2; ++k)
  {
    const double angle = 2 * std::numbers::pi * k / n;
    for (const int table : {0, 1})
    {
      const double half = table == 0 ? 0.5 : 0.5 / m;
      m_splitPass[size_t(table * m + k)] = float(half * std::cos(angle));
      m_splitPass[size_t(table * m + m / 2 + k)] = float(half * std::sin(angle));
    }
  }
}

void OouraFFT::fft(const float* data, float* re, float* im)
{
  if (m_size == 0)
    return;
  const int n = int(m_size);
  const int m = n / 2;
  if (n < kSmallestSplitSize)
  {
    double* buffer = m_packedBuffer.data();
    for (int j = 0; j < n; ++j)
      buffer[j] = data[j];
    Korva::Audio::DSP::RealFFT(n, 1, buffer, m_packedIndex.data(), m_packedTable.data());
    for (int k = 0; k < m; ++k)
    {
      re[k] = float(buffer[2 * k]);
      im[k] = float(-buffer[2 * k + 1]);
    }
    re[m] = float(buffer[1]);
    im[0] = 0.0f;
    im[m] = 0.0f;
    return;
  }
  ForwardTransform(data, re, im, n,
                   MakePlan(m_size, m_transform, m_reversedGroups, m_splitPass, m_buffer, kBufferGap, false));
}

void OouraFFT::ifft(float* data, const float* re, const float* im)
{
  if (m_size == 0)
    return;
  const int n = int(m_size);
  const int m = n / 2;
  if (n < kSmallestSplitSize)
  {
    double* buffer = m_packedBuffer.data();
    for (int k = 0; k < m; ++k)
    {
      buffer[2 * k] = re[k];
      buffer[2 * k + 1] = -double(im[k]);
    }
    buffer[1] = re[m];
    Korva::Audio::DSP::RealFFT(n, -1, buffer, m_packedIndex.data(), m_packedTable.data());
    for (int j = 0; j < n; ++j)
      data[j] = float(buffer[j] * 2.0 / n);
    return;
  }
  InverseTransform(data, re, im, n,
                   MakePlan(m_size, m_transform, m_reversedGroups, m_splitPass, m_buffer, kBufferGap, true));
}

AudioFFT::AudioFFT() : m_impl(std::make_unique<OouraFFT>()) {}

AudioFFT::~AudioFFT() = default;

void AudioFFT::init(size_t size)
{
  m_impl->init(size);
}

void AudioFFT::fft(const float* data, float* re, float* im)
{
  m_impl->fft(data, re, im);
}

void AudioFFT::ifft(float* data, const float* re, const float* im)
{
  m_impl->ifft(data, re, im);
}

} // namespace audiofft
