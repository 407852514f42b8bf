#include "Korva/Audio/DSP/Buffers/CDelayLineBank.h"

#include <algorithm>

namespace Korva::Audio::DSP {

void SkipSilence(Core::TCircularBuffer<double>& line, int64_t count)
{
  if (line.GetData() == nullptr || count <= 0)
    return;
  // More silence than the line holds clears it all; the position still
  // moves on by the whole count.
  const int64_t written = std::min<int64_t>(count, line.GetSize());
  int position = line.GetPosition();
  for (int64_t index = 0; index < written; ++index)
  {
    position = (position + 1) & line.GetMask();
    line.GetData()[position] = 0.0;
  }
  line.SetPosition(static_cast<int>((line.GetPosition() + count) & line.GetMask()));
}

void CDelayLineBank::Skip(int64_t count)
{
  for (auto& line : m_lines)
    SkipSilence(line, count);
}

} // namespace Korva::Audio::DSP
