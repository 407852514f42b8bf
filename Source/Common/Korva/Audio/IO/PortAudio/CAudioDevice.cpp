/*
 * Answers queries about one audio device from PortAudio's device record and hands format checks
 * and openings to the owning sub-system. Without a record or an owner the answers are null, zero
 * or false.
 */
#include "Korva/Audio/IO/PortAudio/CAudioDevice.h"

#include <portaudio.h>

#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"

namespace Korva::Audio::IOPortAudioImpl {
void CAudioDevice::Initialize(int index, const PaDeviceInfo* info, IO::IAudioSubSystem* owner)
{
  m_index = index;
  m_info = info;
  m_owner = owner;
}

const char* CAudioDevice::GetName() const
{
  return m_info != nullptr ? m_info->name : nullptr;
}

int CAudioDevice::GetInputsCount() const
{
  return m_info != nullptr ? m_info->maxInputChannels : 0;
}

int CAudioDevice::GetOutputsCount() const
{
  return m_info != nullptr ? m_info->maxOutputChannels : 0;
}

const char* CAudioDevice::GetChannelName(int channel) const
{
  // Channel 0 of a device named "Card" gives "Card: 1". The text lives in one shared member, so
  // the next call for an input or output name replaces it.
  m_channelName = (GetName() != nullptr ? GetName() : "") + std::string(": ") + std::to_string(channel + 1);
  return m_channelName.c_str();
}

double CAudioDevice::GetDefaultSampleRate() const
{
  return m_info != nullptr && m_info->defaultSampleRate > 0.0 ? m_info->defaultSampleRate : 0.0;
}

bool CAudioDevice::IsSampleRateSupported(double sampleRate) const
{
  if (m_owner == nullptr)
    return false;
  // The device stands on both sides, so its inputs and outputs are checked together.
  auto* self = const_cast<CAudioDevice*>(this);
  return m_owner->IsSampleRateSupported(self, self, sampleRate);
}

IO::IAudioSession* CAudioDevice::OpenSession(int bufferSize, int inputChannels, int outputChannels, double sampleRate)
{
  if (m_owner == nullptr)
    return nullptr;
  return m_owner->OpenSession(this, this, bufferSize, inputChannels, outputChannels, sampleRate);
}
} // namespace Korva::Audio::IOPortAudioImpl
