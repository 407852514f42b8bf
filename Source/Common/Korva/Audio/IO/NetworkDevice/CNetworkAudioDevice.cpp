/*
 * Keeps the network link's settings and moves them between the device object and a data stream.
 * Saving and loading use the same keys, and each load goes through one fallback rule, ReadOr,
 * before the numbers are checked against their ranges. A setting that depends on a capability flag
 * is neither changed by its setter, written nor read while that flag is off. Opening a session is
 * left to the owning sub-system, and editing to the settings dialog.
 */
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevice.h"

#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/NetworkDevice/CNetworkAudioDevicePrefsDialog.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"

#include <filesystem>
#include <memory>

namespace Korva::Audio::IO {

namespace {

std::string MakeDefaultDisplayName()
{
  std::error_code error;
  // The overload with an error code does not throw: a link that cannot be read gives an empty
  // path, and the name ends up as just " Server".
  std::string name = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos)
    name.erase(0, slash + 1);
  // Each search starts again from the front, so every ".app" goes, wherever it stands.
  // "/opt/x/Tool.app" is cut to "Tool.app", then "Tool", and returned as "Tool Server".
  for (size_t found = name.find(".app"); found != std::string::npos; found = name.find(".app"))
    name.erase(found, 4);
  return name + " Server";
}

// Reads one value, or falls back: to the current value for an incremental
// stream, to the default otherwise. Answers whether the value was there.
template <class T, class Read>
bool ReadOr(const Serialization::IReadDataStream& stream, T& value, const T& fallback, Read read)
{
  if (read(value))
    return true;
  if (!stream.IsIncremental())
    value = fallback;
  return false;
}

bool ReadText(const Serialization::IReadDataStream& stream, const char* key, std::string& value,
              const std::string& fallback)
{
  // The stream's text arrives as an array this function has to free. A read that succeeds with a
  // null text counts as present and gives an empty string, not the fallback.
  return ReadOr(stream, value, fallback, [&](std::string& into) {
    char* text = nullptr;
    if (!stream.ReadString(key, text))
      return false;
    std::unique_ptr<char[]> owned(text);
    into = text != nullptr ? text : "";
    return true;
  });
}

bool ReadInt(const Serialization::IReadDataStream& stream, const char* key, int& value, int fallback)
{
  return ReadOr(stream, value, fallback, [&](int& into) { return stream.ReadInt(key, into); });
}

bool ReadBool(const Serialization::IReadDataStream& stream, const char* key, bool& value, bool fallback)
{
  return ReadOr(stream, value, fallback, [&](bool& into) { return stream.ReadBool(key, into); });
}

} // namespace

CNetworkAudioDevice::CNetworkAudioDevice(IAudioSubSystem* owner)
    : m_owner(owner), m_displayName(GetDefaultDisplayName()), m_clientHostName(GetLoopbackHost())
{}

const std::string& CNetworkAudioDevice::GetDefaultDisplayName()
{
  // Worked out on the first call only; the reference stays valid for callers until the program
  // ends.
  static const std::string name = MakeDefaultDisplayName();
  return name;
}

const char* CNetworkAudioDevice::GetInputName(int channel) const
{
  if (channel < 0 || channel >= kChannelsCount)
    return "None";
  // The pointer returned leads into a member shared with GetOutputName, so it holds only until the
  // next name is asked for. Channels count from 0 and names from 1: channel 31 is "Input 32",
  // channel 32 is "None".
  m_channelName = "Input " + std::to_string(channel + 1);
  return m_channelName.c_str();
}

const char* CNetworkAudioDevice::GetOutputName(int channel) const
{
  if (channel < 0 || channel >= kChannelsCount)
    return "None";
  m_channelName = "Output " + std::to_string(channel + 1);
  return m_channelName.c_str();
}

IAudioSession* CNetworkAudioDevice::OpenSession(int bufferSize, int inputChannels, int outputChannels,
                                                double sampleRate)
{
  return m_owner != nullptr ? m_owner->OpenSession(this, this, bufferSize, inputChannels, outputChannels, sampleRate)
                            : nullptr;
}

void CNetworkAudioDevice::UnregisterMIDISession(MIDIIO::CNetworkMIDISession* session)
{
  // Both directions are tested on their own, because one session may be registered for input and
  // output at once.
  if (m_midiInput == session)
    m_midiInput = nullptr;
  if (m_midiOutput == session)
    m_midiOutput = nullptr;
}

void CNetworkAudioDevice::SetServerEnabled(bool enabled)
{
  if (m_canDisableServer)
    m_serverEnabled = enabled;
}

void CNetworkAudioDevice::SetBufferSize(int size)
{
  if (m_hasBufferSize)
    m_bufferSize = size;
}

void CNetworkAudioDevice::SetDriftCompensation(bool enabled)
{
  if (m_hasDriftCompensation)
    m_driftCompensation = enabled;
}

bool CNetworkAudioDevice::SerializeTo(Serialization::IWriteDataStream& stream) const
{
  // Each write stands to the left of "&& ok", so a failed write does not keep the later values
  // from being written; the answer still tells of the failure.
  bool ok = stream.WriteString("displayName", m_displayName.c_str());
  if (m_hasBufferSize)
    ok = stream.WriteInt("bufferSize", m_bufferSize) && ok;
  if (m_hasDriftCompensation)
    ok = stream.WriteBool("driftComp", m_driftCompensation) && ok;
  if (m_canDisableServer)
    ok = stream.WriteBool("serverEnabled", m_serverEnabled) && ok;
  ok = stream.WriteBool("localServer", m_localServer) && ok;
  ok = stream.WriteInt("serverPort", m_serverPort) && ok;
  ok = stream.WriteInt("serverResamplingQuality", m_resamplingQuality) && ok;
  ok = stream.WriteBool("serverUpnpEnabled", m_upnpEnabled) && ok;
  ok = stream.WriteBool("clientEnabled", m_clientEnabled) && ok;
  ok = stream.WriteBool("localClient", m_localClient) && ok;
  ok = stream.WriteString("clientHostName", m_clientHostName.c_str()) && ok;
  ok = stream.WriteInt("clientPort", m_clientPort) && ok;
  ok = stream.WriteInt("clientAudioCompression", m_compression) && ok;
  return ok;
}

// A missing value keeps the current one in an incremental stream and takes
// a new device's default otherwise. Values out of range (a hand-edited or
// damaged setup file) fall back to the default too.
bool CNetworkAudioDevice::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
  // The reads also stand before "&& all", so one missing value does not stop the rest from being
  // loaded.
  bool all = ReadText(stream, "displayName", m_displayName, GetDefaultDisplayName());
  // The answers for these three optional values are dropped: their absence does not make the load
  // count as incomplete.
  if (m_hasBufferSize)
    ReadInt(stream, "bufferSize", m_bufferSize, 0);
  if (m_hasDriftCompensation)
    ReadBool(stream, "driftComp", m_driftCompensation, false);
  if (m_canDisableServer)
    ReadBool(stream, "serverEnabled", m_serverEnabled, true);
  all = ReadBool(stream, "localServer", m_localServer, true) && all;
  all = ReadInt(stream, "serverPort", m_serverPort, kDefaultServerPort) && all;
  all = ReadInt(stream, "serverResamplingQuality", m_resamplingQuality, 0) && all;
  all = ReadBool(stream, "serverUpnpEnabled", m_upnpEnabled, false) && all;
  all = ReadBool(stream, "clientEnabled", m_clientEnabled, true) && all;
  all = ReadBool(stream, "localClient", m_localClient, true) && all;
  all = ReadText(stream, "clientHostName", m_clientHostName, GetLoopbackHost()) && all;
  all = ReadInt(stream, "clientPort", m_clientPort, kDefaultClientPort) && all;
  all = ReadInt(stream, "clientAudioCompression", m_compression, kDefaultCompression) && all;
  // Checked after all reads, so a bad current value is replaced even when the stream did not hold
  // the key. A clientPort of 70000 becomes 8081, while 0 is in range and stays. An out-of-range
  // value does not change the returned answer.
  if (m_serverPort < 0 || m_serverPort > 65535)
    m_serverPort = kDefaultServerPort;
  if (m_clientPort < 0 || m_clientPort > 65535)
    m_clientPort = kDefaultClientPort;
  if (m_resamplingQuality < 0 || m_resamplingQuality > 2)
    m_resamplingQuality = 0;
  if (m_compression < 0 || m_compression > 5)
    m_compression = kDefaultCompression;
  return all || stream.IsIncremental();
}

void CNetworkAudioDevice::ShowSettingsDialog(GUI::IWindow* parent)
{
  CNetworkAudioDevicePrefsDialog::Run(*this, parent);
}

} // namespace Korva::Audio::IO
