/*
 * Starts PortAudio, lists its host APIs and devices, and serves them through one process-wide
 * object. Initialize fills the sub-systems before the flat device list, whose entries point into
 * them. Rescan shuts the library down, drops the lists and runs Initialize again, but only when
 * CanRescan allows it.
 */
#include "Korva/Audio/IO/PortAudio/CAudioSystem.h"

#include <pa_jack.h>
#include <portaudio.h>

#include "Korva/Audio/IO/PortAudio/CAudioSession.h"

namespace Korva::Audio::IOPortAudioImpl {
bool CAudioSystem::Initialize()
{
  if (m_initialized)
    return true;
  // PortAudio reads the JACK client name while it initialises, so it has to be set before.
  if (!m_jackClientName.empty())
    (void)PaJack_SetClientName(m_jackClientName.c_str());
  if (Pa_Initialize() != paNoError)
    return false;
  // PortAudio reports errors as negative counts, which become an empty list.
  const int hostApiCount = std::max(0, static_cast<int>(Pa_GetHostApiCount()));
  const bool hasTrailing = m_trailingSubSystem != nullptr;
  // Sized once before the loop, because pointers to the elements are handed out below and resizing
  // later could move them.
  m_subSystems.SetCount(hostApiCount);
  m_subSystemPointers.SetCount(hostApiCount + (hasTrailing ? 1 : 0));
  for (int hostApi = 0; hostApi < hostApiCount; ++hostApi)
  {
    m_subSystems[hostApi].Initialize(hostApi);
    m_subSystemPointers[hostApi] = &m_subSystems[hostApi];
  }
  EnumerateDevices(hostApiCount);
  // With 3 host APIs the trailing sub-system gets index 3, after PortAudio's own.
  if (hasTrailing)
    m_subSystemPointers[hostApiCount] = m_trailingSubSystem;
  m_initialized = true;
  return true;
}

void CAudioSystem::EnumerateDevices(int hostApiCount)
{
  const int deviceCount = std::max(0, static_cast<int>(Pa_GetDeviceCount()));
  m_devices.SetCount(deviceCount);
  for (int device = 0; device < deviceCount; ++device)
  {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    const bool owned = info != nullptr && info->hostApi >= 0 && info->hostApi < hostApiCount;
    m_devices[device].Initialize(device, info, owned ? &m_subSystems[info->hostApi] : nullptr);
  }
}

bool CAudioSystem::Rescan()
{
  if (!m_initialized)
    return Initialize();
  // On a refusal or a failed shutdown the old lists stay as they are.
  if (!CanRescan() || !Terminate())
    return false;
  // The old lists go before the library enumerates again.
  m_subSystemPointers.SetCount(0);
  m_subSystems.SetCount(0);
  m_devices.SetCount(0);
  return Initialize();
}

bool CAudioSystem::CanRescan() const
{
  // Pa_Terminate would close streams left open, which can block. A negative index means that
  // PortAudio has no JACK host API; where it has one, an initialised system is not rescanned.
  return !m_initialized ||
         (CAudioSession::GetLeftStreamsCount() == 0 && Pa_HostApiTypeIdToHostApiIndex(paJACK) < 0);
}

bool CAudioSystem::Terminate()
{
  if (!m_initialized)
    return true;
  m_initialized = Pa_Terminate() != paNoError;
  return !m_initialized;
}
} // namespace Korva::Audio::IOPortAudioImpl

namespace Korva::Audio::IO {
IAudioSystem& GetAudioSystem()
{
  static IOPortAudioImpl::CAudioSystem system;
  return system;
}
} // namespace Korva::Audio::IO
