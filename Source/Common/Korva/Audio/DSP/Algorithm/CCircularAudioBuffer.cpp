/*
 * Keeps the storage of a power-of-two ring of floats, changing data, size and mask together so
 * that the mask matches the allocation. The constructor and later growth both go through Reserve.
 */
#include "Korva/Audio/DSP/Algorithm/CCircularAudioBuffer.h"

#include <algorithm>
#include <cstring>

namespace Korva::Audio::DSP::Algorithm {

int CCircularAudioBuffer::RaisedSize(unsigned int n)
{
  // Counted in 64 bits, so the doubling cannot wrap: 5 gives 8, and a request above 2^30 reaches
  // at least 2^31 and is answered with 0.
  uint64_t size = 2;
  while (size < n)
    size *= 2;
  return size > uint64_t(INT32_MAX) ? 0 : int(size);
}

CCircularAudioBuffer::CCircularAudioBuffer(unsigned int n)
{
  if (n != 0)
    Reserve(n);
}

CCircularAudioBuffer::CCircularAudioBuffer(const CCircularAudioBuffer& other)
    : m_size(other.m_size), m_mask(other.m_mask), m_position(other.m_position)
{
  if (other.m_data != nullptr)
  {
    m_data = new float[size_t(m_size)];
    std::copy(other.m_data, other.m_data + m_size, m_data);
  }
}

CCircularAudioBuffer& CCircularAudioBuffer::operator=(const CCircularAudioBuffer& other)
{
  if (this != &other)
  {
    // The copy is made first, so a failed allocation leaves this buffer as it was.
    CCircularAudioBuffer copy(other);
    std::swap(m_data, copy.m_data);
    std::swap(m_size, copy.m_size);
    std::swap(m_mask, copy.m_mask);
    std::swap(m_position, copy.m_position);
  }
  return *this;
}

CCircularAudioBuffer::~CCircularAudioBuffer()
{
  delete[] m_data;
}

bool CCircularAudioBuffer::Reserve(unsigned int n)
{
  if (unsigned(m_size) >= n)
    return false;
  // Growth drops the old samples instead of moving them over, and m_position keeps its value.
  delete[] m_data;
  m_data = nullptr;
  m_size = RaisedSize(n);
  if (m_size == 0)
  {
    m_mask = 0;
    return true;
  }
  m_mask = m_size - 1;
  // Cleared, so that a reader never meets what the allocator left there.
  m_data = new float[size_t(m_size)]();
  return false;
}

void CCircularAudioBuffer::Clear()
{
  if (m_data != nullptr)
    std::memset(m_data, 0, size_t(m_size) * sizeof(float));
}

} // namespace Korva::Audio::DSP::Algorithm
