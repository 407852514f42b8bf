#include "Korva/Audio/DSP/AudioFFT.h"

#include "Korva/Audio/DSP/RealFFT.h"
#include "Korva/Core/TargetClones.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace audiofft {

namespace {

// Four doubles processed together (eight in the build for 512-bit
// registers); on machines without wide registers the compiler splits each
// operation. Vectors are copied in and out of memory that has only the
// alignment of its elements (clang may drop the alignment of an
// under-aligned vector typedef and read or write through it with aligned
// instructions), and never passed or returned by value, so no function's
// calling convention depends on the instruction set.
typedef double Vec __attribute__((vector_size(32)));
typedef double Vec8 __attribute__((vector_size(64)));
typedef float V4f __attribute__((vector_size(16)));
typedef float V8f __attribute__((vector_size(32)));

template <class V>
struct VectorOf;

template <>
struct VectorOf<Vec>
{
  static constexpr int kLanes = 4;
};

template <>
struct VectorOf<Vec8>
{
  static constexpr int kLanes = 8;
};

// Inlined into each build of the transforms, so that each is compiled for
// that build's instruction set.
#define KORVA_FFT_INLINE inline __attribute__((always_inline))

// Any vector from and to memory of its element type.
template <class V, class T>
KORVA_FFT_INLINE void LoadRaw(const T* p, V& v)
{
  std::memcpy(&v, p, sizeof(v));
}

template <class V, class T>
KORVA_FFT_INLINE void StoreRaw(T* p, const V& v)
{
  std::memcpy(p, &v, sizeof(v));
}

template <class V>
KORVA_FFT_INLINE void Load(const double* p, V& v)
{
  LoadRaw(p, v);
}

template <class V>
KORVA_FFT_INLINE void Store(double* p, const V& v)
{
  StoreRaw(p, v);
}

// Floats widened on reading, narrowed on writing.
KORVA_FFT_INLINE void LoadFloats(const float* p, Vec& v)
{
  V4f f;
  LoadRaw(p, f);
  v = __builtin_convertvector(f, Vec);
}

KORVA_FFT_INLINE void LoadFloats(const float* p, Vec8& v)
{
  V8f f;
  LoadRaw(p, f);
  v = __builtin_convertvector(f, Vec8);
}

KORVA_FFT_INLINE void StoreFloats(float* p, const Vec& v)
{
  StoreRaw(p, __builtin_convertvector(v, V4f));
}

KORVA_FFT_INLINE void StoreFloats(float* p, const Vec8& v)
{
  StoreRaw(p, __builtin_convertvector(v, V8f));
}

KORVA_FFT_INLINE void Reverse(Vec& v)
{
  v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

KORVA_FFT_INLINE void Reverse(Vec8& v)
{
  v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Interleaved float pairs (x[2j], x[2j+1]), widened into their real and
// imaginary parts.
KORVA_FFT_INLINE void ReadPairs(const float* p, Vec& r, Vec& i)
{
  V8f v;
  LoadRaw(p, v);
  r = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 2, 4, 6), Vec);
  i = __builtin_convertvector(__builtin_shufflevector(v, v, 1, 3, 5, 7), Vec);
}

// Widened first, so that each half converts straight from memory and one
// two-source permute gathers each part.
KORVA_FFT_INLINE void ReadPairs(const float* p, Vec8& r, Vec8& i)
{
  Vec8 low, high;
  LoadFloats(p, low);
  LoadFloats(p + 8, high);
  r = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
  i = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
}

// Where a level reads its inputs: the split arrays, or, for the first level
// of the forward transform, the interleaved pairs (x[2j], x[2j+1]) of the
// float input, widened on the way so that no separate pass copies them.
struct SplitSource
{
  const double* re;
  const double* im;
  template <class V>
  KORVA_FFT_INLINE void Read(int index, V& r, V& i) const
  {
    Load(re + index, r);
    Load(im + index, i);
  }
};

struct PairSource
{
  const float* pairs;
  template <class V>
  KORVA_FFT_INLINE void Read(int index, V& r, V& i) const
  {
    ReadPairs(pairs + 2 * index, r, i);
  }
};

// Where the last level writes the points, already in natural order: split
// arrays (forward), or scaled interleaved float pairs (inverse output).
struct SplitSink
{
  double* re;
  double* im;
  template <class V>
  KORVA_FFT_INLINE void Write(int index, const V& r, const V& i) const
  {
    Store(re + index, r);
    Store(im + index, i);
  }
};

struct ScaledPairSink
{
  float* pairs;
  double scale;
  KORVA_FFT_INLINE void Write(int index, const Vec& r, const Vec& i) const
  {
    const V4f rf = __builtin_convertvector(r * scale, V4f);
    const V4f imf = __builtin_convertvector(i * scale, V4f);
    StoreRaw(pairs + 2 * index, V8f(__builtin_shufflevector(rf, imf, 0, 4, 1, 5, 2, 6, 3, 7)));
  }
  KORVA_FFT_INLINE void Write(int index, const Vec8& r, const Vec8& i) const
  {
    const Vec8 sr = r * scale, si = i * scale;
    const Vec8 low = __builtin_shufflevector(sr, si, 0, 8, 1, 9, 2, 10, 3, 11);
    const Vec8 high = __builtin_shufflevector(sr, si, 4, 12, 5, 13, 6, 14, 7, 15);
    StoreFloats(pairs + 2 * index, low);
    StoreFloats(pairs + 2 * index + 8, high);
  }
};

// One radix-4 butterfly, its results in the order they are stored:
// y0 = (a0 + a2) + (a1 + a3), y1 = (a0 + a2) - (a1 + a3) (frequency 2),
// y2 = (a0 - a2) ∓ i·(a1 - a3) (frequency 1), y3 = (a0 - a2) ± i·(a1 - a3)
// (upper signs forward). The middle frequencies exchanged at every level
// leave the whole transform in bit-reversed order.
template <bool Inverse, class V>
KORVA_FFT_INLINE void Butterfly(const V (&ar)[4], const V (&ai)[4], V (&yr)[4], V (&yi)[4])
{
  const V t0r = ar[0] + ar[2], t0i = ai[0] + ai[2];
  const V t1r = ar[0] - ar[2], t1i = ai[0] - ai[2];
  const V t2r = ar[1] + ar[3], t2i = ai[1] + ai[3];
  const V dr = ar[1] - ar[3], di = ai[1] - ai[3];
  // ∓i·(a1 - a3): -i forward, +i inverse.
  const V t3r = Inverse ? -di : di;
  const V t3i = Inverse ? dr : -dr;
  yr[0] = t0r + t2r;
  yi[0] = t0i + t2i;
  yr[1] = t0r - t2r;
  yi[1] = t0i - t2i;
  yr[2] = t1r + t3r;
  yi[2] = t1i + t3i;
  yr[3] = t1r - t3r;
  yi[3] = t1i - t3i;
}

// Twiddles w1, w2, w3 of one butterfly, conjugated for the inverse.
template <class V>
struct Twiddles
{
  V r[3];
  V i[3];
};

// Twiddle tables hold, for each vector of butterflies in turn, the powers
// they multiply by: the lanes' real parts, then their imaginary parts. So a
// level reads its twiddles as one stream, in the order it uses them.
// tw points at the vector's w1, w2, w3.
template <bool Inverse, class V>
KORVA_FFT_INLINE void LoadTwiddles(const double* tw, Twiddles<V>& w)
{
  constexpr int kLanes = VectorOf<V>::kLanes;
#pragma GCC unroll 4
  for (int p = 0; p < 3; ++p)
  {
    Load(tw + 2 * p * kLanes, w.r[p]);
    Load(tw + (2 * p + 1) * kLanes, w.i[p]);
    if (Inverse)
      w.i[p] = -w.i[p];
  }
}

// One butterfly's results twiddled by the power of their frequency: y1·w2,
// y2·w1, y3·w3.
template <class V>
KORVA_FFT_INLINE void Twiddle(V (&yr)[4], V (&yi)[4], const Twiddles<V>& w)
{
  const V y1r = yr[1], y1i = yi[1], y2r = yr[2], y2i = yi[2], y3r = yr[3], y3i = yi[3];
  yr[1] = y1r * w.r[1] - y1i * w.i[1];
  yi[1] = y1r * w.i[1] + y1i * w.r[1];
  yr[2] = y2r * w.r[0] - y2i * w.i[0];
  yi[2] = y2r * w.i[0] + y2i * w.r[0];
  yr[3] = y3r * w.r[2] - y3i * w.i[2];
  yi[3] = y3r * w.i[2] + y3i * w.r[2];
}

// Radix-4 decimation in frequency over split arrays, of span `span`, reading
// from source and writing into re and im; tw holds the twiddles of
// e^{-2πij/span}.
template <bool Inverse, class V, class Source>
KORVA_FFT_INLINE void WideStage(const Source& source, double* re, double* im, int m, int span, const double* tw)
{
  const int q = span / 4;
  for (int base = 0; base < m; base += span)
  {
    for (int j = 0; j < q; j += VectorOf<V>::kLanes)
    {
      V ar[4], ai[4], yr[4], yi[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
        source.Read(base + k * q + j, ar[k], ai[k]);
      Butterfly<Inverse>(ar, ai, yr, yi);
      Twiddles<V> w;
      LoadTwiddles<Inverse>(tw + 6 * j, w);
      Twiddle(yr, yi, w);
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
      {
        Store(re + base + k * q + j, yr[k]);
        Store(im + base + k * q + j, yi[k]);
      }
    }
  }
}

// Radix-8 decimation in frequency of span `span`: a radix-2 level and the
// radix-4 level below it in one pass. The radix-2 level's twiddles
// e^{-2πi(j + kq)/span} split into e^{-2πik/8}, applied at once, and
// e^{-2πij/span}, which joins the radix-4 twiddles after the butterflies.
// tw holds the powers p = 1..7 of e^{-2πij/span} as LoadTwiddles describes;
// positions 0..7 of the butterfly hold the frequencies 0, 4, 2, 6, 1, 5, 3, 7.
template <bool Inverse, class V, class Source>
KORVA_FFT_INLINE void EightStage(const Source& source, double* re, double* im, int m, int span, const double* tw)
{
  const int q = span / 8;
  constexpr double kHalfRoot = 0.70710678118654752440;
  constexpr int kPowers[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int base = 0; base < m; base += span)
  {
    for (int j = 0; j < q; j += VectorOf<V>::kLanes)
    {
      V xr[8], xi[8];
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k)
        source.Read(base + k * q + j, xr[k], xi[k]);
      V sr[4], si[4], er[4], ei[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
      {
        sr[k] = xr[k] + xr[k + 4];
        si[k] = xi[k] + xi[k + 4];
        er[k] = xr[k] - xr[k + 4];
        ei[k] = xi[k] - xi[k + 4];
      }
      // Times e^{∓2πik/8}: (1 ∓ i)/√2, ∓i, (-1 ∓ i)/√2.
      const V d1r = er[1], d1i = ei[1], d2r = er[2], d2i = ei[2], d3r = er[3], d3i = ei[3];
      er[1] = kHalfRoot * (Inverse ? d1r - d1i : d1r + d1i);
      ei[1] = kHalfRoot * (Inverse ? d1r + d1i : d1i - d1r);
      er[2] = Inverse ? -d2i : d2i;
      ei[2] = Inverse ? d2r : -d2r;
      er[3] = kHalfRoot * (Inverse ? -(d3r + d3i) : d3i - d3r);
      ei[3] = kHalfRoot * (Inverse ? d3r - d3i : -(d3r + d3i));
      V yr[2][4], yi[2][4]; // by half, then position
      Butterfly<Inverse>(sr, si, yr[0], yi[0]);
      Butterfly<Inverse>(er, ei, yr[1], yi[1]);
      Store(re + base + j, yr[0][0]);
      Store(im + base + j, yi[0][0]);
#pragma GCC unroll 8
      for (int position = 1; position < 8; ++position)
      {
        const int power = kPowers[position];
        V wr, wi;
        Load(tw + 14 * j + 2 * (power - 1) * VectorOf<V>::kLanes, wr);
        Load(tw + 14 * j + (2 * power - 1) * VectorOf<V>::kLanes, wi);
        if (Inverse)
          wi = -wi;
        const V& r = yr[position / 4][position % 4];
        const V& i = yi[position / 4][position % 4];
        Store(re + base + position * q + j, V(r * wr - i * wi));
        Store(im + base + position * q + j, V(r * wi + i * wr));
      }
    }
  }
}

// Exchanges rows and columns of the square block held by as many vectors as
// they have lanes.
KORVA_FFT_INLINE void Transpose(Vec (&v)[4])
{
  const Vec t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6);
  const Vec t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
  const Vec t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6);
  const Vec t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
  v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  v[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  v[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

KORVA_FFT_INLINE void Transpose(Vec8 (&v)[8])
{
  Vec8 t[8], u[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2)
  {
    t[k] = __builtin_shufflevector(v[k], v[k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
    t[k + 1] = __builtin_shufflevector(v[k], v[k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
  }
#pragma GCC unroll 2
  for (int k = 0; k < 8; k += 4)
  {
    u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 1] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 2] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
  {
    v[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// i reversed over the bits of a lane index: 0, 2, 1, 3 or 0, 4, 2, 6, 1, 5,
// 3, 7.
template <int Lanes>
constexpr int ReversedLane(int i)
{
  return Lanes == 4 ? (i & 1) << 1 | i >> 1 : (i & 1) << 2 | (i & 2) | i >> 2;
}

// How many blocks of 16 points the last two levels take at once, one per
// lane: eight with eight-double vectors when m has room for them.
constexpr int LastLevelsLanes(bool wideVectors, int m)
{
  return wideVectors && m >= 128 ? 8 : 4;
}

// The last two levels, with the bit reversal folded into the reads and the
// writes. With m = 2^L and B = 2^b lanes, the point at p = (a, c, l, v)
// (bits b, L - 4 - b, 2, 2 from the top) is the frequency
// rev(p) = (rev v, rev l, rev c, rev a). Each lane takes one of the B blocks
// of 16 points that share c, the block a = rev(lane): transposing the
// vectors of B consecutive points of these blocks leaves each point of the
// blocks in one vector, so that both levels (the span-16 butterflies j
// with twiddles e^{-2πi·j·f/16}, then the span-4 butterflies) run lane by
// lane, and each result is B consecutive frequencies. tw holds the span-16
// twiddles as LoadTwiddles reads them for four lanes; reversedGroups[c]
// holds rev c.
template <bool Inverse, class V, class Sink>
KORVA_FFT_INLINE void LastLevels(const double* re, const double* im, int m, const double* tw,
                                 const int* reversedGroups, const Sink& sink)
{
  constexpr int kLanes = VectorOf<V>::kLanes;
  Twiddles<V> w[4];
#pragma GCC unroll 4
  for (int j = 1; j < 4; ++j)
#pragma GCC unroll 3
    for (int p = 0; p < 3; ++p)
    {
      w[j].r[p] = V{} + tw[2 * p * 4 + j];
      w[j].i[p] = V{} + (Inverse ? -tw[(2 * p + 1) * 4 + j] : tw[(2 * p + 1) * 4 + j]);
    }
  const int blockDistance = m / kLanes, quarter = m / 4, sixteenth = m / 16;
  for (int g = 0; g < m / (16 * kLanes); ++g)
  {
    // Eight lanes take the groups in bit-reversed order, which runs their
    // writes (a cache line each) through the result in order; four lanes
    // read the blocks in order, which measured faster there.
    const int c = kLanes == 8 ? reversedGroups[g] : g;
    const int reversedC = kLanes == 8 ? g : reversedGroups[g];
    // Point p of the blocks is points[p / kLanes][p % kLanes], lane = block.
    V pointsR[16 / kLanes][kLanes], pointsI[16 / kLanes][kLanes];
#pragma GCC unroll 2
    for (int chunk = 0; chunk < 16 / kLanes; ++chunk)
    {
#pragma GCC unroll 8
      for (int lane = 0; lane < kLanes; ++lane)
      {
        const int block = ReversedLane<kLanes>(lane) * blockDistance + 16 * c + chunk * kLanes;
        Load(re + block, pointsR[chunk][lane]);
        Load(im + block, pointsI[chunk][lane]);
      }
      Transpose(pointsR[chunk]);
      Transpose(pointsI[chunk]);
    }
    const auto pointR = [&](int p) -> const V& { return pointsR[p / kLanes][p % kLanes]; };
    const auto pointI = [&](int p) -> const V& { return pointsI[p / kLanes][p % kLanes]; };
    V groupsR[4][4], groupsI[4][4]; // by group of four, then position
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
    {
      const V ar[4] = {pointR(j), pointR(j + 4), pointR(j + 8), pointR(j + 12)};
      const V ai[4] = {pointI(j), pointI(j + 4), pointI(j + 8), pointI(j + 12)};
      V yr[4], yi[4];
      Butterfly<Inverse>(ar, ai, yr, yi);
      if (j != 0)
        Twiddle(yr, yi, w[j]);
#pragma GCC unroll 4
      for (int position = 0; position < 4; ++position)
      {
        groupsR[position][j] = yr[position];
        groupsI[position][j] = yi[position];
      }
    }
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l)
    {
      V yr[4], yi[4];
      Butterfly<Inverse>(groupsR[l], groupsI[l], yr, yi);
      const int first = ReversedLane<4>(l) * sixteenth + reversedC * kLanes;
#pragma GCC unroll 4
      for (int v = 0; v < 4; ++v)
        sink.Write(ReversedLane<4>(v) * quarter + first, yr[v], yi[v]);
    }
  }
}

// The levels before the last two cover log2(m) - 4 bits. Radix-8 levels
// save passes over the arrays, but read and write 16 streams a power of two
// apart, which large spans pay for in cache misses: spans above 1024 take
// radix-4 levels, the smaller ones radix-8 where the bits allow.
constexpr int LevelBits(int bitsLeft, int span)
{
  if (bitsLeft == 3)
    return 3;
  if (span > 1024 && bitsLeft >= 4)
    return 2;
  return bitsLeft % 2 == 1 || bitsLeft == 6 ? 3 : 2;
}

// The complex transform of m >= 64 points, read from source, worked in re
// and im, and written in natural order to sink: radix-8 and radix-4 levels
// down to span 16, then the last two levels.
template <bool Inverse, class V, class Source, class Sink>
KORVA_FFT_INLINE void ComplexTransform(const Source& source, double* re, double* im, int m, const double* stages,
                                       const int* reversedGroups, const Sink& sink)
{
  const SplitSource split{re, im};
  int span = m;
  for (int bitsLeft = std::countr_zero(unsigned(m)) - 4; bitsLeft > 0;)
  {
    const int bits = LevelBits(bitsLeft, span);
    if (bits == 3)
    {
      if (span == m)
        EightStage<Inverse, V>(source, re, im, m, span, stages);
      else
        EightStage<Inverse, V>(split, re, im, m, span, stages);
      stages += 14 * (span / 8);
    }
    else
    {
      if (span == m)
        WideStage<Inverse, V>(source, re, im, m, span, stages);
      else
        WideStage<Inverse, V>(split, re, im, m, span, stages);
      stages += 6 * (span / 4);
    }
    span >>= bits;
    bitsLeft -= bits;
  }
  if constexpr (VectorOf<V>::kLanes == 8)
  {
    if (LastLevelsLanes(true, m) == 8)
    {
      LastLevels<Inverse, Vec8>(re, im, m, stages, reversedGroups, sink);
      return;
    }
  }
  LastLevels<Inverse, Vec>(re, im, m, stages, reversedGroups, sink);
}

// The tables a transform of n >= 128 points reads.
struct Tables
{
  const double* stages;
  const int* reversedGroups;
  const double* halfCos; // cos(2πk/n)/2, k < n/4
  const double* halfSin; // sin(2πk/n)/2
};

// Forward split: A = Z[k], B = conj Z[m-k], E = (A + B)/2, D = A - B,
// F = (hs + i·hc)·D; X[k] = E - F and X[m-k] = conj(E + F). The vectors
// start at k = 0, so that one side reads on vector boundaries; the caller
// overwrites what lane 0 writes for k = 0 and k = m, and the arrays read
// have room for index m.
template <class V>
KORVA_FFT_INLINE void ForwardSplit(const double* zr, const double* zi, float* re, float* im, int m, const Tables& t)
{
  constexpr int kLanes = VectorOf<V>::kLanes;
  for (int k = 0; k < m / 2; k += kLanes)
  {
    const int mirror = m - k - (kLanes - 1);
    V ar, ai, br, bi;
    Load(zr + k, ar);
    Load(zi + k, ai);
    Load(zr + mirror, br);
    Load(zi + mirror, bi);
    Reverse(br);
    Reverse(bi);
    bi = -bi;
    const V er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
    const V dr = ar - br, di = ai - bi;
    V hc, hs;
    Load(t.halfCos + k, hc);
    Load(t.halfSin + k, hs);
    const V fr = hs * dr - hc * di, fi = hs * di + hc * dr;
    StoreFloats(re + k, er - fr);
    StoreFloats(im + k, ei - fi);
    V upperR = er + fr, upperI = -(ei + fi);
    Reverse(upperR);
    Reverse(upperI);
    StoreFloats(re + mirror, upperR);
    StoreFloats(im + mirror, upperI);
  }
}

// Inverse split: X = X[k], Y = conj X[m-k], E = (X + Y)/2, D = X - Y,
// F = (hs - i·hc)·D; Z[k] = E - F and Z[m-k] = conj(E + F). From k = 0 as
// the forward split: the caller overwrites Z[0], and Z has room for index m.
template <class V>
KORVA_FFT_INLINE void InverseSplit(const float* re, const float* im, double* zr, double* zi, int m, const Tables& t)
{
  constexpr int kLanes = VectorOf<V>::kLanes;
  for (int k = 0; k < m / 2; k += kLanes)
  {
    const int mirror = m - k - (kLanes - 1);
    V xr, xi, yr, yi;
    LoadFloats(re + k, xr);
    LoadFloats(im + k, xi);
    LoadFloats(re + mirror, yr);
    LoadFloats(im + mirror, yi);
    Reverse(yr);
    Reverse(yi);
    yi = -yi;
    const V er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
    const V dr = xr - yr, di = xi - yi;
    V hc, hs;
    Load(t.halfCos + k, hc);
    Load(t.halfSin + k, hs);
    const V fr = hs * dr + hc * di, fi = hs * di - hc * dr;
    Store(zr + k, V(er - fr));
    Store(zi + k, V(ei - fi));
    V upperR = er + fr, upperI = -(ei + fi);
    Reverse(upperR);
    Reverse(upperI);
    Store(zr + mirror, upperR);
    Store(zi + mirror, upperI);
  }
}

// zr, zi: the complex transform's work arrays; xr, xi: its result.
template <class V>
KORVA_FFT_INLINE void Forward(const float* data, float* re, float* im, int n, double* zr, double* zi, double* xr,
                              double* xi, const Tables& t)
{
  const int m = n / 2;
  ComplexTransform<false, V>(PairSource{data}, zr, zi, m, t.stages, t.reversedGroups, SplitSink{xr, xi});
  ForwardSplit<V>(xr, xi, re, im, m, t);
  re[0] = float(xr[0] + xi[0]);
  re[m] = float(xr[0] - xi[0]);
  im[0] = 0.0f;
  im[m] = 0.0f;
  re[m / 2] = float(xr[m / 2]);
  im[m / 2] = float(-xi[m / 2]);
}

template <class V>
KORVA_FFT_INLINE void Inverse(float* data, const float* re, const float* im, int n, double* zr, double* zi,
                              const Tables& t)
{
  const int m = n / 2;
  InverseSplit<V>(re, im, zr, zi, m, t);
  zr[0] = 0.5 * (double(re[0]) + double(re[m]));
  zi[0] = 0.5 * (double(re[0]) - double(re[m]));
  zr[m / 2] = re[m / 2];
  zi[m / 2] = -double(im[m / 2]);
  ComplexTransform<true, V>(SplitSource{zr, zi}, zr, zi, m, t.stages, t.reversedGroups,
                            ScaledPairSink{data, 1.0 / m});
}

// The transforms of four-double vectors, built for AVX2 with FMA and for the
// baseline.
KORVA_TARGET_CLONES void ForwardTransform(const float* data, float* re, float* im, int n, double* zr, double* zi,
                                        double* xr, double* xi, const Tables& t)
{
  Forward<Vec>(data, re, im, n, zr, zi, xr, xi, t);
}

KORVA_TARGET_CLONES void InverseTransform(float* data, const float* re, const float* im, int n, double* zr, double* zi,
                                        const Tables& t)
{
  Inverse<Vec>(data, re, im, n, zr, zi, t);
}

// Processors with 512-bit registers run the wide levels and the split passes
// eight doubles at a time; chosen at run time (WideVectorsSupported), as the
// vector width changes the code, not just its instructions.
#define KORVA_FFT_WIDE_TARGET __attribute__((target("avx512f,avx512vl,avx512dq,avx2,fma")))

KORVA_FFT_WIDE_TARGET void ForwardTransformWide(const float* data, float* re, float* im, int n, double* zr,
                                                double* zi, double* xr, double* xi, const Tables& t)
{
  Forward<Vec8>(data, re, im, n, zr, zi, xr, xi, t);
}

KORVA_FFT_WIDE_TARGET void InverseTransformWide(float* data, const float* re, const float* im, int n, double* zr,
                                                double* zi, const Tables& t)
{
  Inverse<Vec8>(data, re, im, n, zr, zi, t);
}

bool WideVectorsSupported()
{
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return supported;
}

} // namespace

OouraFFT::OouraFFT(VectorWidth width) : m_wideVectors(width == VectorWidth::Widest && WideVectorsSupported()) {}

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
  m_reversedGroups = {};
  m_stages = {};
  m_splitPass = {};
  m_buffer = {};
  if (size == 0)
    return;
  const int n = int(size);
  const int m = n / 2;
  if (n < kSmallestSplitSize)
  {
    m_buffer.assign(size, 0.0);
    m_packedIndex.assign(size_t(std::sqrt(double(m))) + 2, 0);
    m_packedTable.assign(size_t(m), 0.0);
    return;
  }
  m_buffer.assign(2 * size + 4 * kBufferGap, 0.0);

  // rev c for the groups c of B blocks of 16 points that the last levels take
  // at once, rev over log2(m/16/B) bits.
  const int lastLanes = LastLevelsLanes(m_wideVectors, m);
  const int groups = m / 16 / lastLanes;
  const int groupBits = std::countr_zero(unsigned(groups));
  m_reversedGroups.resize(size_t(groups));
  for (int c = 0; c < groups; ++c)
  {
    int reversed = 0;
    for (int bit = 0; bit < groupBits; ++bit)
      reversed |= ((c >> bit) & 1) << (groupBits - 1 - bit);
    m_reversedGroups[size_t(c)] = reversed;
  }

  // e^{-2πi·p·j/span} for the powers p = 1..radix-1 of a level, in the
  // order the level reads them (see LoadTwiddles).
  const int levelLanes = m_wideVectors ? 8 : 4;
  const auto addTwiddles = [this](int span, int radix, int lanes) {
    const int count = span / radix;
    for (int first = 0; first < count; first += lanes)
      for (int power = 1; power < radix; ++power)
        for (int part = 0; part < 2; ++part)
          for (int j = first; j < first + lanes; ++j)
          {
            const double angle = 2 * std::numbers::pi * double(power * j) / span;
            m_stages.push_back(part == 0 ? std::cos(angle) : -std::sin(angle));
          }
  };
  int span = m;
  for (int bitsLeft = std::countr_zero(unsigned(m)) - 4; bitsLeft > 0;)
  {
    const int bits = LevelBits(bitsLeft, span);
    addTwiddles(span, 1 << bits, levelLanes);
    span >>= bits;
    bitsLeft -= bits;
  }
  // The span-16 level inside the last two, four lanes wide.
  addTwiddles(16, 4, 4);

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
  const Tables tables{m_stages.data(), m_reversedGroups.data(), m_splitPass.data(), m_splitPass.data() + m / 2};
  if (m_wideVectors)
    ForwardTransformWide(data, re, im, n, buffer, buffer + m + kBufferGap, buffer + 2 * (m + kBufferGap),
                         buffer + 3 * (m + kBufferGap), tables);
  else
    ForwardTransform(data, re, im, n, buffer, buffer + m + kBufferGap, buffer + 2 * (m + kBufferGap),
                     buffer + 3 * (m + kBufferGap), tables);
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
  const Tables tables{m_stages.data(), m_reversedGroups.data(), m_splitPass.data(), m_splitPass.data() + m / 2};
  if (m_wideVectors)
    InverseTransformWide(data, re, im, n, buffer, buffer + m + kBufferGap, tables);
  else
    InverseTransform(data, re, im, n, buffer, buffer + m + kBufferGap, tables);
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
