#pragma once

#include <cstdint>

namespace Korva::Audio::DSP::Algorithm {

// A float array whose size is a power of two, so that an index wraps with
// one mask operation. A request of 1 becomes 2, one that is not a power of
// two the next power above it; a size that does not fit a signed 32-bit int
// leaves the buffer without data.
class CCircularAudioBuffer
{
public:
  // Zeroed storage for n floats raised by the size rule; empty for 0.
  explicit CCircularAudioBuffer(unsigned int n);
  CCircularAudioBuffer(const CCircularAudioBuffer& other);
  CCircularAudioBuffer& operator=(const CCircularAudioBuffer& other);
  virtual ~CCircularAudioBuffer();

  // Grows to hold at least n floats; never shrinks. The storage it adds is
  // cleared. True only when the raised size did not fit and the buffer was
  // left without data.
  bool Reserve(unsigned int n);
  void Clear();

  float* GetData() { return m_data; }
  const float* GetData() const { return m_data; }
  int GetSize() const { return m_size; }
  int GetMask() const { return m_mask; }
  int GetPosition() const { return m_position; }
  void SetPosition(int position) { m_position = position; }

  float& operator[](int index) { return m_data[index & m_mask]; }
  float operator[](int index) const { return m_data[index & m_mask]; }

  // The size rule: 0 when the raised size does not fit.
  static int RaisedSize(unsigned int n);

private:
  float* m_data = nullptr;
  int m_size = 0;
  int m_mask = 0;
  int m_position = 0;
};

} // namespace Korva::Audio::DSP::Algorithm
