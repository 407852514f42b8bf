#pragma once

#include "Korva/Containers/IConstVector.h"
#include "Korva/Containers/IVector.h"

namespace Korva::Audio::DSP {

// What a reader takes of a stream, in one piece (see GetReadView).
struct AudioStreamView
{
  const float* data = nullptr;
  int size = 0;
  int stride = 1;
  bool silent = true;
};

// One channel of 32-bit float samples. Sample k lies at data[k * stride]:
// stride 1 is a contiguous channel, a larger stride one channel of an
// interleaved buffer, stride 0 a constant stream whose every sample is
// data[0].
//
// A silent stream's samples are zeros by construction. Writers obtain memory
// through GetWriteData, which clears the flag; readers test IsSilent first and
// may skip reading altogether.
class IAudioStream
{
public:
  // The first sample, or null when the stream has no memory.
  virtual const float* GetReadData() const = 0;
  // The first sample for writing; the stream stops being silent.
  virtual float* GetWriteData() = 0;
  virtual int GetSize() const = 0;
  // Distance in floats between consecutive samples.
  virtual int GetStride() const = 0;
  virtual bool IsSilent() const = 0;
  virtual void SetSilent(bool silent) = 0;
  // GetReadData, GetSize, GetStride and IsSilent in one call: processing
  // reads them of every channel every block, and a stream that holds them
  // answers without four calls through the interface.
  virtual AudioStreamView GetReadView() const { return {GetReadData(), GetSize(), GetStride(), IsSilent()}; }
  virtual ~IAudioStream() = default;
};

// A set of channels, and its read-only form.
using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

} // namespace Korva::Audio::DSP
