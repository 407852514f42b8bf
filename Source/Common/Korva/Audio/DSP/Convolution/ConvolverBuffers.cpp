#include "Korva/Audio/DSP/Convolution/ConvolverBuffers.h"

#include "Korva/Core/TargetClones.h"

#include <cstring>
#include <new>
#include <utility>

namespace fftconvolver {

namespace {

constexpr size_t kAlignment = 16;

// Through the aligned operator new, so that allocation counters see the
// buffers like any other memory.
void* AllocateAligned(size_t bytes)
{
  return ::operator new(bytes, std::align_val_t{kAlignment});
}

void FreeAligned(void* memory)
{
  if (memory != nullptr)
    ::operator delete(memory, std::align_val_t{kAlignment});
}

} // namespace

template <class T>
void Buffer<T>::resize(size_t size)
{
  if (size != m_size)
  {
    clear();
    if (size > 0)
      m_data = static_cast<T*>(AllocateAligned(size * sizeof(T)));
    m_size = size;
  }
  setZero();
}

template <class T>
void Buffer<T>::clear()
{
  FreeAligned(m_data);
  m_data = nullptr;
  m_size = 0;
}

template <class T>
void Buffer<T>::setZero()
{
  if (m_size > 0)
    std::memset(m_data, 0, m_size * sizeof(T));
}

template <class T>
void Buffer<T>::copyFrom(const Buffer& other)
{
  if (this == &other)
    return;
  if (other.m_size != m_size)
    resize(other.m_size);
  if (m_size > 0)
    std::memcpy(m_data, other.m_data, m_size * sizeof(T));
}

template <class T>
void Buffer<T>::Swap(Buffer& a, Buffer& b)
{
  std::swap(a.m_data, b.m_data);
  std::swap(a.m_size, b.m_size);
}

template class Buffer<float>;

void SplitComplex::resize(size_t size)
{
  m_re.resize(size);
  m_im.resize(size);
  m_size = size;
}

void SplitComplex::clear()
{
  m_re.clear();
  m_im.clear();
  m_size = 0;
}

void SplitComplex::setZero()
{
  m_re.setZero();
  m_im.setZero();
}

void SplitComplex::copyFrom(const SplitComplex& other)
{
  m_re.copyFrom(other.m_re);
  m_im.copyFrom(other.m_im);
  m_size = other.m_size;
}

namespace {

// Eight floats at a time; split in two on machines without wide registers.
// Vectors are copied in and out of memory that has only the alignment of a
// float (a view of the memory as an under-aligned vector type is not enough:
// clang loses that alignment in arithmetic on such a view and reads with an
// aligned instruction), and never passed by value, so no calling convention
// depends on the instruction set.
typedef float Vec __attribute__((vector_size(32)));
constexpr size_t kLanes = 8;

inline __attribute__((always_inline)) void Load(const float* p, Vec& v)
{
  std::memcpy(&v, p, sizeof(v));
}

inline __attribute__((always_inline)) void Store(float* p, const Vec& v)
{
  std::memcpy(p, &v, sizeof(v));
}

} // namespace

// Built for AVX2 with FMA and for the baseline.
KORVA_TARGET_CLONES void Sum(float* result, const float* a, const float* b, size_t len)
{
  size_t i = 0;
  for (; i + kLanes <= len; i += kLanes)
  {
    Vec x, y;
    Load(a + i, x);
    Load(b + i, y);
    Store(result + i, x + y);
  }
  for (; i < len; ++i)
    result[i] = a[i] + b[i];
}

KORVA_TARGET_CLONES void ComplexMultiplyAccumulate(SplitComplex& result, const SplitComplex& a,
                                                       const SplitComplex& b)
{
  const size_t len = result.size();
  float* rr = result.re();
  float* ri = result.im();
  const float* ar = a.re();
  const float* ai = a.im();
  const float* br = b.re();
  const float* bi = b.im();
  size_t i = 0;
  for (; i + kLanes <= len; i += kLanes)
  {
    Vec xr, xi, yr, yi, sumR, sumI;
    Load(ar + i, xr);
    Load(ai + i, xi);
    Load(br + i, yr);
    Load(bi + i, yi);
    Load(rr + i, sumR);
    Load(ri + i, sumI);
    Store(rr + i, sumR + (xr * yr - xi * yi));
    Store(ri + i, sumI + (xr * yi + xi * yr));
  }
  for (; i < len; ++i)
  {
    rr[i] += ar[i] * br[i] - ai[i] * bi[i];
    ri[i] += ar[i] * bi[i] + ai[i] * br[i];
  }
}

namespace {

// The products of pairs first .. first + Pairs - 1 added to the sums of
// bins [i, i + kLanes).
template <size_t Pairs>
inline __attribute__((always_inline)) void AddProducts(const SplitComplex* const* a, const SplitComplex* const* b,
                                                       size_t i, Vec& sumR, Vec& sumI)
{
#pragma GCC unroll 4
  for (size_t j = 0; j < Pairs; ++j)
  {
    Vec xr, xi, yr, yi;
    Load(a[j]->re() + i, xr);
    Load(a[j]->im() + i, xi);
    Load(b[j]->re() + i, yr);
    Load(b[j]->im() + i, yi);
    sumR += xr * yr;
    sumR -= xi * yi;
    sumI += xr * yi;
    sumI += xi * yr;
  }
}

// One pass of up to four pairs over the bins; the tail bins one by one.
template <size_t Pairs>
inline __attribute__((always_inline)) void MultiplyAccumulatePass(float* rr, float* ri, size_t len,
                                                                  const SplitComplex* const* a,
                                                                  const SplitComplex* const* b, bool accumulate)
{
  size_t i = 0;
  for (; i + kLanes <= len; i += kLanes)
  {
    Vec sumR{}, sumI{};
    if (accumulate)
    {
      Load(rr + i, sumR);
      Load(ri + i, sumI);
    }
    AddProducts<Pairs>(a, b, i, sumR, sumI);
    Store(rr + i, sumR);
    Store(ri + i, sumI);
  }
  for (; i < len; ++i)
  {
    float sumR = accumulate ? rr[i] : 0.0f, sumI = accumulate ? ri[i] : 0.0f;
    for (size_t j = 0; j < Pairs; ++j)
    {
      const float xr = a[j]->re()[i], xi = a[j]->im()[i], yr = b[j]->re()[i], yi = b[j]->im()[i];
      sumR += xr * yr;
      sumR -= xi * yi;
      sumI += xr * yi;
      sumI += xi * yr;
    }
    rr[i] = sumR;
    ri[i] = sumI;
  }
}

} // namespace

KORVA_TARGET_CLONES void ComplexMultiplyAccumulate(SplitComplex& result, const SplitComplex* const* a,
                                                   const SplitComplex* const* b, size_t count, bool accumulate)
{
  float* rr = result.re();
  float* ri = result.im();
  const size_t len = result.size();
  if (count == 0 && !accumulate)
    result.setZero();
  for (size_t first = 0; first < count; first += 4, accumulate = true)
  {
    switch (count - first)
    {
    case 1:
      MultiplyAccumulatePass<1>(rr, ri, len, a + first, b + first, accumulate);
      break;
    case 2:
      MultiplyAccumulatePass<2>(rr, ri, len, a + first, b + first, accumulate);
      break;
    case 3:
      MultiplyAccumulatePass<3>(rr, ri, len, a + first, b + first, accumulate);
      break;
    default:
      MultiplyAccumulatePass<4>(rr, ri, len, a + first, b + first, accumulate);
      break;
    }
  }
}

} // namespace fftconvolver
