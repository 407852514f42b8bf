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

// Double precision inside, with tables and a work buffer of its own; only
// init allocates. The complex half-size transform works on split real and
// imaginary arrays, a vector of butterflies at a time: radix-8 and radix-4
// levels, the first reading the float input directly, then the last two
// levels in registers, which also put the points in natural order. So no
// pass of its own widens the input or reverses bits. Sizes below 128 go
// through the packed transform.
class OouraFFT : public detail::AudioFFTImpl
{
public:
  // The vectors the transforms work in: the widest the processor runs (eight
  // doubles with 512-bit registers, else four), or four whatever it runs.
  enum class VectorWidth
  {
    Widest,
    Four
  };

  explicit OouraFFT(VectorWidth width = VectorWidth::Widest);

  // Does nothing when size is the current size; 0 releases everything.
  void init(size_t size) override;
  void fft(const float* data, float* re, float* im) override;
  void ifft(float* data, const float* re, const float* im) override;

private:
  // Below this size the packed transform serves.
  static constexpr int kSmallestSplitSize = 128;
  // Doubles after each array of the work buffer: arrays a power of two apart
  // would share cache sets, and a level reads both at equal offsets. The
  // split passes also read and write index N/2 there.
  static constexpr int kBufferGap = 8;

  const bool m_wideVectors;
  size_t m_size = 0;
  // Below the smallest split size: the packed transform's index work area
  // and twiddle table.
  std::vector<int> m_packedIndex;
  std::vector<double> m_packedTable;
  // Per group c of blocks of 16 points that the last levels take at once:
  // its bit-reversed index.
  std::vector<int> m_reversedGroups;
  // Per level: its twiddles, in the order the level reads them.
  detail::CacheLineVector<double> m_stages;
  // cos(2πk/N)/2 for k < N/4, then sin(2πk/N)/2.
  detail::CacheLineVector<double> m_splitPass;
  // The complex transform's work arrays (real, imaginary), then its result,
  // N/2 doubles each, each followed by kBufferGap doubles.
  detail::CacheLineVector<double> m_buffer;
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
