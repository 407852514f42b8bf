/*
 * Points each view at the end of a source stream without copying samples, so the views hold only
 * as long as the source's buffers do.
 */
#include "Korva/Audio/VST3Host/Processing/CStreamTailViews.h"

#include <algorithm>

namespace Korva::Audio::VST3Host {
void CStreamTailViews::CView::Aim(const DSP::IAudioStream& source, int offset, int size)
{
  m_stride = source.GetStride();
  m_silent = source.IsSilent() || source.GetReadData() == nullptr;
  // The offset counts samples, so the stride scales it: 512 samples with a tail of 64 at stride 2
  // start at float 896.
  m_data = m_silent ? nullptr : source.GetReadData() + static_cast<ptrdiff_t>(offset) * m_stride;
  m_size = m_silent ? 0 : std::max(0, std::min(size, source.GetSize() - offset));
}

const DSP::IConstAudioStreams& CStreamTailViews::Aim(const DSP::IConstAudioStreams& source, int samplesCount,
                                                     int tail)
{
  m_count = std::min(source.GetCount(), static_cast<int>(m_views.size()));
  for (int i = 0; i < m_count; ++i)
    m_views[static_cast<size_t>(i)].Aim(*source.GetAt(i), samplesCount - tail, tail);
  return *this;
}
} // namespace Korva::Audio::VST3Host
