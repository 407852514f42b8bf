#pragma once

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>

// The one real-input transform behind RealFFT and RealFFTFloat. An n-point real transform is an m = n/2-point complex
// transform of the pairs (x[2j], x[2j+1]) followed by a split pass that
// separates the spectra of the even and the odd samples.
//
// The complex transform is an in-place radix-4 decimation in frequency (one
// radix-2 stage last when log2 m is odd) whose middle outputs are exchanged
// so that the result lies in plain bit-reversed order, then a bit reversal.
//
// The packed result in a[0..n-1]: a[0] = R(0), a[1] = R(n/2), a[2k] = R(k),
// a[2k+1] = I(k), where R and I are the cosine and sine sums
// (I(k) = -Im X(k)). The forward transform is unscaled; the inverse takes the
// same layout and returns (n/2)·x.
//
// Twiddles come from a source with two fills, so the table-driven and the
// table-free transforms share every butterfly:
//   FillStage(m, span, jBegin, count, w): for j in [jBegin, jBegin + count),
//     w[6c..6c+5] = e^{-2πi·j/span}, e^{-2πi·2j/span}, e^{-2πi·3j/span}
//     (re, im pairs), c = j - jBegin;
//   FillSplit(n, kBegin, count, w): for k in [kBegin, kBegin + count),
//     w[2c] = cos(2πk/n)/2, w[2c+1] = sin(2πk/n)/2.
namespace Korva::Audio::DSP::FFTKernel {

// Twiddles are produced and used in chunks of this many, kept on the stack.
inline constexpr int kChunk = 64;

// Everything below is inlined into the entry points, so that each build of
// an entry point (see RealFFT.cpp) is compiled for its instruction set.
#define KORVA_FFT_KERNEL inline __attribute__((always_inline))

// Two interleaved complex doubles; copied in and out of memory that has only
// the alignment of a double (through a view of it as an under-aligned vector
// type clang may read and write with aligned instructions), and never passed
// by value.
typedef double PairVec __attribute__((vector_size(32)));

KORVA_FFT_KERNEL void LoadPair(const double* p, PairVec& v)
{
  std::memcpy(&v, p, sizeof(v));
}

KORVA_FFT_KERNEL void StorePair(double* p, const PairVec& v)
{
  std::memcpy(p, &v, sizeof(v));
}

// The butterflies of RadixFourChunk on two neighbouring j at a time (count
// even): y·w = y·(wr, wr) + swap(y)·(-wi, wi), -i·d = swap(d)·(1, -1).
template <bool Inverse>
KORVA_FFT_KERNEL void RadixFourChunkPairs(double* a, int m, int span, int jBegin, int count, const double* w)
{
  const int q = span / 4;
  const PairVec signs = {-1.0, 1.0, -1.0, 1.0};
  const PairVec turn = Inverse ? PairVec{-1.0, 1.0, -1.0, 1.0} : PairVec{1.0, -1.0, 1.0, -1.0};
  const double conjugate = Inverse ? -1.0 : 1.0;
  for (int base = 0; base < m; base += span)
  {
    double* p = a + 2 * (base + jBegin);
    for (int c = 0; c < count; c += 2, p += 4)
    {
      PairVec a0, a1, a2, a3;
      LoadPair(p, a0);
      LoadPair(p + 2 * q, a1);
      LoadPair(p + 4 * q, a2);
      LoadPair(p + 6 * q, a3);
      const PairVec t0 = a0 + a2, t1 = a0 - a2, t2 = a1 + a3, d = a1 - a3;
      const PairVec t3 = __builtin_shufflevector(d, d, 1, 0, 3, 2) * turn;
      const PairVec y1 = t1 + t3, y2 = t0 - t2, y3 = t1 - t3;
      const double* w0 = w + 6 * c;
      const double* w1 = w0 + 6;
      const PairVec w1r = {w0[0], w0[0], w1[0], w1[0]};
      const PairVec w1i = PairVec{w0[1], w0[1], w1[1], w1[1]} * conjugate * signs;
      const PairVec w2r = {w0[2], w0[2], w1[2], w1[2]};
      const PairVec w2i = PairVec{w0[3], w0[3], w1[3], w1[3]} * conjugate * signs;
      const PairVec w3r = {w0[4], w0[4], w1[4], w1[4]};
      const PairVec w3i = PairVec{w0[5], w0[5], w1[5], w1[5]} * conjugate * signs;
      StorePair(p, t0 + t2);
      StorePair(p + 2 * q, y2 * w2r + __builtin_shufflevector(y2, y2, 1, 0, 3, 2) * w2i);
      StorePair(p + 4 * q, y1 * w1r + __builtin_shufflevector(y1, y1, 1, 0, 3, 2) * w1i);
      StorePair(p + 6 * q, y3 * w3r + __builtin_shufflevector(y3, y3, 1, 0, 3, 2) * w3i);
    }
  }
}

template <class T, bool Inverse>
KORVA_FFT_KERNEL void RadixFourChunk(T* a, int m, int span, int jBegin, int count, const T* w)
{
  const int q = span / 4;
  for (int base = 0; base < m; base += span)
  {
    T* p = a + 2 * (base + jBegin);
    for (int c = 0; c < count; ++c, p += 2)
    {
      T* p0 = p;
      T* p1 = p + 2 * q;
      T* p2 = p + 4 * q;
      T* p3 = p + 6 * q;
      const T t0r = p0[0] + p2[0], t0i = p0[1] + p2[1];
      const T t1r = p0[0] - p2[0], t1i = p0[1] - p2[1];
      const T t2r = p1[0] + p3[0], t2i = p1[1] + p3[1];
      // t3 = ∓i·(a1 - a3): -i forward, +i inverse.
      const T dr = p1[0] - p3[0], di = p1[1] - p3[1];
      const T t3r = Inverse ? -di : di;
      const T t3i = Inverse ? dr : -dr;
      const T y0r = t0r + t2r, y0i = t0i + t2i;
      const T y2r = t0r - t2r, y2i = t0i - t2i;
      const T y1r = t1r + t3r, y1i = t1i + t3i;
      const T y3r = t1r - t3r, y3i = t1i - t3i;
      const T* wc = w + 6 * c;
      // The inverse multiplies by the conjugate twiddles.
      const T s = Inverse ? T(-1) : T(1);
      const T w1r = wc[0], w1i = s * wc[1];
      const T w2r = wc[2], w2i = s * wc[3];
      const T w3r = wc[4], w3i = s * wc[5];
      p0[0] = y0r;
      p0[1] = y0i;
      // Frequencies 4k+2 go to the second quarter and 4k+1 to the third:
      // that keeps the whole result in bit-reversed order.
      p1[0] = y2r * w2r - y2i * w2i;
      p1[1] = y2r * w2i + y2i * w2r;
      p2[0] = y1r * w1r - y1i * w1i;
      p2[1] = y1r * w1i + y1i * w1r;
      p3[0] = y3r * w3r - y3i * w3i;
      p3[1] = y3r * w3i + y3i * w3r;
    }
  }
}

template <class T, bool Inverse>
KORVA_FFT_KERNEL void LastRadixFour(T* a, int m)
{
  for (int base = 0; base < m; base += 4)
  {
    T* p = a + 2 * base;
    const T t0r = p[0] + p[4], t0i = p[1] + p[5];
    const T t1r = p[0] - p[4], t1i = p[1] - p[5];
    const T t2r = p[2] + p[6], t2i = p[3] + p[7];
    const T dr = p[2] - p[6], di = p[3] - p[7];
    const T t3r = Inverse ? -di : di;
    const T t3i = Inverse ? dr : -dr;
    p[0] = t0r + t2r;
    p[1] = t0i + t2i;
    p[2] = t0r - t2r;
    p[3] = t0i - t2i;
    p[4] = t1r + t3r;
    p[5] = t1i + t3i;
    p[6] = t1r - t3r;
    p[7] = t1i - t3i;
  }
}

template <class T>
KORVA_FFT_KERNEL void LastRadixTwo(T* a, int m)
{
  for (int base = 0; base < m; base += 2)
  {
    T* p = a + 2 * base;
    const T r = p[0] - p[2], i = p[1] - p[3];
    p[0] += p[2];
    p[1] += p[3];
    p[2] = r;
    p[3] = i;
  }
}

template <class T>
KORVA_FFT_KERNEL void BitReverse(T* a, int m)
{
  for (int i = 0, j = 0; i < m; ++i)
  {
    if (i < j)
    {
      std::swap(a[2 * i], a[2 * j]);
      std::swap(a[2 * i + 1], a[2 * j + 1]);
    }
    int bit = m >> 1;
    while ((j & bit) != 0)
    {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

template <class T, bool Inverse, class Source>
KORVA_FFT_KERNEL void ComplexTransform(T* a, int m, const Source& source)
{
  T w[6 * kChunk];
  int span = m;
  for (; span >= 8; span /= 4)
  {
    const int q = span / 4;
    for (int j = 0; j < q; j += kChunk)
    {
      const int count = q - j < kChunk ? q - j : kChunk;
      source.FillStage(m, span, j, count, w);
      if constexpr (std::is_same_v<T, double>)
        RadixFourChunkPairs<Inverse>(a, m, span, j, count, w); // count is even: q >= 2
      else
        RadixFourChunk<T, Inverse>(a, m, span, j, count, w);
    }
  }
  if (span == 4)
    LastRadixFour<T, Inverse>(a, m);
  else if (span == 2)
    LastRadixTwo(a, m);
  BitReverse(a, m);
}

// Pairs bin k with bin m - k for 0 < k < m/2; the middle bin m/2 is its own
// pair and needs no change in either direction.
template <class T, bool Inverse, class Source>
KORVA_FFT_KERNEL void SplitPass(T* a, int n, const Source& source)
{
  const int m = n / 2;
  T w[2 * kChunk];
  for (int kBegin = 1; kBegin < m / 2; kBegin += kChunk)
  {
    const int count = m / 2 - kBegin < kChunk ? m / 2 - kBegin : kChunk;
    source.FillSplit(n, kBegin, count, w);
    for (int c = 0; c < count; ++c)
    {
      const int k = kBegin + c;
      T* p = a + 2 * k;
      T* r = a + 2 * (m - k);
      const T hc = w[2 * c], hs = w[2 * c + 1];
      if constexpr (!Inverse)
      {
        // A = Z[k], B = conj Z[m-k]; X[k] = (A+B)/2 - (hs + i·hc)(A-B),
        // X[m-k] = conj((A+B)/2 + (hs + i·hc)(A-B)); stored as (Re, -Im).
        const T ar = p[0], ai = p[1], br = r[0], bi = -r[1];
        const T er = (ar + br) * T(0.5), ei = (ai + bi) * T(0.5);
        const T dr = ar - br, di = ai - bi;
        const T fr = hs * dr - hc * di, fi = hs * di + hc * dr;
        p[0] = er - fr;
        p[1] = -(ei - fi);
        r[0] = er + fr;
        r[1] = ei + fi;
      }
      else
      {
        // X[k] from the packed pair, Y = conj X[m-k];
        // Z[k] = (X+Y)/2 - (hs - i·hc)(X-Y), Z[m-k] = conj((X+Y)/2 + (hs - i·hc)(X-Y)).
        const T xr = p[0], xi = -p[1], yr = r[0], yi = r[1];
        const T er = (xr + yr) * T(0.5), ei = (xi + yi) * T(0.5);
        const T dr = xr - yr, di = xi - yi;
        const T fr = hs * dr + hc * di, fi = hs * di - hc * dr;
        p[0] = er - fr;
        p[1] = ei - fi;
        r[0] = er + fr;
        r[1] = -(ei + fi);
      }
    }
  }
}

template <class T, class Source>
KORVA_FFT_KERNEL void Forward(T* a, int n, const Source& source)
{
  const int m = n / 2;
  if (m >= 2)
  {
    ComplexTransform<T, false>(a, m, source);
    if (n > 4)
      SplitPass<T, false>(a, n, source);
  }
  const T difference = a[0] - a[1];
  a[0] += a[1];
  a[1] = difference;
}

template <class T, class Source>
KORVA_FFT_KERNEL void Inverse(T* a, int n, const Source& source)
{
  const int m = n / 2;
  a[1] = T(0.5) * (a[0] - a[1]);
  a[0] -= a[1];
  if (m >= 2)
  {
    if (n > 4)
      SplitPass<T, true>(a, n, source);
    ComplexTransform<T, true>(a, m, source);
  }
}

// Twiddles from two tables built for a size of at least the transform's:
// a quarter wave of the complex transform's unit roots (nw doubles: cos and
// sin of 2πk·4/(4·nw) for k < nw/2) and the real-pass cosines (nc doubles:
// c[k] = cos(πk/(2·nc))/2 and c[nc-k] = sin(πk/(2·nc))/2). A table built for
// a larger size serves by striding.
template <class T>
struct TableSource
{
  const double* quarter; // nw entries
  int nw;
  const double* cosines; // nc entries
  int nc;

  // w1 = e^{-2πij/span} lies in the first quadrant (j < span/4), so it is
  // read directly; w2 and w3 follow by multiplication.
  KORVA_FFT_KERNEL void FillStage(int m, int span, int jBegin, int count, T* w) const
  {
    const int stride = (2 * nw / m) * (m / span);
    for (int c = 0; c < count; ++c)
    {
      const int index = (jBegin + c) * stride;
      const T r1 = T(quarter[2 * index]), i1 = -T(quarter[2 * index + 1]);
      const T r2 = r1 * r1 - i1 * i1, i2 = 2 * r1 * i1;
      w[6 * c] = r1;
      w[6 * c + 1] = i1;
      w[6 * c + 2] = r2;
      w[6 * c + 3] = i2;
      w[6 * c + 4] = r2 * r1 - i2 * i1;
      w[6 * c + 5] = r2 * i1 + i2 * r1;
    }
  }

  KORVA_FFT_KERNEL void FillSplit(int n, int kBegin, int count, T* w) const
  {
    const int stride = nc / (n / 4);
    for (int c = 0; c < count; ++c)
    {
      const int k = (kBegin + c) * stride;
      w[2 * c] = T(cosines[k]);
      w[2 * c + 1] = T(cosines[nc - k]);
    }
  }
};

// Builds the quarter wave for nw (a power of two, >= 2): nw/2 (cos, sin) pairs.
inline void BuildQuarterWave(double* quarter, int nw)
{
  const int m = 2 * nw;
  for (int k = 0; k < nw / 2; ++k)
  {
    const double angle = 2.0 * std::numbers::pi * k / m;
    quarter[2 * k] = std::cos(angle);
    quarter[2 * k + 1] = std::sin(angle);
  }
}

// The real-pass cosine rule: c[0] = cos(π/4), c[nc/2] = c[0]/2 and, for
// 0 < j < nc/2, c[j] = cos(πj/(2nc))/2 and c[nc-j] = sin(πj/(2nc))/2.
inline void BuildRealPassCosines(double* c, int nc)
{
  if (nc < 1)
    return;
  c[0] = std::cos(std::numbers::pi / 4);
  if (nc < 2)
    return;
  const int h = nc / 2;
  const double delta = std::numbers::pi / (2.0 * nc);
  for (int j = 1; j < h; ++j)
  {
    c[j] = 0.5 * std::cos(delta * j);
    c[nc - j] = 0.5 * std::sin(delta * j);
  }
  c[h] = 0.5 * c[0];
}

// Twiddles without tables, in the transform's own precision: each chunk
// starts from a fresh sine and cosine and advances by complex rotation, so
// the error of the recurrence never spans more than one chunk.
template <class T>
struct RecurrenceSource
{
  static void Rotate(T& re, T& im, T stepRe, T stepIm)
  {
    const T r = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = r;
  }

  void FillStage(int /*m*/, int span, int jBegin, int count, T* w) const
  {
    const T base = T(2 * std::numbers::pi / span);
    T r1 = std::cos(base * T(jBegin)), i1 = -std::sin(base * T(jBegin));
    const T stepRe = std::cos(base), stepIm = -std::sin(base);
    for (int c = 0; c < count; ++c)
    {
      const T r2 = r1 * r1 - i1 * i1, i2 = 2 * r1 * i1;
      w[6 * c] = r1;
      w[6 * c + 1] = i1;
      w[6 * c + 2] = r2;
      w[6 * c + 3] = i2;
      w[6 * c + 4] = r2 * r1 - i2 * i1;
      w[6 * c + 5] = r2 * i1 + i2 * r1;
      Rotate(r1, i1, stepRe, stepIm);
    }
  }

  void FillSplit(int n, int kBegin, int count, T* w) const
  {
    const T base = T(2 * std::numbers::pi / n);
    T re = std::cos(base * T(kBegin)), im = std::sin(base * T(kBegin));
    const T stepRe = std::cos(base), stepIm = std::sin(base);
    for (int c = 0; c < count; ++c)
    {
      w[2 * c] = T(0.5) * re;
      w[2 * c + 1] = T(0.5) * im;
      Rotate(re, im, stepRe, stepIm);
    }
  }
};

} // namespace Korva::Audio::DSP::FFTKernel
