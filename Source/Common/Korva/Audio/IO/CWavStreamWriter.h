#pragma once

#include <Korva/Audio/DSP/Streams/CAudioStream.h>
#include <Korva/Audio/IO/CWavCodec.h>
#include <Korva/Core/Buffers/Array.h>

#include <memory>

namespace Korva::Audio {

// Writes the blocks that pass through the processing chain to a WAV file of
// 32-bit float samples while it plays: RIFF that turns into RF64 in place when
// the data reaches 2 GiB, with a broadcast-wave chunk carrying the time
// reference when one is given. While the file is open its header states
// open-ended sizes, so that a file never closed (the process gone) still
// reads up to its last written frame.
//
// The recorded span is shifted by the latency given at opening: the first
// latency frames are dropped, and after a stop request latency more frames
// are written; a negative latency puts that many frames of silence at the
// start instead.
//
// No lock: its one owner makes every call, one at a time. Writing a block no
// longer than the block frames given to SetFormat allocates nothing.
class CWavStreamWriter
{
public:
  CWavStreamWriter();
  CWavStreamWriter(const CWavStreamWriter&) = delete;
  CWavStreamWriter& operator=(const CWavStreamWriter&) = delete;
  // Finishes an open file.
  ~CWavStreamWriter();

  // Prepares the form and the interleave buffer (block frames < 0: 1024);
  // closes an open file whose channels or rounded rate differ.
  void SetFormat(int channels, int blockFrames, double sampleRate);

  // Creates the file (closing one that is open first); timeReference >= 0
  // adds a broadcast-wave chunk. False, closed, when the file cannot be
  // created or no format is set.
  [[nodiscard]] bool Open(const char* path, int latency, int64_t timeReference);
  // The same over any byte sink (userData is not owned).
  [[nodiscard]] bool Open(WavWriteProc onWrite, WavSeekProc onSeek, void* userData, int latency,
                          int64_t timeReference);

  // True when every frame that was due was written (also when the block was
  // dropped); false on a closed writer, which writes nothing.
  [[nodiscard]] bool Write(const DSP::IConstAudioStreams& streams, int frames);

  // True when the file may be closed now; the first call with a positive
  // latency pending asks for latency frames of tail instead.
  [[nodiscard]] bool RequestStop();

  bool IsOpen() const { return m_open; }
  // Finishes and closes an open file; nothing when none is open.
  void Close();

private:
  struct CFileRecord;

  bool OpenSink(WavWriteProc onWrite, WavSeekProc onSeek, void* userData, int latency, int64_t timeReference);
  void MarkSizesOpenEnded();
  bool WriteBlock(const DSP::IConstAudioStreams& streams, int frames, int startFrame);
  void ResizeBuffer(int blockFrames);
  void ViewSourcesFrom(const DSP::IConstAudioStreams& streams, int startFrame);

  bool m_open = false;
  // Interleaved frames of one block, viewed channel by channel.
  Core::Array<float> m_interleaveBuffer;
  Core::Array<DSP::CAudioStream> m_channelViews;
  int m_blockFrames = 0;
  // Above 0: frames still to drop; below 0: tail frames still owed.
  int m_skipCounter = 0;
  // The latency given at opening, until a stop request consumes it.
  int m_latency = 0;
  std::unique_ptr<CFileRecord> m_file;
  // Views of a block's sources from a start frame on (used once per
  // recording, for the block where the dropping ends).
  Core::Array<DSP::CAudioStream> m_sourceViews;
};

} // namespace Korva::Audio
