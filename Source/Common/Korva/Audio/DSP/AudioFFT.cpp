#include "Korva/Audio/DSP/AudioFFT.h"

#include "Korva/Audio/DSP/RealFFT.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace audiofft {

namespace {

// Four doubles processed together; on machines without wide registers the
// compiler splits each operation in two. Vectors are read and written in
// place through unaligned, aliasing views and never passed by value, so no
// function's calling convention depends on the instruction set.
typedef double Vec __attribute__((vector_size(32)));
typedef float V4f __attribute__((vector_size(16)));
typedef float V8f __attribute__((vector_size(32)));
typedef double UnalignedVec __attribute__((vector_size(32), aligned(8), may_alias));
typedef float UnalignedV4f __attribute__((vector_size(16), aligned(4), may_alias));
typedef float UnalignedV8f __attribute__((vector_size(32), aligned(4), may_alias));

// Inlined into each build of the transforms, so that each is compiled for
// that build's instruction set.
#define KORVA_FFT_INLINE inline __attribute__((always_inline))

KORVA_FFT_INLINE const UnalignedVec& Load(const double* p)
{
  return *reinterpret_cast<const UnalignedVec*>(p);
}

KORVA_FFT_INLINE void Store(double* p, const Vec& v)
{
  *reinterpret_cast<UnalignedVec*>(p) = v;
}

#define KORVA_FFT_REVERSED(v) __builtin_shufflevector((v), (v), 3, 2, 1, 0)
#define KORVA_FFT_LOAD_FLOATS(p) __builtin_convertvector(*reinterpret_cast<const UnalignedV4f*>(p), Vec)

KORVA_FFT_INLINE void StoreFloats(float* p, const Vec& v)
{
  *reinterpret_cast<UnalignedV4f*>(p) = __builtin_convertvector(v, V4f);
}

// Radix-4 decimation in frequency over split arrays; the middle outputs are
// exchanged so that the whole transform ends in bit-reversed order. tw holds
// w1, w2, w3 (real parts then imaginary parts, q entries each) of e^{-2πij/span}.
template <bool Inverse>
KORVA_FFT_INLINE void WideStage(double* re, double* im, int m, int span, const double* tw)
{
  const int q = span / 4;
  const double* w1r = tw;
  const double* w1i = tw + q;
  const double* w2r = tw + 2 * q;
  const double* w2i = tw + 3 * q;
  const double* w3r = tw + 4 * q;
  const double* w3i = tw + 5 * q;
  for (int base = 0; base < m; base += span)
  {
    double* r0 = re + base;
    double* i0 = im + base;
    for (int j = 0; j < q; j += 4)
    {
      const Vec a0r = Load(r0 + j), a0i = Load(i0 + j);
      const Vec a1r = Load(r0 + q + j), a1i = Load(i0 + q + j);
      const Vec a2r = Load(r0 + 2 * q + j), a2i = Load(i0 + 2 * q + j);
      const Vec a3r = Load(r0 + 3 * q + j), a3i = Load(i0 + 3 * q + j);
      const Vec t0r = a0r + a2r, t0i = a0i + a2i;
      const Vec t1r = a0r - a2r, t1i = a0i - a2i;
      const Vec t2r = a1r + a3r, t2i = a1i + a3i;
      const Vec dr = a1r - a3r, di = a1i - a3i;
      // ∓i·(a1 - a3): -i forward, +i inverse.
      const Vec t3r = Inverse ? -di : di;
      const Vec t3i = Inverse ? dr : -dr;
      const Vec y1r = t1r + t3r, y1i = t1i + t3i;
      const Vec y2r = t0r - t2r, y2i = t0i - t2i;
      const Vec y3r = t1r - t3r, y3i = t1i - t3i;
      Store(r0 + j, t0r + t2r);
      Store(i0 + j, t0i + t2i);
      // The inverse multiplies by the conjugate twiddles.
      const Vec v1r = Load(w1r + j), v1i = Inverse ? -Load(w1i + j) : Load(w1i + j);
      const Vec v2r = Load(w2r + j), v2i = Inverse ? -Load(w2i + j) : Load(w2i + j);
      const Vec v3r = Load(w3r + j), v3i = Inverse ? -Load(w3i + j) : Load(w3i + j);
      Store(r0 + q + j, y2r * v2r - y2i * v2i);
      Store(i0 + q + j, y2r * v2i + y2i * v2r);
      Store(r0 + 2 * q + j, y1r * v1r - y1i * v1i);
      Store(i0 + 2 * q + j, y1r * v1i + y1i * v1r);
      Store(r0 + 3 * q + j, y3r * v3r - y3i * v3i);
      Store(i0 + 3 * q + j, y3r * v3i + y3i * v3r);
    }
  }
}

// The first level when log2 m is odd: radix-2 decimation in frequency (the
// even frequencies stay in the first half, the odd ones go to the second, as
// bit reversal has them). tw holds e^{-2πij/m}, real parts then imaginary
// parts, m/2 entries each.
template <bool Inverse>
KORVA_FFT_INLINE void FirstRadixTwo(double* re, double* im, int m, const double* tw)
{
  const int half = m / 2;
  for (int j = 0; j < half; j += 4)
  {
    const Vec ar = Load(re + j), ai = Load(im + j), br = Load(re + half + j), bi = Load(im + half + j);
    const Vec dr = ar - br, di = ai - bi;
    const Vec wr = Load(tw + j), wi = Inverse ? -Load(tw + half + j) : Load(tw + half + j);
    Store(re + j, ar + br);
    Store(im + j, ai + bi);
    Store(re + half + j, dr * wr - di * wi);
    Store(im + half + j, dr * wi + di * wr);
  }
}

// Exchanges rows and columns of the 4x4 block held by four vectors.
KORVA_FFT_INLINE void Transpose(Vec& v0, Vec& v1, Vec& v2, Vec& v3)
{
  const Vec t0 = __builtin_shufflevector(v0, v1, 0, 4, 2, 6);
  const Vec t1 = __builtin_shufflevector(v0, v1, 1, 5, 3, 7);
  const Vec t2 = __builtin_shufflevector(v2, v3, 0, 4, 2, 6);
  const Vec t3 = __builtin_shufflevector(v2, v3, 1, 5, 3, 7);
  v0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  v1 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  v2 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  v3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The last level: radix-4 of span 4, no twiddles, four groups at a time
// (transposed so that each lane holds one group).
template <bool Inverse>
KORVA_FFT_INLINE void LastFour(double* re, double* im, int m)
{
  for (int base = 0; base < m; base += 16)
  {
    double* r = re + base;
    double* i = im + base;
    Vec a0r = Load(r), a1r = Load(r + 4), a2r = Load(r + 8), a3r = Load(r + 12);
    Vec a0i = Load(i), a1i = Load(i + 4), a2i = Load(i + 8), a3i = Load(i + 12);
    Transpose(a0r, a1r, a2r, a3r);
    Transpose(a0i, a1i, a2i, a3i);
    const Vec t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
    const Vec t2r = a1r + a3r, t2i = a1i + a3i, dr = a1r - a3r, di = a1i - a3i;
    const Vec t3r = Inverse ? -di : di, t3i = Inverse ? dr : -dr;
    Vec y0r = t0r + t2r, y0i = t0i + t2i;
    Vec y1r = t0r - t2r, y1i = t0i - t2i;
    Vec y2r = t1r + t3r, y2i = t1i + t3i;
    Vec y3r = t1r - t3r, y3i = t1i - t3i;
    Transpose(y0r, y1r, y2r, y3r);
    Transpose(y0i, y1i, y2i, y3i);
    Store(r, y0r);
    Store(r + 4, y1r);
    Store(r + 8, y2r);
    Store(r + 12, y3r);
    Store(i, y0i);
    Store(i + 4, y1i);
    Store(i + 8, y2i);
    Store(i + 12, y3i);
  }
}

// The complex transform of m >= 16 points in bit-reversed order: a radix-2
// level first when log2 m is odd, radix-4 levels down to span 4.
template <bool Inverse>
KORVA_FFT_INLINE void ComplexTransform(double* re, double* im, int m, const double* stages)
{
  int span = m;
  if ((std::countr_zero(unsigned(m)) & 1) != 0)
  {
    FirstRadixTwo<Inverse>(re, im, m, stages);
    stages += m;
    span = m / 2;
  }
  for (; span >= 16; span /= 4)
  {
    WideStage<Inverse>(re, im, m, span, stages);
    stages += 6 * (span / 4);
  }
  LastFour<Inverse>(re, im, m);
}

KORVA_FFT_INLINE void BitReverse(double* re, double* im, const int* swaps, int swapsCount)
{
  for (int s = 0; s < swapsCount; ++s)
  {
    const int a = swaps[2 * s], b = swaps[2 * s + 1];
    std::swap(re[a], re[b]);
    std::swap(im[a], im[b]);
  }
}

// The tables a transform of n >= 16 points reads.
struct Tables
{
  const double* stages;
  const int* swaps;
  int swapsCount;
  const double* halfCos; // cos(2πk/n)/2, k < n/4
  const double* halfSin; // sin(2πk/n)/2
};

// Forward split: A = Z[k], B = conj Z[m-k], E = (A + B)/2, D = A - B,
// F = (hs + i·hc)·D; X[k] = E - F and X[m-k] = conj(E + F).
KORVA_FFT_INLINE void ForwardSplit(const double* zr, const double* zi, float* re, float* im, int m, const Tables& t)
{
  const int quarter = m / 2;
  int k = 1;
  for (; k + 4 <= quarter; k += 4)
  {
    const Vec ar = Load(zr + k), ai = Load(zi + k);
    const Vec br = KORVA_FFT_REVERSED(Load(zr + m - k - 3)), bi = -KORVA_FFT_REVERSED(Load(zi + m - k - 3));
    const Vec er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const Vec dr = ar - br, di = ai - bi;
    const Vec hc = Load(t.halfCos + k), hs = Load(t.halfSin + k);
    const Vec fr = hs * dr - hc * di, fi = hs * di + hc * dr;
    StoreFloats(re + k, er - fr);
    StoreFloats(im + k, ei - fi);
    StoreFloats(re + m - k - 3, KORVA_FFT_REVERSED(er + fr));
    StoreFloats(im + m - k - 3, -KORVA_FFT_REVERSED(ei + fi));
  }
  for (; k < quarter; ++k)
  {
    const double ar = zr[k], ai = zi[k], br = zr[m - k], bi = -zi[m - k];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const double dr = ar - br, di = ai - bi;
    const double hc = t.halfCos[k], hs = t.halfSin[k];
    const double fr = hs * dr - hc * di, fi = hs * di + hc * dr;
    re[k] = float(er - fr);
    im[k] = float(ei - fi);
    re[m - k] = float(er + fr);
    im[m - k] = float(-(ei + fi));
  }
}

// Inverse split: X = X[k], Y = conj X[m-k], E = (X + Y)/2, D = X - Y,
// F = (hs - i·hc)·D; Z[k] = E - F and Z[m-k] = conj(E + F).
KORVA_FFT_INLINE void InverseSplit(const float* re, const float* im, double* zr, double* zi, int m, const Tables& t)
{
  const int quarter = m / 2;
  int k = 1;
  for (; k + 4 <= quarter; k += 4)
  {
    const Vec xr = KORVA_FFT_LOAD_FLOATS(re + k), xi = KORVA_FFT_LOAD_FLOATS(im + k);
    const Vec yr = KORVA_FFT_REVERSED(KORVA_FFT_LOAD_FLOATS(re + m - k - 3)), yi = -KORVA_FFT_REVERSED(KORVA_FFT_LOAD_FLOATS(im + m - k - 3));
    const Vec er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
    const Vec dr = xr - yr, di = xi - yi;
    const Vec hc = Load(t.halfCos + k), hs = Load(t.halfSin + k);
    const Vec fr = hs * dr + hc * di, fi = hs * di - hc * dr;
    Store(zr + k, er - fr);
    Store(zi + k, ei - fi);
    Store(zr + m - k - 3, KORVA_FFT_REVERSED(er + fr));
    Store(zi + m - k - 3, -KORVA_FFT_REVERSED(ei + fi));
  }
  for (; k < quarter; ++k)
  {
    const double xr = re[k], xi = im[k], yr = re[m - k], yi = -double(im[m - k]);
    const double er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
    const double dr = xr - yr, di = xi - yi;
    const double hc = t.halfCos[k], hs = t.halfSin[k];
    const double fr = hs * dr + hc * di, fi = hs * di - hc * dr;
    zr[k] = er - fr;
    zi[k] = ei - fi;
    zr[m - k] = er + fr;
    zi[m - k] = -(ei + fi);
  }
}

// The transforms are built twice, for AVX2 with FMA and for the baseline
// instruction set; the loader picks the one the processor runs.
#if defined(__SANITIZE_THREAD__)
// The loader runs the resolver that picks a clone before ThreadSanitizer's
// runtime is up, and the instrumented resolver crashes: one build there.
#define KORVA_FFT_TARGETS
#else
#define KORVA_FFT_TARGETS __attribute__((target_clones("avx2,fma", "default")))
#endif

KORVA_FFT_TARGETS void ForwardTransform(const float* data, float* re, float* im, int n, double* zr, double* zi,
                                        const Tables& t)
{
  const int m = n / 2;
  for (int j = 0; j < m; j += 4)
  {
    const V8f pairs = *reinterpret_cast<const UnalignedV8f*>(data + 2 * j);
    Store(zr + j, __builtin_convertvector(__builtin_shufflevector(pairs, pairs, 0, 2, 4, 6), Vec));
    Store(zi + j, __builtin_convertvector(__builtin_shufflevector(pairs, pairs, 1, 3, 5, 7), Vec));
  }
  ComplexTransform<false>(zr, zi, m, t.stages);
  BitReverse(zr, zi, t.swaps, t.swapsCount);
  re[0] = float(zr[0] + zi[0]);
  re[m] = float(zr[0] - zi[0]);
  im[0] = 0.0f;
  im[m] = 0.0f;
  ForwardSplit(zr, zi, re, im, m, t);
  re[m / 2] = float(zr[m / 2]);
  im[m / 2] = float(-zi[m / 2]);
}

KORVA_FFT_TARGETS void InverseTransform(float* data, const float* re, const float* im, int n, double* zr, double* zi,
                                        const Tables& t)
{
  const int m = n / 2;
  zr[0] = 0.5 * (double(re[0]) + double(re[m]));
  zi[0] = 0.5 * (double(re[0]) - double(re[m]));
  InverseSplit(re, im, zr, zi, m, t);
  zr[m / 2] = re[m / 2];
  zi[m / 2] = -double(im[m / 2]);
  ComplexTransform<true>(zr, zi, m, t.stages);
  BitReverse(zr, zi, t.swaps, t.swapsCount);
  const Vec scale = Vec{} + 1.0 / m;
  for (int j = 0; j < m; j += 4)
  {
    const V4f r = __builtin_convertvector(Load(zr + j) * scale, V4f);
    const V4f i = __builtin_convertvector(Load(zi + j) * scale, V4f);
    const V8f pairs = __builtin_shufflevector(r, i, 0, 4, 1, 5, 2, 6, 3, 7);
    *reinterpret_cast<UnalignedV8f*>(data + 2 * j) = pairs;
  }
}


// Sizes below 16 go through the packed transform of the library.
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
  m_swaps = {};
  m_stages = {};
  m_splitPass = {};
  m_buffer = {};
  if (size == 0)
    return;
  m_buffer.assign(size, 0.0);
  const int n = int(size);
  const int m = n / 2;
  if (n < kSmallestSplitSize)
    return;

  for (int i = 0, j = 0; i < m; ++i)
  {
    if (i < j)
    {
      m_swaps.push_back(i);
      m_swaps.push_back(j);
    }
    int bit = m >> 1;
    while ((j & bit) != 0)
    {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }

  // e^{-2πi·p·j/span} for the powers p a stage multiplies by, real parts
  // then imaginary parts.
  const auto addTwiddles = [this](int span, int count, int power) {
    const size_t first = m_stages.size();
    m_stages.resize(first + size_t(2 * count));
    for (int j = 0; j < count; ++j)
    {
      const double angle = 2 * std::numbers::pi * double(power * j) / span;
      m_stages[first + size_t(j)] = std::cos(angle);
      m_stages[first + size_t(count + j)] = -std::sin(angle);
    }
  };
  int span = m;
  if ((std::countr_zero(unsigned(m)) & 1) != 0)
  {
    addTwiddles(m, m / 2, 1);
    span = m / 2;
  }
  for (; span >= 16; span /= 4)
    for (int power = 1; power <= 3; ++power)
      addTwiddles(span, span / 4, power);

  m_splitPass.assign(size_t(m), 0.0);
  for (int k = 0; k < m / 2; ++k)
  {
    const double angle = 2 * std::numbers::pi * k / n;
    m_splitPass[size_t(k)] = 0.5 * std::cos(angle);
    m_splitPass[size_t(m / 2 + k)] = 0.5 * std::sin(angle);
  }
}

void OouraFFT::fft(const float* data, float* re, float* im)
{
  if (m_size == 0)
    return;
  const int n = int(m_size);
  const int m = n / 2;
  double* buffer = m_buffer.data();
  if (n < kSmallestSplitSize)
  {
    // Tiny sizes: the packed transform, with tables small enough for the stack.
    int workIndex[4] = {};
    double table[8];
    for (int j = 0; j < n; ++j)
      buffer[j] = data[j];
    Korva::Audio::DSP::RealFFT(n, 1, buffer, workIndex, table);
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
  const Tables tables{m_stages.data(), m_swaps.data(), int(m_swaps.size() / 2), m_splitPass.data(),
                      m_splitPass.data() + m / 2};
  ForwardTransform(data, re, im, n, buffer, buffer + m, tables);
}

void OouraFFT::ifft(float* data, const float* re, const float* im)
{
  if (m_size == 0)
    return;
  const int n = int(m_size);
  const int m = n / 2;
  double* buffer = m_buffer.data();
  if (n < kSmallestSplitSize)
  {
    int workIndex[4] = {};
    double table[8];
    for (int k = 0; k < m; ++k)
    {
      buffer[2 * k] = re[k];
      buffer[2 * k + 1] = -double(im[k]);
    }
    buffer[1] = re[m];
    Korva::Audio::DSP::RealFFT(n, -1, buffer, workIndex, table);
    for (int j = 0; j < n; ++j)
      data[j] = float(buffer[j] * 2.0 / n);
    return;
  }
  const Tables tables{m_stages.data(), m_swaps.data(), int(m_swaps.size() / 2), m_splitPass.data(),
                      m_splitPass.data() + m / 2};
  InverseTransform(data, re, im, n, buffer, buffer + m, tables);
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
