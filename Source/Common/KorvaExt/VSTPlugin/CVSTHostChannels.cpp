/*
 * Zeroes a channel's samples when it is marked silent, and sizes the set whose channels share one
 * flag telling ClearSilence there is work.
 */
#include "KorvaExt/VSTPlugin/CVSTHostChannels.h"

#include <cstring>

namespace KorvaExt::VSTPlugin {

void CVSTHostChannel::SetSilent(bool silent)
{
  // A repeated mark neither zeroes the samples nor raises the flag again.
  if (silent == m_silent)
    return;
  m_silent = silent;
  if (!silent)
    return;
  if (m_silenceRaised != nullptr)
    *m_silenceRaised = true;
  if (m_buffer != nullptr && m_size > 0)
    std::memset(m_buffer, 0, static_cast<size_t>(m_size) * sizeof(float));
}

void CVSTHostChannels::Resize(int count)
{
  m_channels.assign(static_cast<size_t>(count), CVSTHostChannel());
  for (CVSTHostChannel& channel : m_channels)
    channel.m_silenceRaised = &m_silenceRaised;
  m_count = 0;
  m_silenceRaised = false;
}
} // namespace KorvaExt::VSTPlugin
