#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"

namespace Korva::Audio::DSP {

// A constant stream (stride 0) over one float of its own, 0 when built, of a
// size its owner sets. It is silent while the value is 0; writing through
// GetWriteData does not change that by itself.
class CEmptyStream : public IAudioStream
{
public:
  explicit CEmptyStream(int size = 0) : m_size(size) {}

  const float* GetReadData() const override { return &m_value; }
  float* GetWriteData() override { return &m_value; }
  int GetSize() const override { return m_size; }
  int GetStride() const override { return 0; }
  bool IsSilent() const override { return m_value == 0.0f; }
  void SetSilent(bool silent) override
  {
    if (silent)
      m_value = 0.0f;
  }

  void SetSize(int size) { m_size = size; }

private:
  float m_value = 0.0f;
  int m_size;
};

} // namespace Korva::Audio::DSP
