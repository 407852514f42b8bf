/*
 * Lays out an element's sample buffers and pulls input into them, with base answers for elements
 * without a channel layout. PullInput runs PrepareBuffer before the host's callback, which then
 * fills the list.
 */
#include "Platform/AudioUnit/CAUElement.h"

#include <algorithm>

namespace AU {
void CAUElement::PrepareBuffer(uint32_t frames)
{
  const uint32_t channels = std::min(GetNumberOfChannels(), AudioBufferList::kMaxBuffers);
  const size_t needed = static_cast<size_t>(channels) * frames;
  // Resizing can move the storage, so the pointers are set afterwards.
  if (m_storage.size() < needed)
    m_storage.resize(needed);
  m_list.mNumberBuffers = channels;
  for (uint32_t c = 0; c < channels; ++c)
  {
    AudioBuffer& buffer = m_list.mBuffers[c];
    buffer.mNumberChannels = 1;
    buffer.mDataByteSize = frames * static_cast<uint32_t>(sizeof(float));
    // Channels lie one after another: with 512 frames, channel 1 starts at sample 512.
    buffer.mData = m_storage.data() + static_cast<size_t>(c) * frames;
  }
}

uint32_t CAUElement::GetChannelLayoutTags(AudioChannelLayoutTag*)
{
  return 0;
}

uint32_t CAUElement::GetAudioChannelLayout(AudioChannelLayout*, bool& writable)
{
  writable = false;
  return 0;
}

OSStatus CAUElement::SetAudioChannelLayout(const AudioChannelLayout&)
{
  return kAudioUnitErr_InvalidProperty;
}

OSStatus CAUElement::RemoveAudioChannelLayout()
{
  return kAudioUnitErr_InvalidProperty;
}

OSStatus CAUInputElement::PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp,
                                    AudioUnitElement element, uint32_t frames)
{
  if (!IsActive())
    return kAudioUnitErr_NoConnection;
  // Done on each pull, since the callback gets a list it can change.
  PrepareBuffer(frames);
  return m_callback.inputProc(m_callback.inputProcRefCon, &flags, &timeStamp, element, frames, &GetBufferList());
}
} // namespace AU
