#pragma once

#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/Core/Buffers/TCircularBuffer.h"

namespace Korva::Audio::DSP {

// Delays every channel by a whole number of samples, one circular line per
// channel: latency compensation between processing stages, and the delayed
// dry path of a latency-compensated bypass (Write while active, Process while
// bypassed, on the same lines, so switching keeps the timing).
//
// Only Configure, SetCount and SetDelay beyond a line's size allocate; the
// processing calls never do.
class CLatencyDelay
{
public:
  explicit CLatencyDelay(int linesCount = 0);

  // Sizes every line for max(maximumDelay, 0) and clears it; a negative
  // linesCount keeps the number of lines.
  void Configure(int maximumDelay, int linesCount);
  // Empties every line, keeping its size and delay: what was written before
  // is never heard. Allocates nothing.
  void Clear();
  // Keeps the first lines with their content.
  void SetCount(int count);
  int GetCount() const { return m_lines.GetSize(); }
  // Every line; lines grow (and are cleared) when the delay exceeds them.
  void SetDelay(int delay);
  // One line, without resizing: keep it within the maximum given to Configure.
  void SetChannelDelay(int channel, int delay);
  int GetChannelDelay(int channel) const;
  int GetLineSize(int channel) const;
  int GetMaximumDelay() const { return m_maximumDelay; }

  // Input channel c delayed into output channel c. Without inputs it runs the
  // tail (and answers whether samples may still come); output channels beyond
  // the inputs, up to the number of lines, are made silent.
  bool Process(const IConstAudioStreams* inputs, IAudioStreams* outputs, int samplesCount);
  // Runs the lines on silence; true while some line may still emit samples.
  bool ProcessTail(IAudioStreams* outputs, int samplesCount);
  // Feeds the inputs into the lines without output.
  void Write(const IConstAudioStreams* inputs, int samplesCount);
  // CopyStreamsAndClear(inputs, outputs) and then Write(outputs): a block
  // that passes through unchanged while the lines keep its history. A plain
  // block (contiguous streams, none shorter than the block, a source that
  // is not silent) is looked at once per stream.
  void CopyAndWrite(const IConstAudioStreams& inputs, IAudioStreams& outputs, int samplesCount);
  // True when no line delays: the lines are then cleared as Process clears
  // them, and a Process that would only copy its input may be left out.
  bool PassesUndelayed();

private:
  struct CLine
  {
    Core::TCircularBuffer<float> buffer;
    int delay = 0;
    bool cleared = true;

    void Clear();
    void Resize(int requiredDelay);
    void Run(const IAudioStream* input, IAudioStream& output, int samplesCount);
    void Push(const AudioStreamView& input, int samplesCount);
    void PushPlain(const float* data, int samplesCount);
    void PushContiguous(const float* inputData, int inputSize, int samplesCount);
  };

  void UpdateCapacities(int requestedDelay);

  Core::Array<CLine> m_lines;
  int m_maximumDelay = 0;
  // The delay the lines were last sized for; -1 when lines may be unsized.
  int m_sizedDelay = -1;
  // Samples of silence pushed through since the last block with input.
  int m_flushed = 0;
};

} // namespace Korva::Audio::DSP
