#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/Streams/IAudioStream.h"
#include "Korva/Audio/DSP/Streams/IAudioStreamsGeneration.h"

#include <typeinfo>

namespace Korva::Audio::DSP {

// Tells a reader whether a channel set is the one it saw last and unchanged
// since (see IAudioStreamsGeneration). The set's address alone proves
// nothing: another set may have been built where the last one was, so the
// watch also compares the set's type (which decides where its counted
// interface lies) and its stamp. Looking the interface up costs more than a
// block's worth of channel calls, so it is done again only for a set at
// another address or of another type. The host's own dynamic sets, the usual
// ones, have their stamp summed inline rather than through a virtual call,
// which the compiler cannot see into. Used by one thread at a time, the
// reader's.
class CAudioStreamsWatch
{
public:
  // True only for the set last remembered, still of the same type, counting
  // its changes and with the same stamp; never for null.
  bool IsUnchanged(const IAudioStreams* streams) const
  {
    if (streams != m_streams || m_counted == nullptr || &typeid(*streams) != m_type)
      return false;
    // The type is exactly the dynamic set's, so the call needs no lookup.
    if (m_dynamic)
      return static_cast<const CDynamicAudioStreams*>(m_counted)->CDynamicAudioStreams::GetStamp() == m_stamp;
    return m_counted->GetStamp() == m_stamp;
  }
  // Remembers streams (may be null) as they are now.
  void Remember(const IAudioStreams* streams);
  void Forget();

private:
  const IAudioStreams* m_streams = nullptr;
  const std::type_info* m_type = nullptr;
  // The set's counted interface; null when it has none.
  const IAudioStreamsGeneration* m_counted = nullptr;
  // The set is a CDynamicAudioStreams itself, not a class derived from it.
  bool m_dynamic = false;
  AudioStreamsStamp m_stamp;
};

} // namespace Korva::Audio::DSP
