#pragma once

#include "Korva/Containers/ICount.h"

#include <algorithm>
#include <climits>

namespace Korva::Core {

// Ring storage of the delay lines: a power-of-two number of samples, so an
// index wraps with the mask (index & GetMask()). The position and the two
// counters belong to the delay-line code, which reads and updates them; the
// buffer only keeps and copies them. The storage is not cleared.
template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
  TCircularBuffer() = default;

  TCircularBuffer(const TCircularBuffer& other)
      : m_position(other.m_position), m_firstCounter(other.m_firstCounter), m_secondCounter(other.m_secondCounter)
  {
    SetSize(other.m_size);
    std::copy(other.m_storage, other.m_storage + m_size, m_storage);
  }

  TCircularBuffer& operator=(const TCircularBuffer& other)
  {
    if (this != &other)
    {
      SetSize(other.m_size);
      std::copy(other.m_storage, other.m_storage + m_size, m_storage);
      m_position = other.m_position;
      m_firstCounter = other.m_firstCounter;
      m_secondCounter = other.m_secondCounter;
    }
    return *this;
  }

  ~TCircularBuffer() override { delete[] m_storage; }

  int GetSize() const { return m_size; }

  // Rounds up to a power of two (0 stays 0, 1 becomes 2) and, when that
  // differs from the current size, replaces the storage without keeping its
  // contents. A size whose rounding does not fit an int leaves no storage.
  void SetSize(int size)
  {
    const int rounded = RoundSize(size);
    if (rounded == m_size)
      return;
    delete[] m_storage;
    m_storage = rounded > 0 ? new T[rounded] : nullptr;
    m_size = rounded;
    m_mask = rounded - 1;
  }

  int GetCount() const override { return m_size; }
  void SetCount(int count) override { SetSize(count); }

  T* GetData() { return m_storage; }
  const T* GetData() const { return m_storage; }
  int GetMask() const { return m_mask; }
  // Wrapped access; the buffer must have storage.
  T& At(int index) { return m_storage[index & m_mask]; }
  const T& At(int index) const { return m_storage[index & m_mask]; }

  int GetPosition() const { return m_position; }
  void SetPosition(int position) { m_position = position; }
  int GetFirstCounter() const { return m_firstCounter; }
  void SetFirstCounter(int value) { m_firstCounter = value; }
  int GetSecondCounter() const { return m_secondCounter; }
  void SetSecondCounter(int value) { m_secondCounter = value; }

  static int RoundSize(int size)
  {
    if (size <= 0)
      return 0;
    if (size > (INT_MAX / 2) + 1)
      return 0;
    int rounded = 2;
    while (rounded < size)
      rounded *= 2;
    return rounded;
  }

private:
  T* m_storage = nullptr;
  int m_mask = -1;
  int m_position = 0;
  int m_size = 0;
  int m_firstCounter = 0;
  int m_secondCounter = 0;
};

} // namespace Korva::Core
