/*
 * Keeps a channel's silence mark in step with its samples, zeroing the buffer when it turns
 * silent, and has the channels report departures from the host's mark through one flag of their
 * list.
 */
#include "KorvaExt/VST3Plugin/CVST3BusChannels.h"

#include <cstring>

namespace KorvaExt::VST3Plugin {

void CVST3BusChannel::SetSilent(bool silent)
{
  if (silent != m_hostSilent && m_silenceChanged != nullptr)
    *m_silenceChanged = true;
  if (silent == m_silent)
    return;
  m_silent = silent;
  if (silent && m_buffer != nullptr && m_size > 0)
    std::memset(m_buffer, 0, static_cast<size_t>(m_size) * sizeof(float));
}

void CVST3BusChannels::Resize(int count)
{
  m_channels.assign(static_cast<size_t>(count), CVST3BusChannel());
  // assign copies blank channels, so the pointers are set after it.
  for (CVST3BusChannel& channel : m_channels)
    channel.m_silenceChanged = &m_silenceChanged;
  m_count = 0;
  m_silenceChanged = false;
}
} // namespace KorvaExt::VST3Plugin
