/*
 * Applies silence changes, noting departures from the host's, and sizes the set.
 */
#include "Korva/Audio/DSP/Streams/CHostBufferChannels.h"

#include <cstring>

namespace Korva::Audio::DSP {

void CHostBufferChannel::SetSilent(bool silent)
{
  // Point stores the host's flag first, so pointing never raises this.
  if (silent != m_hostSilent && m_silenceChanged != nullptr)
    *m_silenceChanged = true;
  if (silent == m_silent)
    return;
  m_silent = silent;
  if (silent && m_buffer != nullptr && m_size > 0)
    std::memset(m_buffer, 0, static_cast<size_t>(m_size) * sizeof(float));
}

void CHostBufferChannels::Resize(int count)
{
  m_channels.assign(static_cast<size_t>(count), CHostBufferChannel());
  // New channels start with a null flag pointer.
  for (CHostBufferChannel& channel : m_channels)
    channel.m_silenceChanged = &m_silenceChanged;
  m_count = 0;
  m_silenceChanged = false;
}
} // namespace Korva::Audio::DSP
