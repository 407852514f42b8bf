#pragma once

#include "Korva/Audio/DSP/Streams/CAudioStream.h"

namespace Korva::Audio::DSP {

// A channel set over an array of CAudioStream, owned or not. Indices are not
// tested.
class CAudioStreams : public IAudioStreams
{
public:
  // The count is 0 when the array is null. An owned array was made with
  // new CAudioStream[count].
  CAudioStreams(int count = 0, CAudioStream* streams = nullptr, bool owned = false);
  CAudioStreams(const CAudioStreams&) = delete;
  CAudioStreams& operator=(const CAudioStreams&) = delete;
  ~CAudioStreams() override;

  int GetCount() const override { return m_count; }
  const IAudioStream* GetAt(int index) const override { return &m_streams[index]; }
  IAudioStream* GetAt(int index) override { return &m_streams[index]; }

  // Replaces the array; an owned one held before is deleted.
  void Attach(int count, CAudioStream* streams, bool owned = false);
  CAudioStream* GetStreams() const { return m_streams; }

private:
  CAudioStream* m_streams;
  bool m_owned;
  int m_count;
};

// A channel set of one stream, for any index. Count 0 without a stream.
class CAudioStreamToStreams : public IAudioStreams
{
public:
  explicit CAudioStreamToStreams(IAudioStream* stream = nullptr, bool owned = false);
  CAudioStreamToStreams(const CAudioStreamToStreams&) = delete;
  CAudioStreamToStreams& operator=(const CAudioStreamToStreams&) = delete;
  ~CAudioStreamToStreams() override;

  int GetCount() const override { return m_count; }
  const IAudioStream* GetAt(int) const override { return m_stream; }
  IAudioStream* GetAt(int) override { return m_stream; }

  // Replaces the stream; an owned one held before is deleted.
  void SetStream(IAudioStream* stream, bool owned = false);

private:
  IAudioStream* m_stream;
  bool m_owned;
  int m_count;
};

} // namespace Korva::Audio::DSP
