#include "Korva/Audio/DSP/AudioFFT.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace audiofft {

namespace {

// Four doubles processed together; on machines without wide registers the
// compiler splits each operation in two. The vectors never cross a call
// boundary (everything below is inlined into the transforms), so the
// compiler's note that passing them would change the ABI does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Vec __attribute__((vector_size(32)));

// Inlined into each build of the transforms, so that each is compiled for
// that build's instruction set.
#define KORVA_FFT_INLINE inline __attribute__((always_inline))

KORVA_FFT_INLINE Vec Load(const double* p)
{
  Vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

KORVA_FFT_INLINE void Store(double* p, Vec v)
{
  std::memcpy(p, &v, sizeof v);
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

// The last two levels of a transform whose size is 2 times a power of 4 (or
// 8·4^k): one radix-4 stage of span 8, whose twiddles are 1 and e^{-iπ/4}
// powers, then radix-2 pairs; written out per group of 8.
template <bool Inverse>
KORVA_FFT_INLINE void LastEight(double* re, double* im, int m)
{
  const double h = std::numbers::sqrt2 / 2;
  for (int base = 0; base < m; base += 8)
  {
    double* r = re + base;
    double* i = im + base;
    for (int j = 0; j < 2; ++j)
    {
      const double a0r = r[j], a0i = i[j], a1r = r[2 + j], a1i = i[2 + j];
      const double a2r = r[4 + j], a2i = i[4 + j], a3r = r[6 + j], a3i = i[6 + j];
      const double t0r = a0r + a2r, t0i = a0i + a2i, t1r = a0r - a2r, t1i = a0i - a2i;
      const double t2r = a1r + a3r, t2i = a1i + a3i, dr = a1r - a3r, di = a1i - a3i;
      const double t3r = Inverse ? -di : di, t3i = Inverse ? dr : -dr;
      double y1r = t1r + t3r, y1i = t1i + t3i;
      double y2r = t0r - t2r, y2i = t0i - t2i;
      double y3r = t1r - t3r, y3i = t1i - t3i;
      if (j == 1)
      {
        // w = e^{∓iπ/4}, w^2 = ∓i, w^3 = e^{∓3iπ/4}.
        const double s = Inverse ? 1.0 : -1.0;
        const double r1 = h * (y1r - s * y1i), i1 = h * (y1i + s * y1r);
        y1r = r1;
        y1i = i1;
        const double r2 = -s * y2i, i2 = s * y2r;
        y2r = r2;
        y2i = i2;
        const double r3 = -h * (y3r + s * y3i), i3 = h * (s * y3r - y3i);
        y3r = r3;
        y3i = i3;
      }
      r[j] = t0r + t2r;
      i[j] = t0i + t2i;
      r[2 + j] = y2r;
      i[2 + j] = y2i;
      r[4 + j] = y1r;
      i[4 + j] = y1i;
      r[6 + j] = y3r;
      i[6 + j] = y3i;
    }
    for (int p = 0; p < 8; p += 2)
    {
      const double dr = r[p] - r[p + 1], di = i[p] - i[p + 1];
      r[p] += r[p + 1];
      i[p] += i[p + 1];
      r[p + 1] = dr;
      i[p + 1] = di;
    }
  }
}

// One radix-4 stage of span 4 (no twiddles) per group.
template <bool Inverse>
KORVA_FFT_INLINE void LastFour(double* re, double* im, int m)
{
  for (int base = 0; base < m; base += 4)
  {
    double* r = re + base;
    double* i = im + base;
    const double t0r = r[0] + r[2], t0i = i[0] + i[2], t1r = r[0] - r[2], t1i = i[0] - i[2];
    const double t2r = r[1] + r[3], t2i = i[1] + i[3], dr = r[1] - r[3], di = i[1] - i[3];
    const double t3r = Inverse ? -di : di, t3i = Inverse ? dr : -dr;
    r[0] = t0r + t2r;
    i[0] = t0i + t2i;
    r[1] = t0r - t2r;
    i[1] = t0i - t2i;
    r[2] = t1r + t3r;
    i[2] = t1i + t3i;
    r[3] = t1r - t3r;
    i[3] = t1i - t3i;
  }
}

KORVA_FFT_INLINE void LastTwo(double* re, double* im, int m)
{
  for (int base = 0; base < m; base += 2)
  {
    const double dr = re[base] - re[base + 1], di = im[base] - im[base + 1];
    re[base] += re[base + 1];
    im[base] += im[base + 1];
    re[base + 1] = dr;
    im[base + 1] = di;
  }
}

// The complex transform of m points, leaving the result in bit-reversed order.
template <bool Inverse>
KORVA_FFT_INLINE void ComplexTransform(double* re, double* im, int m, const double* stages)
{
  int span = m;
  for (; span >= 16; span /= 4)
  {
    WideStage<Inverse>(re, im, m, span, stages);
    stages += 6 * (span / 4);
  }
  if (span == 8)
    LastEight<Inverse>(re, im, m);
  else if (span == 4)
    LastFour<Inverse>(re, im, m);
  else if (span == 2)
    LastTwo(re, im, m);
}

// The transforms are built twice, for AVX2 with FMA and for the baseline
// instruction set; the loader picks the one the processor runs.
#define KORVA_FFT_TARGETS __attribute__((target_clones("avx2,fma", "default")))

KORVA_FFT_TARGETS void ForwardTransform(const float* data, float* re, float* im, int n, double* zr, double* zi,
                                        const double* stages, const int* reverse, const double* w)
{
  const int m = n / 2;
  for (int j = 0; j < m; ++j)
  {
    zr[j] = double(data[2 * j]);
    zi[j] = double(data[2 * j + 1]);
  }
  ComplexTransform<false>(zr, zi, m, stages);

  // Z[k] lies at the bit reversal of k. X[k] = E - (hs + i·hc)·D and
  // X[m-k] = conj(E + (hs + i·hc)·D), with A = Z[k], B = conj Z[m-k],
  // E = (A + B)/2, D = A - B.
  re[0] = float(zr[0] + zi[0]);
  re[m] = float(zr[0] - zi[0]);
  im[0] = 0.0f;
  im[m] = 0.0f;
  for (int k = 1; k < m / 2; ++k)
  {
    const int p = reverse[k], q = reverse[m - k];
    const double ar = zr[p], ai = zi[p], br = zr[q], bi = -zi[q];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const double dr = ar - br, di = ai - bi;
    const double hc = w[2 * k], hs = w[2 * k + 1];
    const double fr = hs * dr - hc * di, fi = hs * di + hc * dr;
    re[k] = float(er - fr);
    im[k] = float(ei - fi);
    re[m - k] = float(er + fr);
    im[m - k] = float(-(ei + fi));
  }
  if (m >= 2)
  {
    const int middle = reverse[m / 2];
    re[m / 2] = float(zr[middle]);
    im[m / 2] = float(-zi[middle]);
  }
}

KORVA_FFT_TARGETS void InverseTransform(float* data, const float* re, const float* im, int n, double* zr, double* zi,
                                        const double* stages, const int* reverse, const double* w)
{
  const int m = n / 2;
  // Z[k] = E - (hs - i·hc)·D and Z[m-k] = conj(E + (hs - i·hc)·D), with
  // X = X[k], Y = conj X[m-k], E = (X + Y)/2, D = X - Y.
  zr[0] = 0.5 * (double(re[0]) + double(re[m]));
  zi[0] = 0.5 * (double(re[0]) - double(re[m]));
  for (int k = 1; k < m / 2; ++k)
  {
    const double xr = re[k], xi = im[k], yr = re[m - k], yi = -double(im[m - k]);
    const double er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
    const double dr = xr - yr, di = xi - yi;
    const double hc = w[2 * k], hs = w[2 * k + 1];
    const double fr = hs * dr + hc * di, fi = hs * di - hc * dr;
    zr[k] = er - fr;
    zi[k] = ei - fi;
    zr[m - k] = er + fr;
    zi[m - k] = -(ei + fi);
  }
  if (m >= 2)
  {
    zr[m / 2] = re[m / 2];
    zi[m / 2] = -double(im[m / 2]);
  }
  ComplexTransform<true>(zr, zi, m, stages);

  const double scale = 1.0 / m;
  for (int j = 0; j < m; ++j)
  {
    const int p = reverse[j];
    data[2 * j] = float(zr[p] * scale);
    data[2 * j + 1] = float(zi[p] * scale);
  }
}

#pragma GCC diagnostic pop

} // namespace

void OouraFFT::init(size_t size)
{
  if (size == m_size)
    return;
  m_size = size;
  m_reverse = {};
  m_stages = {};
  m_splitPass = {};
  m_buffer = {};
  if (size == 0)
    return;

  const int n = int(size);
  const int m = n / 2;
  m_buffer.assign(size, 0.0);
  m_reverse.assign(size_t(m), 0);
  for (int i = 0, j = 0; i < m; ++i)
  {
    m_reverse[size_t(i)] = j;
    int bit = m >> 1;
    while ((j & bit) != 0)
    {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (int span = m; span >= 16; span /= 4)
  {
    const int q = span / 4;
    const size_t first = m_stages.size();
    m_stages.resize(first + size_t(6 * q));
    double* tw = m_stages.data() + first;
    for (int j = 0; j < q; ++j)
    {
      for (int power = 1; power <= 3; ++power)
      {
        const double angle = 2 * std::numbers::pi * double(power * j) / span;
        tw[(2 * power - 2) * q + j] = std::cos(angle);
        tw[(2 * power - 1) * q + j] = -std::sin(angle);
      }
    }
  }
  m_splitPass.assign(size_t(m), 0.0);
  for (int k = 0; k < m / 2; ++k)
  {
    const double angle = 2 * std::numbers::pi * k / n;
    m_splitPass[size_t(2 * k)] = 0.5 * std::cos(angle);
    m_splitPass[size_t(2 * k + 1)] = 0.5 * std::sin(angle);
  }
}

void OouraFFT::fft(const float* data, float* re, float* im)
{
  const int m = int(m_size / 2);
  ForwardTransform(data, re, im, int(m_size), m_buffer.data(), m_buffer.data() + m, m_stages.data(),
                   m_reverse.data(), m_splitPass.data());
}

void OouraFFT::ifft(float* data, const float* re, const float* im)
{
  const int m = int(m_size / 2);
  InverseTransform(data, re, im, int(m_size), m_buffer.data(), m_buffer.data() + m, m_stages.data(),
                   m_reverse.data(), m_splitPass.data());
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
