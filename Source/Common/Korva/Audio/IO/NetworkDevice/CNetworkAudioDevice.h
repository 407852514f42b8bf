#pragma once

#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Serialization/Serializers/ISerializable.h"

#include <atomic>
#include <string>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::Audio::MIDIIO {
class CNetworkMIDISession;
} // namespace Korva::Audio::MIDIIO

namespace Korva::Audio::IO {

// The one device of the network sub-system ("Dravix Slave"): its engine is
// fed by a network audio server and its output is sent on by a network
// client. Holds the link's settings and their saved form.
//
// Threads: settings on the main thread. The running flag is written by the
// session on the main thread and read by the network MIDI sessions on the
// audio thread (an atomic). The MIDI session registrations are changed on
// the main thread while no session runs and read by the session's thread.
class CNetworkAudioDevice final : public virtual IAudioDevice, public virtual Serialization::ISerializable
{
public:
  static constexpr int kChannelsCount = 32;
  static constexpr int kDefaultServerPort = 8080;
  static constexpr int kDefaultClientPort = 8081;
  static constexpr int kDefaultCompression = 1;

  explicit CNetworkAudioDevice(IAudioSubSystem* owner);
  CNetworkAudioDevice(const CNetworkAudioDevice&) = delete;
  CNetworkAudioDevice& operator=(const CNetworkAudioDevice&) = delete;
  ~CNetworkAudioDevice() override = default;

  // The program's file name (".app" removed) and " Server".
  static const std::string& GetDefaultDisplayName();
  static const char* GetLoopbackHost() { return "localhost"; }

  bool IsVirtualDevice() const override { return true; }
  const char* GetName() const override { return "Dravix Slave"; }
  int GetIndex() const override { return 0; }
  IAudioSubSystem* GetSubSystem() const override { return m_owner; }
  int GetInputsCount() const override { return kChannelsCount; }
  const char* GetInputName(int channel) const override;
  int GetOutputsCount() const override { return m_clientEnabled ? kChannelsCount : 0; }
  const char* GetOutputName(int channel) const override;
  // Runs the settings dialog (CNetworkAudioDevicePrefsDialog) modally over
  // the parent, or over no window for null; a change it applies notifies
  // the settings event. Main thread.
  bool HasSettingsDialog() const override { return true; }
  void ShowSettingsDialog(GUI::IWindow* parent) override;
  bool HasPreferredBufferSize() const override { return m_hasBufferSize; }
  int GetPreferredBufferSize() const override { return m_bufferSize; }
  bool IsSampleRateSupported(double) const override { return true; }
  IAudioSession* OpenSession(int bufferSize, int inputChannels, int outputChannels, double sampleRate) override;
  Serialization::ISerializable* GetSettings() override { return this; }
  Core::IEventProvider* GetSettingsChangedEvent() override { return &m_settingsEvent; }
  void NotifySettingsChanged() { m_settingsEvent.Notify(); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // The session's and the MIDI sessions' view.
  bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
  void SetRunning(bool running) { m_running.store(running, std::memory_order_release); }
  bool IsFullBlockMode() const { return m_fullBlockMode; }
  bool CanDisableServer() const { return m_canDisableServer; }
  bool HasDriftCompensation() const { return m_hasDriftCompensation; }
  MIDIIO::CNetworkMIDISession* GetMIDIInputSession() const { return m_midiInput; }
  MIDIIO::CNetworkMIDISession* GetMIDIOutputSession() const { return m_midiOutput; }
  void RegisterMIDIInput(MIDIIO::CNetworkMIDISession* session) { m_midiInput = session; }
  void RegisterMIDIOutput(MIDIIO::CNetworkMIDISession* session) { m_midiOutput = session; }
  // Clears a registration only when it is still this session's: deleting a
  // session that a newer one replaced leaves the newer one registered.
  void UnregisterMIDISession(MIDIIO::CNetworkMIDISession* session);

  // Where the sessions report what the user should know (a gateway that
  // could not be reached); null for none. Not owned: the owner clears it
  // before the log goes. Any thread reads it.
  void SetMessageLog(Core::IMessageLog* log) { m_log.store(log); }
  Core::IMessageLog* GetMessageLog() const { return m_log.load(); }

  // Settings.
  const std::string& GetDisplayName() const { return m_displayName; }
  void SetDisplayName(const std::string& name) { m_displayName = name; }
  bool IsServerEnabled() const { return m_serverEnabled; }
  void SetServerEnabled(bool enabled);
  bool IsLocalServer() const { return m_localServer; }
  void SetLocalServer(bool local) { m_localServer = local; }
  int GetServerPort() const { return m_serverPort; }
  void SetServerPort(int port) { m_serverPort = port; }
  int GetServerResamplingQuality() const { return m_resamplingQuality; }
  void SetServerResamplingQuality(int quality) { m_resamplingQuality = quality; }
  bool IsServerUpnpEnabled() const { return m_upnpEnabled; }
  void SetServerUpnpEnabled(bool enabled) { m_upnpEnabled = enabled; }
  bool IsClientEnabled() const { return m_clientEnabled; }
  void SetClientEnabled(bool enabled) { m_clientEnabled = enabled; }
  bool IsLocalClient() const { return m_localClient; }
  void SetLocalClient(bool local) { m_localClient = local; }
  const std::string& GetClientHostName() const { return m_clientHostName; }
  void SetClientHostName(const std::string& host) { m_clientHostName = host; }
  int GetClientPort() const { return m_clientPort; }
  void SetClientPort(int port) { m_clientPort = port; }
  int GetClientAudioCompression() const { return m_compression; }
  void SetClientAudioCompression(int compression) { m_compression = compression; }
  void SetBufferSize(int size);
  bool IsDriftCompensationEnabled() const { return m_driftCompensation; }
  void SetDriftCompensation(bool enabled);

private:
  IAudioSubSystem* m_owner;
  std::atomic<bool> m_running{false};
  std::atomic<Core::IMessageLog*> m_log{nullptr};
  MIDIIO::CNetworkMIDISession* m_midiInput = nullptr;
  MIDIIO::CNetworkMIDISession* m_midiOutput = nullptr;
  // Capabilities nothing in this system turns on.
  bool m_fullBlockMode = false;
  bool m_hasBufferSize = false;
  bool m_hasDriftCompensation = false;
  bool m_canDisableServer = false;

  std::string m_displayName;
  bool m_serverEnabled = true;
  bool m_localServer = true;
  int m_serverPort = kDefaultServerPort;
  int m_resamplingQuality = 0;
  bool m_upnpEnabled = false;
  bool m_clientEnabled = true;
  bool m_localClient = true;
  std::string m_clientHostName;
  int m_clientPort = kDefaultClientPort;
  int m_compression = kDefaultCompression;
  int m_bufferSize = 0;
  bool m_driftCompensation = false;
  Core::CEventProvider m_settingsEvent;
  mutable std::string m_channelName;
};

} // namespace Korva::Audio::IO
