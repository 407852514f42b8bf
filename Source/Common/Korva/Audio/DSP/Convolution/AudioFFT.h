#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Real FFT with a split complex spectrum, the transform of the partitioned
// convolvers. For a size N (a power of two of at least 2) the spectrum is
// re[0..N/2] and im[0..N/2] with re[k] + i·im[k] = X(k), the usual forward
// DFT; im[0] and im[N/2] are exactly 0 after fft. fft is unscaled and ifft
// scales by 1/N, so ifft(fft(x)) = x. ifft reads neither im[0] nor im[N/2].
// Any other size leaves the object empty, and an empty object's fft and
// ifft write nothing.
namespace audiofft {

namespace detail {

class AudioFFTImpl
{
public:
  AudioFFTImpl() = default;
  AudioFFTImpl(const AudioFFTImpl&) = delete;
  AudioFFTImpl& operator=(const AudioFFTImpl&) = delete;
  virtual ~AudioFFTImpl() = default;
  virtual void init(size_t size) = 0;
  virtual void fft(const float* data, float* re, float* im) = 0;
  virtual void ifft(float* data, const float* re, const float* im) = 0;
};

// Storage that starts on a cache line, so that the widest vector loads and
// stores of a transform never straddle two lines.
template <class T>
struct CacheLineAllocator
{
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  CacheLineAllocator() = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&)
  {}
  T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
  void deallocate(T* p, size_t) { ::operator delete(p, kAlignment); }
  template <class U>
  bool operator==(const CacheLineAllocator<U>&) const
  {
    return true;
  }
};

template <class T>
using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;

} // namespace detail

// Single precision inside, with tables and a work buffer of its own; only
// init allocates. See SplitFFTKernel.h for the transforms: from 32 points a
// complex half-size transform over split real and imaginary arrays, eight or
// four butterflies to a vector, reading the interleaved input directly and
// writing its points in natural order, then one split pass; 16 points by
// the DFT matrix; below that the packed transform of RealFFT in double.
class OouraFFT : public detail::AudioFFTImpl
{
public:
  OouraFFT() = default;

  // Does nothing when size is the current size; 0 releases everything.
  void init(size_t size) override;
  void fft(const float* data, float* re, float* im) override;
  void ifft(float* data, const float* re, const float* im) override;

private:
  // Below this size the packed transform serves.
  static constexpr int kSmallestSplitSize = 16;
  // Floats after each array of the work buffer: arrays a power of two apart
  // would share cache sets, and a level reads both at equal offsets. The
  // split passes also read and write index N/2 there.
  static constexpr int kBufferGap = 16;

  void InitPacked();
  void InitSplit();

  size_t m_size = 0;
  // Below the smallest split size: the packed transform's index work area,
  // twiddle table and buffer.
  std::vector<int> m_packedIndex;
  std::vector<double> m_packedTable;
  std::vector<double> m_packedBuffer;
  // Per group c of blocks of 16 points that the last levels take at once:
  // its bit-reversed index.
  std::vector<int> m_reversedGroups;
  // The complex transform's twiddles in the order it reads them, or the DFT
  // matrix of 16 points.
  detail::CacheLineVector<float> m_transform;
  // cos(2πk/N)/2 for k < N/4, then sin(2πk/N)/2; then both scaled by 2/N
  // for the inverse.
  detail::CacheLineVector<float> m_splitPass;
  // The complex transform's work arrays (real, imaginary), then its result,
  // N/2 floats each, each followed by kBufferGap floats.
  detail::CacheLineVector<float> m_buffer;
};

class AudioFFT
{
public:
  AudioFFT();
  AudioFFT(const AudioFFT&) = delete;
  AudioFFT& operator=(const AudioFFT&) = delete;
  ~AudioFFT();

  // Before the first fft or ifft, and again whenever the size changes.
  void init(size_t size);
  void fft(const float* data, float* re, float* im);
  void ifft(float* data, const float* re, const float* im);

  static size_t ComplexSize(size_t size) { return size / 2 + 1; }

private:
  std::unique_ptr<detail::AudioFFTImpl> m_impl;
};

} // namespace audiofft
