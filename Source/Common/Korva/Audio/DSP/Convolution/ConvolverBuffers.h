#pragma once

#include <cstddef>

// Buffers and vector operations of the partitioned convolvers. Every buffer
// is 16-byte aligned so the vector loops can work on four floats at a time.
namespace fftconvolver {

template <class T>
class Buffer
{
public:
  Buffer() = default;
  explicit Buffer(size_t size) { resize(size); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  virtual ~Buffer() { clear(); }

  // Reallocates when the size changes; in every case the n values are 0
  // afterwards.
  void resize(size_t size);
  void clear();
  void setZero();
  void copyFrom(const Buffer& other);

  T* data() { return m_data; }
  const T* data() const { return m_data; }
  size_t size() const { return m_size; }
  T& operator[](size_t index) { return m_data[index]; }
  const T& operator[](size_t index) const { return m_data[index]; }

  static void Swap(Buffer& a, Buffer& b);

private:
  T* m_data = nullptr;
  size_t m_size = 0;
};

// A spectrum of size bins in split form.
class SplitComplex
{
public:
  explicit SplitComplex(size_t size = 0) { resize(size); }
  SplitComplex(const SplitComplex&) = delete;
  SplitComplex& operator=(const SplitComplex&) = delete;

  void resize(size_t size);
  void clear();
  void setZero();
  void copyFrom(const SplitComplex& other);

  size_t size() const { return m_size; }
  float* re() { return m_re.data(); }
  const float* re() const { return m_re.data(); }
  float* im() { return m_im.data(); }
  const float* im() const { return m_im.data(); }

private:
  size_t m_size = 0;
  Buffer<float> m_re;
  Buffer<float> m_im;
};

// result[i] = a[i] + b[i]; result may be a or b.
void Sum(float* result, const float* a, const float* b, size_t len);

// result += a·b bin for bin (complex products); all three have one size.
void ComplexMultiplyAccumulate(SplitComplex& result, const SplitComplex& a, const SplitComplex& b);

// result = Σ a[j]·b[j] over the count pairs (result += that sum when
// accumulate), bin for bin, the products added in the order of the pairs;
// all have result's size. Four pairs share each pass over the bins, so the
// sum stays in registers between them.
void ComplexMultiplyAccumulate(SplitComplex& result, const SplitComplex* const* a, const SplitComplex* const* b,
                               size_t count, bool accumulate);

extern template class Buffer<float>;

} // namespace fftconvolver
