/*
 * Delays each audio channel by its own whole number of samples through a circular line whose
 * position marks the newest sample. Configure and SetDelay size the lines outside the sample
 * loops. Process feeds and reads them block by block, and without inputs plays out what is left
 * until ProcessTail answers false. Write and CopyAndWrite feed the lines without reading them, so
 * a block belongs to one of these calls, or it enters the line twice. The cleared mark of a line
 * and the shared m_flushed count tie the paths together.
 */
#include "Korva/Audio/DSP/Buffers/CLatencyDelay.h"

#include "Korva/Audio/DSP/Streams/AudioStreamFunctions.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Korva::Audio::DSP {

namespace {

// Copies a plain block and answers what the destination then holds; null,
// having written nothing, for any other block.
const float* CopyPlainBlock(const IAudioStream& source, IAudioStream& destination, int samplesCount)
{
  const AudioStreamView from = source.GetReadView();
  if (samplesCount <= 0 || from.silent || from.data == nullptr || from.stride != 1 || from.size < samplesCount)
    return nullptr;
  const AudioStreamView to = static_cast<const IAudioStream&>(destination).GetReadView();
  // The destination is examined before write access is asked for, so a refusal leaves it untouched
  // for the caller's general copy. A block already in place is refused too; memmove covers memory
  // that overlaps only in part.
  if (to.data == nullptr || to.data == from.data || to.stride != 1 || to.size < samplesCount)
    return nullptr;
  float* data = destination.GetWriteData();
  std::memmove(data, from.data, static_cast<size_t>(samplesCount) * sizeof(float));
  return data;
}

} // namespace

// Forgets the samples but keeps the delay. The mark set at the end lets undelayed blocks skip a
// repeated memset, so every path that feeds the line has to take it back.
void CLatencyDelay::CLine::Clear()
{
  if (buffer.GetData() != nullptr)
    std::memset(buffer.GetData(), 0, static_cast<size_t>(buffer.GetSize()) * sizeof(float));
  buffer.SetPosition(0);
  cleared = true;
}

void CLatencyDelay::CLine::Resize(int requiredDelay)
{
  // Powers of two of at least 2, so that a wrap is a mask.
  const int size = Core::TCircularBuffer<float>::RoundSize(std::max(requiredDelay, 2));
  // An unchanged size keeps the stored audio; any other size starts from silence, because
  // positions taken under the old mask mean nothing under the new one.
  if (size == buffer.GetSize())
    return;
  buffer.SetSize(size);
  Clear();
}

// Read before write: a delay equal to the size yields the oldest sample, and
// the output is always the input of delay samples earlier. A missing input, or
// one without memory, is silence.
void CLatencyDelay::CLine::Run(const IAudioStream* input, IAudioStream& output, int samplesCount)
{
  cleared = false;
  float* storage = buffer.GetData();
  const int outputStride = output.GetStride();
  float* outputData = output.GetWriteData();
  const bool inputSilent = input == nullptr || input->IsSilent() || input->GetReadData() == nullptr;
  const float* inputData = inputSilent ? nullptr : input->GetReadData();
  const long long inputStride = inputSilent ? 0 : input->GetStride();
  const int inputSize = inputSilent ? 0 : input->GetSize();
  const int outputSize = output.GetSize();
  if (storage == nullptr)
    return;
  const int mask = buffer.GetMask();
  int position = buffer.GetPosition();
  for (long long index = 0; index < samplesCount; ++index)
  {
    // With delay 3 and the newest sample at position 10 this reads position 8, which is three
    // samples before the one about to go to 11. Delay 0 would read the slot about to be
    // overwritten, so callers handle it apart.
    const float delayed = storage[(position - delay + 1) & mask];
    position = (position + 1) & mask;
    storage[position] = index < inputSize ? inputData[index * inputStride] : 0.0f;
    if (outputData != nullptr && index < outputSize)
      outputData[index * outputStride] = delayed;
  }
  buffer.SetPosition(position);
}

// The block of a line fed every block: all of it from contiguous samples,
// and no longer than the line (which has storage), so one copy or two
// around the wrap.
inline void CLatencyDelay::CLine::PushPlain(const float* data, int samplesCount)
{
  // The cleared mark is left alone here; callers take it back first.
  float* storage = buffer.GetData();
  const int size = buffer.GetSize();
  const int mask = buffer.GetMask();
  const int position = buffer.GetPosition();
  const int first = (position + 1) & mask;
  // With size 8, position 5 and 4 samples, two go to slots 6 and 7, the other two to slots 0 and
  // 1, and the position ends at 1.
  const int head = std::min(samplesCount, size - first);
  std::memcpy(storage + first, data, static_cast<size_t>(head) * sizeof(float));
  if (head < samplesCount)
    std::memcpy(storage, data + head, static_cast<size_t>(samplesCount - head) * sizeof(float));
  buffer.SetPosition((position + samplesCount) & mask);
}

void CLatencyDelay::CLine::Push(const AudioStreamView& input, int samplesCount)
{
  cleared = false;
  float* storage = buffer.GetData();
  if (storage == nullptr)
    return;
  const float* inputData = input.silent ? nullptr : input.data;
  const long long inputStride = input.stride;
  const int inputSize = inputData != nullptr ? input.size : 0;
  const int size = buffer.GetSize();
  const int mask = buffer.GetMask();
  int position = buffer.GetPosition();
  if (inputStride == 1 && inputSize >= samplesCount && samplesCount > 0 && samplesCount <= size)
  {
    PushPlain(inputData, samplesCount);
    return;
  }
  // Silence comes this way whatever its stride, since no input is read. Only spaced input is left
  // for the loop below, and an empty block leaves the position as it was.
  if ((inputStride == 1 || inputData == nullptr) && samplesCount > 0)
  {
    PushContiguous(inputData, inputSize, samplesCount);
    return;
  }
  for (long long index = 0; index < samplesCount; ++index)
  {
    position = (position + 1) & mask;
    storage[position] = index < inputSize ? inputData[index * inputStride] : 0.0f;
  }
  buffer.SetPosition(position);
}

// Push for a contiguous (or silent) input that may be short or longer than
// the line: at most two copies around the wrap, of no more than the last
// line-size samples of the block, and zeros past the input.
void CLatencyDelay::CLine::PushContiguous(const float* inputData, int inputSize, int samplesCount)
{
  float* storage = buffer.GetData();
  const int size = buffer.GetSize();
  const int mask = buffer.GetMask();
  int position = buffer.GetPosition();
  const int skipped = std::max(samplesCount - size, 0);
  // The position moves on as if the skipped samples had been written, so delays still count from
  // the right place. With size 8, position 5 and 20 samples, 12 are skipped and the position
  // becomes 1; runs of 6 and 2 then end at 1, as 25 wrapped by 8 does.
  position = static_cast<int>((static_cast<long long>(position) + skipped) & mask);
  int index = skipped;
  while (index < samplesCount)
  {
    const int first = (position + 1) & mask;
    const int run = std::min(samplesCount - index, size - first);
    // Input that ended before this run gives a negative difference, clamped to 0, and the whole
    // run becomes zeros.
    const int fromInput = inputData != nullptr ? std::clamp(inputSize - index, 0, run) : 0;
    if (fromInput > 0)
      std::memcpy(storage + first, inputData + index, static_cast<size_t>(fromInput) * sizeof(float));
    if (fromInput < run)
      std::memset(storage + first + fromInput, 0, static_cast<size_t>(run - fromInput) * sizeof(float));
    position = (first + run - 1) & mask;
    index += run;
  }
  buffer.SetPosition(position);
}

CLatencyDelay::CLatencyDelay(int linesCount)
{
  SetCount(linesCount);
}

// A negative count keeps the present lines. The count is settled before sizing so that new lines
// get storage too. Delays set earlier stay in the lines and may exceed the new sizes, so they are
// to be set again afterwards.
void CLatencyDelay::Configure(int maximumDelay, int linesCount)
{
  if (linesCount >= 0)
    SetCount(linesCount);
  m_maximumDelay = std::max(maximumDelay, 0);
  UpdateCapacities(0);
  for (CLine& line : m_lines)
    line.Clear();
}

void CLatencyDelay::Clear()
{
  for (CLine& line : m_lines)
    line.Clear();
  // Nothing is left to come out: the tail has ended.
  m_flushed = INT_MAX;
}

void CLatencyDelay::SetCount(int count)
{
  count = std::max(count, 0);
  if (count != m_lines.GetSize())
  {
    m_lines.SetSize(count);
    // No delay is negative, so the next SetDelay cannot return early and sizes the new lines.
    m_sizedDelay = -1;
  }
}

// The delays are written before the early return because SetChannelDelay may have changed single
// lines since. After Configure with 1000 a delay of 300 keeps 1024 samples; 1500 moves to 2048 and
// going back to 300 returns to 1024, and both changes empty the lines.
void CLatencyDelay::SetDelay(int delay)
{
  delay = std::max(delay, 0);
  for (CLine& line : m_lines)
    line.delay = delay;
  // Lines are sized only here and by Configure and SetCount: the same delay
  // as last time finds them sized already (delays are set every block).
  if (delay == m_sizedDelay)
    return;
  UpdateCapacities(delay);
}

// Does not size the line: the delay must fit what Configure or SetDelay prepared, as a larger one
// wraps around to a newer sample.
void CLatencyDelay::SetChannelDelay(int channel, int delay)
{
  if (channel >= 0 && channel < m_lines.GetSize())
    m_lines[channel].delay = std::max(delay, 0);
}

int CLatencyDelay::GetChannelDelay(int channel) const
{
  return channel >= 0 && channel < m_lines.GetSize() ? m_lines[channel].delay : 0;
}

int CLatencyDelay::GetLineSize(int channel) const
{
  return channel >= 0 && channel < m_lines.GetSize() ? m_lines[channel].buffer.GetSize() : 0;
}

void CLatencyDelay::UpdateCapacities(int requestedDelay)
{
  m_sizedDelay = requestedDelay;
  const int required = std::max(m_maximumDelay, requestedDelay);
  for (CLine& line : m_lines)
    line.Resize(required);
}

// A line without delay is bypassed and emptied, so a delay set later starts with silence rather
// than old audio. Outputs that have a line but no input turn silent; those beyond the lines are
// left untouched.
bool CLatencyDelay::Process(const IConstAudioStreams* inputs, IAudioStreams* outputs, int samplesCount)
{
  if (inputs == nullptr)
    return ProcessTail(outputs, samplesCount);
  if (outputs == nullptr)
    return false;
  m_flushed = 0;
  const int linesCount = m_lines.GetSize();
  const int processed = std::min({inputs->GetCount(), outputs->GetCount(), linesCount});
  for (int channel = 0; channel < processed; ++channel)
  {
    CLine& line = m_lines[channel];
    if (line.delay < 1)
    {
      if (!line.cleared)
        line.Clear();
      CopyStream(*inputs->GetAt(channel), *outputs->GetAt(channel), samplesCount);
    }
    else
      line.Run(inputs->GetAt(channel), *outputs->GetAt(channel), samplesCount);
  }
  const int silentEnd = std::min(linesCount, outputs->GetCount());
  for (int channel = std::max(processed, 0); channel < silentEnd; ++channel)
    outputs->GetAt(channel)->SetSilent(true);
  return true;
}

// Feeds silence and answers whether delayed input could still come out in this block. With delay
// 1000 and blocks of 512, the count is 0, then 512, and both answer true; at 1024 the answer is
// false, though the outputs are still written.
bool CLatencyDelay::ProcessTail(IAudioStreams* outputs, int samplesCount)
{
  if (outputs == nullptr)
    return false;
  const int processed = std::min(outputs->GetCount(), m_lines.GetSize());
  int longestDelay = 0;
  for (int channel = 0; channel < processed; ++channel)
  {
    CLine& line = m_lines[channel];
    longestDelay = std::max(longestDelay, line.delay);
    if (line.delay < 1)
    {
      if (!line.cleared)
        line.Clear();
      ClearStream(*outputs->GetAt(channel), samplesCount);
    }
    else
      line.Run(nullptr, *outputs->GetAt(channel), samplesCount);
  }
  if (longestDelay <= m_flushed)
    return false;
  m_flushed = static_cast<int>(std::min<long long>(static_cast<long long>(m_flushed) + std::max(samplesCount, 0), INT_MAX));
  return true;
}

// When true, lines and tail count are left as Process leaves them at zero delay, without touching
// a stream. One delayed line is enough for false, and then nothing has changed.
bool CLatencyDelay::PassesUndelayed()
{
  for (const CLine& line : m_lines)
    if (line.delay >= 1)
      return false;
  m_flushed = 0;
  for (CLine& line : m_lines)
    if (!line.cleared)
      line.Clear();
  return true;
}

void CLatencyDelay::Write(const IConstAudioStreams* inputs, int samplesCount)
{
  if (inputs == nullptr)
    return;
  m_flushed = 0;
  const int processed = std::min(inputs->GetCount(), m_lines.GetSize());
  for (int channel = 0; channel < processed; ++channel)
    m_lines[channel].Push(inputs->GetAt(channel)->GetReadView(), samplesCount);
}

// The outputs get the input undelayed while the lines record it. An output without an input is
// cleared and its line takes that silence, whereas Write leaves such a line where it was.
void CLatencyDelay::CopyAndWrite(const IConstAudioStreams& inputs, IAudioStreams& outputs, int samplesCount)
{
  m_flushed = 0;
  const int outputsCount = outputs.GetCount();
  const int common = std::max(0, std::min(inputs.GetCount(), outputsCount));
  const int linesCount = m_lines.GetSize();
  for (int channel = 0; channel < outputsCount; ++channel)
  {
    IAudioStream& output = *outputs.GetAt(channel);
    const float* written = channel < common ? CopyPlainBlock(*inputs.GetAt(channel), output, samplesCount) : nullptr;
    if (written == nullptr)
    {
      if (channel < common)
        CopyStream(*inputs.GetAt(channel), output, samplesCount);
      else
        ClearStream(output, samplesCount);
    }
    if (channel >= linesCount)
      continue;
    CLine& line = m_lines[channel];
    // After the general copy the line is fed from the output, which also covers the cleared
    // channels.
    if (written == nullptr)
      line.Push(output.GetReadView(), samplesCount);
    else if (line.buffer.GetData() != nullptr && samplesCount <= line.buffer.GetSize())
    {
      line.cleared = false;
      line.PushPlain(written, samplesCount);
    }
    else
      line.Push(AudioStreamView{written, samplesCount, 1, false}, samplesCount);
  }
}

} // namespace Korva::Audio::DSP
