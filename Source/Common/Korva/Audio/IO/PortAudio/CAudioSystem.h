#pragma once

#include "Korva/Audio/IO/Devices/IAudioSystem.h"
#include "Korva/Audio/IO/PortAudio/CAudioSubSystem.h"
#include "Korva/Containers/TVectorAdapter.h"

namespace Korva::Audio::IOPortAudioImpl {
// The PortAudio host APIs as sub-systems, followed by an optional sub-system
// of another kind (network audio), which is not owned and always listed
// last. Main thread; the objects hold no lock.
class CAudioSystem : public virtual IO::IAudioSystem
{
public:
  explicit CAudioSystem(IO::IAudioSubSystem* trailingSubSystem = nullptr) : m_trailingSubSystem(trailingSubSystem) {}
  CAudioSystem(const CAudioSystem&) = delete;
  CAudioSystem& operator=(const CAudioSystem&) = delete;
  // Leaves PortAudio as it is: the process-wide system dies at exit, after
  // which nothing may use the library anyway.
  ~CAudioSystem() override = default;

  bool Initialize() override;
  bool Terminate() override;
  bool IsInitialized() const override { return m_initialized; }
  Containers::IVector<IO::IAudioSubSystem>& GetSubSystems() override { return m_subSystemList; }
  Containers::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }

private:
  using CSubSystemPointers = Containers::Vector<IO::IAudioSubSystem, IO::IAudioSubSystem*>;

  void EnumerateDevices(int hostApiCount);

  IO::IAudioSubSystem* m_trailingSubSystem;
  bool m_initialized = false;
  Containers::Vector<IO::IAudioSubSystem, CAudioSubSystem> m_subSystems;
  CSubSystemPointers m_subSystemPointers;
  Containers::TVectorAdapter<IO::IAudioSubSystem*, IO::IAudioSubSystem, CSubSystemPointers> m_subSystemList{
      &m_subSystemPointers};
  Containers::Vector<IO::IAudioDevice, CAudioDevice> m_devices;
};
} // namespace Korva::Audio::IOPortAudioImpl
