/*
 * Records a set's address, type and stamp for the later comparison; the casts are repeated just
 * when address or type differ.
 */
#include "Korva/Audio/DSP/Streams/CAudioStreamsWatch.h"

namespace Korva::Audio::DSP {

void CAudioStreamsWatch::Remember(const IAudioStreams* streams)
{
  if (streams == nullptr)
  {
    Forget();
    return;
  }
  const std::type_info* type = &typeid(*streams);
  if (streams != m_streams || type != m_type)
  {
    m_streams = streams;
    m_type = type;
    m_counted = dynamic_cast<const IAudioStreamsGeneration*>(streams);
    m_dynamic = *type == typeid(CDynamicAudioStreams);
  }
  // Taken on every call, since a known set may have changed meanwhile.
  if (m_counted != nullptr)
    m_stamp = m_counted->GetStamp();
}

void CAudioStreamsWatch::Forget()
{
  m_streams = nullptr;
  m_type = nullptr;
  m_counted = nullptr;
  m_dynamic = false;
  m_stamp = {};
}

} // namespace Korva::Audio::DSP
