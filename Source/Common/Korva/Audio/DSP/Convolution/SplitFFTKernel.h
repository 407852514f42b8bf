#pragma once

#include <bit>
#include <cstring>

// The kernels of the split-complex real FFT (AudioFFT.cpp), in single
// precision, a vector of butterflies at a time. An N-point real transform is
// the M = N/2-point complex transform of the pairs z[j] = x[2j] + i·x[2j+1],
// followed by a split pass that separates the spectra of the even and the
// odd samples.
//
// The complex transform works on split real and imaginary arrays:
// - M >= 64: radix-8 and radix-4 levels of decimation in frequency, the first
//   reading the interleaved input directly, then the last two levels in
//   registers, which also put the points in natural order;
// - M = 16 and 32: one pass in registers (SmallTransform), rows of the
//   points transformed across vectors, twiddled, transposed and transformed
//   again, which leaves them in natural order too.
// The 16-point real transform is a product with its DFT matrix; smaller sizes
// go through the packed transform of RealFFT.
//
// Everything is inlined into the entry points of AudioFFT.cpp, so that each
// build of them (AVX2 with FMA, and the baseline) is compiled for its
// instruction set. Vectors are copied in and out of memory that has only the
// alignment of a float, and never passed or returned by value across a
// function that is not inlined.
namespace audiofft::kernel {

#define KORVA_FFT_INLINE inline __attribute__((always_inline))

typedef float V4 __attribute__((vector_size(16)));
typedef float V8 __attribute__((vector_size(32)));

template <class V>
inline constexpr int kLanes = int(sizeof(V) / sizeof(float));

template <class V>
KORVA_FFT_INLINE void Load(const float* p, V& v)
{
  std::memcpy(&v, p, sizeof(v));
}

template <class V>
KORVA_FFT_INLINE void Store(float* p, const V& v)
{
  std::memcpy(p, &v, sizeof(v));
}

template <class V>
KORVA_FFT_INLINE void Broadcast(float value, V& v)
{
  v = V{} + value;
}

KORVA_FFT_INLINE void Reverse(V8& v)
{
  v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Interleaved pairs (x[2j], x[2j+1]) into their real and imaginary parts.
KORVA_FFT_INLINE void ReadPairs(const float* p, V4& r, V4& i)
{
  V8 v;
  Load(p, v);
  r = __builtin_shufflevector(v, v, 0, 2, 4, 6);
  i = __builtin_shufflevector(v, v, 1, 3, 5, 7);
}

KORVA_FFT_INLINE void ReadPairs(const float* p, V8& r, V8& i)
{
  V8 low, high;
  Load(p, low);
  Load(p + 8, high);
  r = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
  i = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
}

// Where a transform reads its points: split arrays, or, for the forward
// transform, the interleaved pairs of the real input.
struct SplitSource
{
  const float* re;
  const float* im;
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

// Where a transform writes its points, in natural order: split arrays
// (forward), or interleaved pairs (the inverse's real output).
struct SplitSink
{
  float* re;
  float* im;
  template <class V>
  KORVA_FFT_INLINE void Write(int index, const V& r, const V& i) const
  {
    Store(re + index, r);
    Store(im + index, i);
  }
};

struct PairSink
{
  float* pairs;
  KORVA_FFT_INLINE void Write(int index, const V4& r, const V4& i) const
  {
    Store(pairs + 2 * index, V8(__builtin_shufflevector(r, i, 0, 4, 1, 5, 2, 6, 3, 7)));
  }
  KORVA_FFT_INLINE void Write(int index, const V8& r, const V8& i) const
  {
    Store(pairs + 2 * index, V8(__builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11)));
    Store(pairs + 2 * index + 8, V8(__builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15)));
  }
};

// ∓i·(r + i·i'): -i forward, +i inverse.
template <bool Inverse, class V>
KORVA_FFT_INLINE void TimesMinusI(const V& r, const V& i, V& outR, V& outI)
{
  outR = Inverse ? -i : i;
  outI = Inverse ? r : -r;
}

// One radix-4 butterfly, its results in the order they are stored:
// y0 = (a0 + a2) + (a1 + a3), y1 = (a0 + a2) - (a1 + a3) (frequency 2),
// y2 = (a0 - a2) ∓ i·(a1 - a3) (frequency 1), y3 = (a0 - a2) ± i·(a1 - a3)
// (upper signs forward). The middle frequencies exchanged at every level
// leave the levels' result in bit-reversed order.
template <bool Inverse, class V>
KORVA_FFT_INLINE void Butterfly(const V (&ar)[4], const V (&ai)[4], V (&yr)[4], V (&yi)[4])
{
  const V t0r = ar[0] + ar[2], t0i = ai[0] + ai[2];
  const V t1r = ar[0] - ar[2], t1i = ai[0] - ai[2];
  const V t2r = ar[1] + ar[3], t2i = ai[1] + ai[3];
  V t3r, t3i;
  TimesMinusI<Inverse>(V(ar[1] - ar[3]), V(ai[1] - ai[3]), t3r, t3i);
  yr[0] = t0r + t2r;
  yi[0] = t0i + t2i;
  yr[1] = t0r - t2r;
  yi[1] = t0i - t2i;
  yr[2] = t1r + t3r;
  yi[2] = t1i + t3i;
  yr[3] = t1r - t3r;
  yi[3] = t1i - t3i;
}

// The same butterfly with its results in natural order: y[k] is frequency k.
template <bool Inverse, class V>
KORVA_FFT_INLINE void FourPointDFT(V (&r)[4], V (&i)[4])
{
  V yr[4], yi[4];
  Butterfly<Inverse>(r, i, yr, yi);
  r[0] = yr[0], i[0] = yi[0];
  r[1] = yr[2], i[1] = yi[2];
  r[2] = yr[1], i[2] = yi[1];
  r[3] = yr[3], i[3] = yi[3];
}

// x·e^{∓2πik/8} for k = 1, 2, 3 (upper sign forward).
template <bool Inverse, class V>
KORVA_FFT_INLINE void EighthTurns(V (&r)[4], V (&i)[4])
{
  constexpr float kHalfRoot = 0.70710678118654752440f;
  const V r1 = r[1], i1 = i[1], r3 = r[3], i3 = i[3];
  r[1] = kHalfRoot * (Inverse ? r1 - i1 : r1 + i1);
  i[1] = kHalfRoot * (Inverse ? r1 + i1 : i1 - r1);
  TimesMinusI<Inverse>(V(r[2]), V(i[2]), r[2], i[2]);
  r[3] = kHalfRoot * (Inverse ? -(r3 + i3) : i3 - r3);
  i[3] = kHalfRoot * (Inverse ? r3 - i3 : -(r3 + i3));
}

// Eight points in natural order: a radix-2 step, then two four-point DFTs
// giving the even and the odd frequencies.
template <bool Inverse, class V>
KORVA_FFT_INLINE void EightPointDFT(V (&r)[8], V (&i)[8])
{
  V sr[4], si[4], dr[4], di[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
  {
    sr[k] = r[k] + r[k + 4];
    si[k] = i[k] + i[k + 4];
    dr[k] = r[k] - r[k + 4];
    di[k] = i[k] - i[k + 4];
  }
  EighthTurns<Inverse>(dr, di);
  FourPointDFT<Inverse>(sr, si);
  FourPointDFT<Inverse>(dr, di);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k)
  {
    r[2 * k] = sr[k];
    i[2 * k] = si[k];
    r[2 * k + 1] = dr[k];
    i[2 * k + 1] = di[k];
  }
}

template <bool Inverse, class V, int Points>
KORVA_FFT_INLINE void NaturalDFT(V (&r)[Points], V (&i)[Points])
{
  static_assert(Points == 4 || Points == 8);
  if constexpr (Points == 4)
    FourPointDFT<Inverse>(r, i);
  else
    EightPointDFT<Inverse>(r, i);
}

// Twiddles w1, w2, w3 of one radix-4 butterfly, conjugated for the inverse.
template <class V>
struct Twiddles
{
  V r[3];
  V i[3];
};

// Twiddle tables hold, for each vector of butterflies in turn, the powers
// they multiply by: the lanes' real parts, then their imaginary parts. So a
// level reads its twiddles as one stream, in the order it uses them. tw
// points at the vector's w1, w2, w3.
template <bool Inverse, class V>
KORVA_FFT_INLINE void LoadTwiddles(const float* tw, Twiddles<V>& w)
{
  constexpr int lanes = kLanes<V>;
#pragma GCC unroll 4
  for (int p = 0; p < 3; ++p)
  {
    Load(tw + 2 * p * lanes, w.r[p]);
    Load(tw + (2 * p + 1) * lanes, w.i[p]);
    if (Inverse)
      w.i[p] = -w.i[p];
  }
}

KORVA_FFT_INLINE void Multiply(const auto& r, const auto& i, const auto& wr, const auto& wi, auto& outR, auto& outI)
{
  const auto pr = r * wr - i * wi;
  const auto pi = r * wi + i * wr;
  outR = pr;
  outI = pi;
}

// One butterfly's results twiddled by the power of their frequency: y1·w2,
// y2·w1, y3·w3.
template <class V>
KORVA_FFT_INLINE void Twiddle(V (&yr)[4], V (&yi)[4], const Twiddles<V>& w)
{
  Multiply(yr[1], yi[1], w.r[1], w.i[1], yr[1], yi[1]);
  Multiply(yr[2], yi[2], w.r[0], w.i[0], yr[2], yi[2]);
  Multiply(yr[3], yi[3], w.r[2], w.i[2], yr[3], yi[3]);
}

// Radix-4 decimation in frequency over split arrays, of span `span`, reading
// from source and writing into re and im; tw holds the twiddles of
// e^{-2πij/span}.
template <bool Inverse, class V, class Source>
KORVA_FFT_INLINE void FourStage(const Source& source, float* re, float* im, int m, int span, const float* tw)
{
  const int q = span / 4;
  for (int base = 0; base < m; base += span)
  {
    for (int j = 0; j < q; j += kLanes<V>)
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
KORVA_FFT_INLINE void EightStage(const Source& source, float* re, float* im, int m, int span, const float* tw)
{
  const int q = span / 8;
  constexpr int kPowers[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  constexpr int lanes = kLanes<V>;
  for (int base = 0; base < m; base += span)
  {
    for (int j = 0; j < q; j += lanes)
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
      EighthTurns<Inverse>(er, ei);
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
        Load(tw + 14 * j + 2 * (power - 1) * lanes, wr);
        Load(tw + 14 * j + (2 * power - 1) * lanes, wi);
        if (Inverse)
          wi = -wi;
        V outR, outI;
        Multiply(yr[position / 4][position % 4], yi[position / 4][position % 4], wr, wi, outR, outI);
        Store(re + base + position * q + j, outR);
        Store(im + base + position * q + j, outI);
      }
    }
  }
}

// Exchanges rows and columns of the square block held by as many vectors as
// they have lanes.
KORVA_FFT_INLINE void Transpose(V4 (&v)[4])
{
  const V4 t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
  const V4 t1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
  const V4 t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
  const V4 t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
  v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  v[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  v[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

KORVA_FFT_INLINE void Transpose(V8 (&v)[8])
{
  V8 t[8], u[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2)
  {
    t[k] = __builtin_shufflevector(v[k], v[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[k + 1] = __builtin_shufflevector(v[k], v[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
#pragma GCC unroll 2
  for (int k = 0; k < 8; k += 4)
  {
    u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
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
// lane: eight when m has room for them.
constexpr int LastLevelsLanes(int m)
{
  return m >= 128 ? 8 : 4;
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
KORVA_FFT_INLINE void LastLevels(const float* re, const float* im, int m, const float* tw, const int* reversedGroups,
                                 const Sink& sink)
{
  constexpr int lanes = kLanes<V>;
  Twiddles<V> w[4];
#pragma GCC unroll 4
  for (int j = 1; j < 4; ++j)
#pragma GCC unroll 3
    for (int p = 0; p < 3; ++p)
    {
      Broadcast(tw[2 * p * 4 + j], w[j].r[p]);
      Broadcast(Inverse ? -tw[(2 * p + 1) * 4 + j] : tw[(2 * p + 1) * 4 + j], w[j].i[p]);
    }
  const int blockDistance = m / lanes, quarter = m / 4, sixteenth = m / 16;
  for (int g = 0; g < m / (16 * lanes); ++g)
  {
    // Eight lanes take the groups in bit-reversed order, which runs their
    // writes (a cache line each) through the result in order.
    const int c = lanes == 8 ? reversedGroups[g] : g;
    const int reversedC = lanes == 8 ? g : reversedGroups[g];
    // Point p of the blocks is points[p / lanes][p % lanes], lane = block.
    V pointsR[16 / lanes][lanes], pointsI[16 / lanes][lanes];
#pragma GCC unroll 4
    for (int chunk = 0; chunk < 16 / lanes; ++chunk)
    {
#pragma GCC unroll 8
      for (int lane = 0; lane < lanes; ++lane)
      {
        const int block = ReversedLane<lanes>(lane) * blockDistance + 16 * c + chunk * lanes;
        Load(re + block, pointsR[chunk][lane]);
        Load(im + block, pointsI[chunk][lane]);
      }
      Transpose(pointsR[chunk]);
      Transpose(pointsI[chunk]);
    }
    const auto pointR = [&](int p) -> const V& { return pointsR[p / lanes][p % lanes]; };
    const auto pointI = [&](int p) -> const V& { return pointsI[p / lanes][p % lanes]; };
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
      const int first = ReversedLane<4>(l) * sixteenth + reversedC * lanes;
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
// of eight lanes down to span 16, then the last two levels.
template <bool Inverse, class Source, class Sink>
KORVA_FFT_INLINE void LevelsTransform(const Source& source, float* re, float* im, int m, const float* stages,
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
        EightStage<Inverse, V8>(source, re, im, m, span, stages);
      else
        EightStage<Inverse, V8>(split, re, im, m, span, stages);
      stages += 14 * (span / 8);
    }
    else
    {
      if (span == m)
        FourStage<Inverse, V8>(source, re, im, m, span, stages);
      else
        FourStage<Inverse, V8>(split, re, im, m, span, stages);
      stages += 6 * (span / 4);
    }
    span >>= bits;
    bitsLeft -= bits;
  }
  if (LastLevelsLanes(m) == 8)
    LastLevels<Inverse, V8>(re, im, m, stages, reversedGroups, sink);
  else
    LastLevels<Inverse, V4>(re, im, m, stages, reversedGroups, sink);
}

// The complex transform of M = Rows·L points (L the lanes of V, Rows a
// multiple of L) in registers. Point j = c + L·r sits in lane c of vector r;
// with k = k1 + Rows·k2,
//   X[k] = Σ_c e^{∓2πi·c·k2/L} · e^{∓2πi·c·k1/M} · Σ_r z[c + L·r] e^{∓2πi·r·k1/Rows}:
// the Rows-point DFTs across the vectors, the twiddles e^{∓2πi·c·k1/M}, a
// transpose of each square of L vectors, and the L-point DFTs across those,
// whose result vector k2 of square b holds X[Rows·k2 + L·b ...] in order.
// tw holds, for k1 = 1 .. Rows-1, the lanes' real parts, then their
// imaginary parts.
template <int Rows, bool Inverse, class V, class Source, class Sink>
KORVA_FFT_INLINE void SmallTransform(const Source& source, const float* tw, const Sink& sink)
{
  constexpr int lanes = kLanes<V>;
  static_assert(Rows % lanes == 0);
  V r[Rows], i[Rows];
#pragma GCC unroll 8
  for (int row = 0; row < Rows; ++row)
    source.Read(lanes * row, r[row], i[row]);
  NaturalDFT<Inverse>(r, i);
#pragma GCC unroll 8
  for (int k1 = 1; k1 < Rows; ++k1)
  {
    V wr, wi;
    Load(tw + 2 * (k1 - 1) * lanes, wr);
    Load(tw + (2 * k1 - 1) * lanes, wi);
    if (Inverse)
      wi = -wi;
    Multiply(r[k1], i[k1], wr, wi, r[k1], i[k1]);
  }
#pragma GCC unroll 2
  for (int square = 0; square < Rows / lanes; ++square)
  {
    V sr[lanes], si[lanes];
#pragma GCC unroll 8
    for (int t = 0; t < lanes; ++t)
    {
      sr[t] = r[square * lanes + t];
      si[t] = i[square * lanes + t];
    }
    Transpose(sr);
    Transpose(si);
    NaturalDFT<Inverse>(sr, si);
#pragma GCC unroll 8
    for (int k2 = 0; k2 < lanes; ++k2)
      sink.Write(Rows * k2 + lanes * square, sr[k2], si[k2]);
  }
}

// The tables of a split pass: h·cos(2πk/n) and h·sin(2πk/n) for k < n/4,
// with h = 1/2 forward. The inverse's h = 1/(2m) also carries the inverse
// transform's scale: a power of two, so that scaling first rounds exactly as
// scaling the result would.
struct SplitTables
{
  const float* halfCos;
  const float* halfSin;
  float half;
};

// Forward split: A = Z[k], B = conj Z[m-k], E = h·(A + B), D = A - B,
// F = (hs + i·hc)·D; X[k] = E - F and X[m-k] = conj(E + F). The vectors
// start at k = 0, so that one side reads on vector boundaries; the caller
// overwrites what lane 0 writes for k = 0 and k = m, and the arrays read
// have room for index m. m >= 16.
KORVA_FFT_INLINE void ForwardSplit(const float* zr, const float* zi, float* re, float* im, int m,
                                   const SplitTables& t)
{
  for (int k = 0; k < m / 2; k += 8)
  {
    const int mirror = m - k - 7;
    V8 ar, ai, br, bi;
    Load(zr + k, ar);
    Load(zi + k, ai);
    Load(zr + mirror, br);
    Load(zi + mirror, bi);
    Reverse(br);
    Reverse(bi);
    bi = -bi;
    const V8 er = t.half * (ar + br), ei = t.half * (ai + bi);
    const V8 dr = ar - br, di = ai - bi;
    V8 hc, hs;
    Load(t.halfCos + k, hc);
    Load(t.halfSin + k, hs);
    const V8 fr = hs * dr - hc * di, fi = hs * di + hc * dr;
    Store(re + k, V8(er - fr));
    Store(im + k, V8(ei - fi));
    V8 upperR = er + fr, upperI = -(ei + fi);
    Reverse(upperR);
    Reverse(upperI);
    Store(re + mirror, upperR);
    Store(im + mirror, upperI);
  }
}

// Inverse split: X = X[k], Y = conj X[m-k], E = h·(X + Y), D = X - Y,
// F = (hs - i·hc)·D; Z[k] = E - F and Z[m-k] = conj(E + F), scaled by 1/m
// for the inverse transform. From k = 0 as the forward split: the caller
// overwrites Z[0], and Z has room for index m.
KORVA_FFT_INLINE void InverseSplit(const float* re, const float* im, float* zr, float* zi, int m,
                                   const SplitTables& t)
{
  for (int k = 0; k < m / 2; k += 8)
  {
    const int mirror = m - k - 7;
    V8 xr, xi, yr, yi;
    Load(re + k, xr);
    Load(im + k, xi);
    Load(re + mirror, yr);
    Load(im + mirror, yi);
    Reverse(yr);
    Reverse(yi);
    yi = -yi;
    const V8 er = t.half * (xr + yr), ei = t.half * (xi + yi);
    const V8 dr = xr - yr, di = xi - yi;
    V8 hc, hs;
    Load(t.halfCos + k, hc);
    Load(t.halfSin + k, hs);
    const V8 fr = hs * dr + hc * di, fi = hs * di - hc * dr;
    Store(zr + k, V8(er - fr));
    Store(zi + k, V8(ei - fi));
    V8 upperR = er + fr, upperI = -(ei + fi);
    Reverse(upperR);
    Reverse(upperI);
    Store(zr + mirror, upperR);
    Store(zi + mirror, upperI);
  }
}

// The 16-point real transform as products with its DFT matrix, eight bins
// or samples to a vector. The forward table holds, per sample j, the
// vectors cos(2πjk/16) and -sin(2πjk/16) over k < 8; the inverse table, per
// input term (re[0..8], then im[1..7]), its weights over the 16 samples,
// 1/16 included. Four partial sums keep the chains of dependent additions
// short.
inline constexpr int kMatrixSize = 16;
inline constexpr int kMatrixTableFloats = 2 * 16 * 8 + 16 * 16;

KORVA_FFT_INLINE void MatrixForward(const float* x, float* re, float* im, const float* table)
{
  V8 sumR[4] = {}, sumI[4] = {};
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j)
  {
    V8 c, s;
    Load(table + 16 * j, c);
    Load(table + 16 * j + 8, s);
    sumR[j % 4] += x[j] * c;
    sumI[j % 4] += x[j] * s;
  }
  Store(re, V8((sumR[0] + sumR[1]) + (sumR[2] + sumR[3])));
  Store(im, V8((sumI[0] + sumI[1]) + (sumI[2] + sumI[3])));
  V8 low, high;
  Load(x, low);
  Load(x + 8, high);
  const V8 d = low + high;
  re[8] = ((d[0] - d[1]) + (d[2] - d[3])) + ((d[4] - d[5]) + (d[6] - d[7]));
  im[0] = 0.0f;
  im[8] = 0.0f;
}

KORVA_FFT_INLINE void MatrixInverse(float* x, const float* re, const float* im, const float* table)
{
  const float* weights = table + 2 * 16 * 8;
  V8 low[4] = {}, high[4] = {};
#pragma GCC unroll 16
  for (int term = 0; term < 16; ++term)
  {
    const float value = term < 9 ? re[term] : im[term - 8];
    V8 a, b;
    Load(weights + 16 * term, a);
    Load(weights + 16 * term + 8, b);
    low[term % 4] += value * a;
    high[term % 4] += value * b;
  }
  Store(x, V8((low[0] + low[1]) + (low[2] + low[3])));
  Store(x + 8, V8((high[0] + high[1]) + (high[2] + high[3])));
}

} // namespace audiofft::kernel
