#pragma once

#include <string>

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

  // The name of the program's JACK client (at most JACK's name size); read
  // at the next Initialize. Without one PortAudio names it "PortAudio".
  void SetJackClientName(const char* name) { m_jackClientName = name != nullptr ? name : ""; }
  bool Initialize() override;
  bool Terminate() override;
  // Terminates and initialises PortAudio again, so a JACK server started
  // since shows up. Refused while a stream is left open to PortAudio, and
  // while PortAudio has a JACK host API: once its server is gone PortAudio
  // aborts the process in Pa_Terminate, and while it is there there is no
  // JACK server to look for.
  bool Rescan() override;
  bool CanRescan() const override;
  bool IsInitialized() const override { return m_initialized; }
  Containers::IVector<IO::IAudioSubSystem>& GetSubSystems() override { return m_subSystemList; }
  Containers::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }

private:
  using CSubSystemPointers = Containers::Vector<IO::IAudioSubSystem, IO::IAudioSubSystem*>;

  void EnumerateDevices(int hostApiCount);

  IO::IAudioSubSystem* m_trailingSubSystem;
  // PortAudio keeps the pointer: it lives as long as the system.
  std::string m_jackClientName;
  bool m_initialized = false;
  Containers::Vector<IO::IAudioSubSystem, CAudioSubSystem> m_subSystems;
  CSubSystemPointers m_subSystemPointers;
  Containers::TVectorAdapter<IO::IAudioSubSystem*, IO::IAudioSubSystem, CSubSystemPointers> m_subSystemList{
      &m_subSystemPointers};
  Containers::Vector<IO::IAudioDevice, CAudioDevice> m_devices;
};
} // namespace Korva::Audio::IOPortAudioImpl
