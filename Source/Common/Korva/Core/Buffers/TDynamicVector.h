#pragma once

#include "Korva/Core/Buffers/Copier.h"
#include "Korva/Core/Buffers/GrowthStrategy.h"

#include <utility>

namespace Korva::Core {

// Growable array that owns its elements by value. The buffer is allocated with
// array new, so element constructors and destructors run, and slots between
// the count and the capacity keep whatever they held: growing the count inside
// the capacity exposes old or default-constructed values (plain numbers are
// not initialised). The capacity follows the growth policy; a smaller capacity
// is applied only when shrinking is allowed.
//
// This form keeps nothing when it reallocates; TDynamicVector keeps the
// elements.
template <class T, class GrowthStrategy>
class TNCDynamicVector
{
public:
  using ElementType = T;

  TNCDynamicVector() = default;
  explicit TNCDynamicVector(const GrowthStrategy& growth) : m_growth(growth) {}
  TNCDynamicVector(const TNCDynamicVector&) = delete;
  TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

  TNCDynamicVector(TNCDynamicVector&& other) noexcept
      : m_buffer(other.m_buffer), m_count(other.m_count), m_capacity(other.m_capacity), m_growth(other.m_growth)
  {
    other.m_buffer = nullptr;
    other.m_count = 0;
    other.m_capacity = 0;
  }

  TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept
  {
    if (this != &other)
    {
      std::swap(m_buffer, other.m_buffer);
      std::swap(m_count, other.m_count);
      std::swap(m_capacity, other.m_capacity);
      std::swap(m_growth, other.m_growth);
      other.ReleaseBuffer();
    }
    return *this;
  }

  virtual ~TNCDynamicVector() { ReleaseBuffer(); }

  // The count becomes newCount whatever happens; then the capacity follows the
  // growth policy. A negative count counts as 0.
  virtual void SetSize(int newCount, bool allowShrink = true)
  {
    m_count = newCount < 0 ? 0 : newCount;
    const int newCapacity = m_growth.GetNewCapacity(m_capacity, m_count);
    if (newCapacity > m_capacity || (allowShrink && newCapacity < m_capacity))
      Reallocate(newCapacity, 0);
  }

  // SetSize, then every element from the previous count up to the new one
  // receives fillValue.
  void SetSizeAndFill(int newCount, const T& fillValue, bool allowShrink = true)
  {
    const int oldCount = m_count;
    SetSize(newCount, allowShrink);
    for (int index = oldCount < 0 ? 0 : oldCount; index < m_count; ++index)
      m_buffer[index] = fillValue;
  }

  T* GetBuffer() { return m_buffer; }
  const T* GetBuffer() const { return m_buffer; }
  int GetCount() const { return m_count; }
  int GetCapacity() const { return m_capacity; }

  // No bounds test, as for a plain array.
  T& operator[](int index) { return m_buffer[index]; }
  const T& operator[](int index) const { return m_buffer[index]; }
  T& GetAt(int index) { return m_buffer[index]; }
  const T& GetAt(int index) const { return m_buffer[index]; }

  T* begin() { return m_buffer; }
  T* end() { return m_buffer + m_count; }
  const T* begin() const { return m_buffer; }
  const T* end() const { return m_buffer + m_count; }

  GrowthStrategy& GetGrowthStrategy() { return m_growth; }
  const GrowthStrategy& GetGrowthStrategy() const { return m_growth; }

protected:
  using CopyFunction = void (*)(T* destination, const T* source, int count);

  // Replaces the buffer with newCapacity default-constructed elements (none
  // for 0); the first keepCount elements move over with copy when one is given.
  void Reallocate(int newCapacity, int keepCount, CopyFunction copy = nullptr)
  {
    T* newBuffer = newCapacity > 0 ? new T[newCapacity] : nullptr;
    if (keepCount > newCapacity)
      keepCount = newCapacity;
    if (copy != nullptr && keepCount > 0 && m_buffer != nullptr)
      copy(newBuffer, m_buffer, keepCount);
    delete[] m_buffer;
    m_buffer = newBuffer;
    m_capacity = newCapacity;
  }

  void ReleaseBuffer()
  {
    delete[] m_buffer;
    m_buffer = nullptr;
    m_count = 0;
    m_capacity = 0;
  }

  T* m_buffer = nullptr;
  int m_count = 0;
  int m_capacity = 0;
  GrowthStrategy m_growth{};
};

// Growable array that keeps its elements (copied with Copier) when the buffer
// is reallocated, and that can be copied.
template <class T, class GrowthStrategy, class Copier>
class TDynamicVector : public TNCDynamicVector<T, GrowthStrategy>
{
  using Base = TNCDynamicVector<T, GrowthStrategy>;

public:
  TDynamicVector() = default;
  explicit TDynamicVector(const GrowthStrategy& growth) : Base(growth) {}

  // Allocates exactly the source's count, with a default growth policy.
  TDynamicVector(const TDynamicVector& source) : Base()
  {
    if (source.m_count > 0)
    {
      this->Reallocate(source.m_count, 0);
      this->m_count = source.m_count;
      Copier::Copy(this->m_buffer, source.m_buffer, source.m_count);
    }
  }

  TDynamicVector(TDynamicVector&& other) noexcept = default;
  TDynamicVector& operator=(TDynamicVector&& other) noexcept = default;

  // Takes the source's count (the capacity follows the growth policy, with
  // shrinking allowed) and copies every element.
  TDynamicVector& operator=(const TDynamicVector& source)
  {
    if (this == &source)
      return *this;
    const int count = source.m_count;
    this->m_count = count;
    const int newCapacity = this->m_growth.GetNewCapacity(this->m_capacity, count);
    if (newCapacity != this->m_capacity)
      this->Reallocate(newCapacity, 0);
    Copier::Copy(this->m_buffer, source.m_buffer, count);
    return *this;
  }

  ~TDynamicVector() override = default;

  // As the base, but a reallocation keeps the first min(new capacity, old
  // count) elements.
  void SetSize(int newCount, bool allowShrink = true) override
  {
    const int oldCount = this->m_count;
    this->m_count = newCount < 0 ? 0 : newCount;
    const int newCapacity = this->m_growth.GetNewCapacity(this->m_capacity, this->m_count);
    if (newCapacity > this->m_capacity || (allowShrink && newCapacity < this->m_capacity))
      this->Reallocate(newCapacity, oldCount, &Copier::template Copy<T>);
  }

  // Sets the capacity directly, keeping the first min(keepCount, newCapacity)
  // elements. A capacity that is not larger changes nothing unless shrinking
  // is allowed. The count is cut to the new capacity.
  void SetCapacity(int keepCount, int newCapacity, bool allowShrink = true)
  {
    if (newCapacity < 0)
      newCapacity = 0;
    if (newCapacity == this->m_capacity || (newCapacity < this->m_capacity && !allowShrink))
      return;
    if (keepCount > this->m_count)
      keepCount = this->m_count;
    this->Reallocate(newCapacity, keepCount, &Copier::template Copy<T>);
    if (this->m_count > newCapacity)
      this->m_count = newCapacity;
  }
};

} // namespace Korva::Core
