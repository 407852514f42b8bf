// The engine's setup file ("audio-midi-setup.xml"): what WriteSetup writes and
// how ReadSetup applies it. The file is outside input: every number is
// range-checked before it reaches a setting, and what is out of range is
// reported and leaves the setting as it was.
#include <cmath>
#include <memory>
#include <string>

#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDISystem.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"

namespace KorvaExt::StandAlonePlugin {
using Korva::Serialization::IReadDataStream;
using Korva::Serialization::IWriteDataStream;

namespace {
// Limits of the values the file may set, with their reasons.
constexpr int kMinBufferSize = CAudioMIDIEngine::kMinBufferSize;
// Both limits come from the engine class, so the range accepted from the file follows whatever the
// engine declares.
constexpr int kMaxBufferSize = CAudioMIDIEngine::kMaxBufferSize;
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;
// What the time code's user bits can carry.
constexpr double kMinTempo = 1.0;
constexpr double kMaxTempo = 999.999;
constexpr int kMaxTimeSigTop = 64;
constexpr int kMaxTimeSigBottom = 64;
// No device has more channels; a larger entry is a damaged file.
constexpr int kMaxDeviceChannel = 1023;
constexpr int kMaxConfigIndex = 1023;

// A name's position is the number of its mode: WriteSetup indexes this array with the mode and
// ModeOfName returns the index. The order must therefore follow the mode constants from kNoPorts
// to kListedPorts.
const char* const kModeNames[] = {"None", "All", "List"};

// A channel map as "itemCount" and "item0", "item1", ...; reading fills the
// entries the map has and leaves those the stream lacks, refusing entries
// out of range.
class CChannelMapStream : public virtual Korva::Serialization::ISerializable
{
public:
  // Holds a reference, not a copy: reading writes straight into the caller's map, which must
  // outlive this object.
  explicit CChannelMapStream(std::vector<int>& map) : m_map(map) {}
  bool SerializeTo(IWriteDataStream& stream) const override
  {
    bool written = stream.WriteInt("itemCount", static_cast<int>(m_map.size()));
    for (size_t index = 0; index < m_map.size(); ++index)
      written = stream.WriteInt(("item" + std::to_string(index)).c_str(), m_map[index]) && written;
    return written;
  }
  // With a map of two entries, item0 = 3 and item1 = 2000, the first entry becomes 3, the second
  // keeps its old value and outOfRange is set. The result is then false, unless the stream is
  // incremental.
  bool DeSerializeFrom(const IReadDataStream& stream) override
  {
    bool complete = true;
    // The map's present size decides how many entries are read, not "itemCount". The map must have
    // its final size before this runs; surplus entries in the stream are ignored.
    for (size_t index = 0; index < m_map.size(); ++index)
    {
      int channel = 0;
      if (!stream.ReadInt(("item" + std::to_string(index)).c_str(), channel))
        complete = false;
      else if (channel < -1 || channel > kMaxDeviceChannel)
        outOfRange = true;
      else
        m_map[index] = channel;
    }
    // An incremental stream may leave entries out, so it succeeds here even after a refused entry.
    // That is why callers have to look at outOfRange as well as at the result.
    return (complete && !outOfRange) || stream.IsIncremental();
  }
  bool outOfRange = false;

private:
  std::vector<int>& m_map;
};

// A string the stream holds, or nothing.
bool ReadText(const IReadDataStream& stream, const char* key, std::string& text)
{
  // On success the buffer belongs to this function: it is copied into text and then freed with
  // delete[]. A null buffer gives an empty string; on failure text keeps its former content.
  char* read = nullptr;
  if (!stream.ReadString(key, read))
    return false;
  text = read != nullptr ? read : "";
  delete[] read;
  return true;
}

// The match is exact, case included: "List" gives 2, while "list" gives -1, which callers must
// treat as an unknown mode and never use as an index.
int ModeOfName(const std::string& name)
{
  for (int mode = 0; mode < 3; ++mode)
    if (name == kModeNames[mode])
      return mode;
  return -1;
}

bool IsPowerOfTwo(int value)
{
  // A power of two has a single bit set, so 8 & 7 is 0, while 6 & 5 is 4. The test for value > 0
  // comes first because 0 would pass the bit test and the lowest int would overflow in value - 1.
  return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

// Only reports, and does nothing without a log. Keeping the old setting and clearing the complete
// flag is up to the caller.
void CAudioMIDIEngine::LogRangeError(const char* key) const
{
  if (m_log != nullptr)
    m_log->AddMessage(Korva::Core::IMessageLog::kError,
                      ("audio-midi-setup.xml: the value of \"" + std::string(key) + "\" is out of range; it is ignored")
                          .c_str(),
                      0);
}

bool CAudioMIDIEngine::WriteSetup(IWriteDataStream& stream)
{
  // The modes index kModeNames further down, so a mode outside the array is refused here, before
  // anything has been written.
  if (m_midiInputsMode < kNoPorts || m_midiInputsMode > kListedPorts || m_midiOutputsMode < kNoPorts ||
      m_midiOutputsMode > kListedPorts)
    return false;
  // Tempo and time signature come from one snapshot of the transport, not from members of the
  // engine.
  const CTransportInfo transport = m_callback.GetTransport();
  bool written = stream.WriteInt("configIndex", m_configIndex);
  written = stream.WriteString("subSystemName", m_subSystemName.c_str()) && written;
  written = stream.WriteString("inputDeviceName", m_inputDeviceName.c_str()) && written;
  written = stream.WriteString("outputDeviceName", m_outputDeviceName.c_str()) && written;
  Korva::Audio::IO::IAudioDevice* input = nullptr;
  Korva::Audio::IO::IAudioDevice* output = nullptr;
  LookUpDevices(input, output);
  if (input != nullptr && input->GetSettings() != nullptr)
    written = stream.WriteObject("inputDeviceConfig", *input->GetSettings()) && written;
  // When one device serves both directions its settings are written once, under
  // "inputDeviceConfig". ReadSetup makes the same test, so the two must stay alike.
  if (output != nullptr && output != input && output->GetSettings() != nullptr)
    written = stream.WriteObject("outputDeviceConfig", *output->GetSettings()) && written;
  CChannelMapStream inputs(m_inputMap);
  CChannelMapStream outputs(m_outputMap);
  written = stream.WriteObject("audioInputsMap", inputs) && written;
  written = stream.WriteObject("audioOutputsMap", outputs) && written;
  written = stream.WriteInt("bufferSize", m_bufferSize) && written;
  written = stream.WriteDouble("sampleRate", m_sampleRate) && written;
  written = stream.WriteDouble("tempo", transport.tempo) && written;
  written = stream.WriteInt("timeSigTop", transport.numerator) && written;
  written = stream.WriteInt("timeSigBottom", transport.denominator) && written;
  written = stream.WriteObject("tapTempoSetting", m_tapTempo) && written;
  written = stream.WriteObject("playControlSetting", m_playControl) && written;
  written = stream.WriteObject("recordControlSetting", m_recordControl) && written;
  written = stream.WriteObject("rewindControlSetting", m_rewindControl) && written;
  const bool mtcSync = m_mtcFollow.load();
  const bool clockSync = m_clockFollow.load();
  const bool mtcSend = m_mtcSend.load();
  const bool clockSend = m_clockSend.load();
  written = stream.WriteBool("mtcSync", mtcSync) && written;
  written = stream.WriteBool("midiClockSync", clockSync) && written;
  written = stream.WriteBool("mtcSend", mtcSend) && written;
  written = stream.WriteBool("midiClockSend", clockSend) && written;
  written = stream.WriteString("midiInputs", kModeNames[m_midiInputsMode]) && written;
  // The list of names is written only in list mode, which is also the only mode in which
  // ReadMIDIPorts looks for it.
  if (m_midiInputsMode == kListedPorts)
    written = stream.WriteString("midiInputDevicesList", m_midiInputList.c_str()) && written;
  written = stream.WriteString("midiOutputs", kModeNames[m_midiOutputsMode]) && written;
  if (m_midiOutputsMode == kListedPorts)
    written = stream.WriteString("midiOutputDevicesList", m_midiOutputList.c_str()) && written;
  return written;
}

// Closes the devices, applies the settings in an order where later steps rely on earlier ones,
// then reopens. A missing or refused value does not end the reading: the rest is still applied and
// complete only records it.
bool CAudioMIDIEngine::ReadSetup(const IReadDataStream& stream)
{
  // Both states are taken before CloseDevices, so that ReopenAndResume gets what held before the
  // reading began.
  const bool wasActive = WasActive();
  const bool wasRunning = m_running;
  CloseDevices();
  bool complete = true;
  int configIndex = m_configIndex;
  if (stream.ReadInt("configIndex", configIndex))
  {
    if (configIndex < -1 || configIndex > kMaxConfigIndex)
    {
      LogRangeError("configIndex");
      complete = false;
    }
    else
    {
      m_configIndex = configIndex;
      // Has to come before ReadRangedSettings, since the channel maps are read only into entries
      // that already exist.
      ResizeMaps(false);
    }
  }
  else
  {
    complete = false;
  }
  // The members are references, so the loop below writes into the engine's own fields even through
  // a const SNamed&.
  struct SNamed
  {
    const char* key;
    std::string& name;
    int& index;
  } names[] = {{"subSystemName", m_subSystemName, m_subSystemIndex},
               {"inputDeviceName", m_inputDeviceName, m_inputDeviceIndex},
               {"outputDeviceName", m_outputDeviceName, m_outputDeviceIndex}};
  for (const SNamed& named : names)
  {
    // A name that was read replaces the old choice; the index found for the former name no longer
    // applies and is reset to -1.
    if (ReadText(stream, named.key, named.name))
      named.index = -1;
    else
      complete = false;
  }
  // The devices' own settings belong to the devices: only handed over.
  Korva::Audio::IO::IAudioDevice* input = nullptr;
  Korva::Audio::IO::IAudioDevice* output = nullptr;
  // Runs after the names are set, so that the stored device settings go to the devices now chosen
  // and not to the former ones.
  LookUpDevices(input, output);
  if (input != nullptr && input->GetSettings() != nullptr)
    stream.ReadObject("inputDeviceConfig", *input->GetSettings());
  if (output != nullptr && output != input && output->GetSettings() != nullptr)
    stream.ReadObject("outputDeviceConfig", *output->GetSettings());
  ReadRangedSettings(stream, complete);
  // The results of these reads are ignored: a file without the control settings still counts as
  // complete.
  stream.ReadObject("tapTempoSetting", m_tapTempo);
  stream.ReadObject("playControlSetting", m_playControl);
  stream.ReadObject("recordControlSetting", m_recordControl);
  stream.ReadObject("rewindControlSetting", m_rewindControl);
  ReadSyncSwitches(stream);
  ReadMIDIPorts(stream, true, complete);
  ReadMIDIPorts(stream, false, complete);
  ReopenAndResume(wasActive, wasRunning);
  // For an incremental stream the result is true even if values were refused; only the log then
  // tells of them.
  return complete || stream.IsIncremental();
}

// Only ever sets complete to false, never back to true, so failures noted earlier by ReadSetup
// survive.
void CAudioMIDIEngine::ReadRangedSettings(const IReadDataStream& stream, bool& complete)
{
  for (auto [key, map] : {std::pair<const char*, std::vector<int>*>{"audioInputsMap", &m_inputMap},
                          std::pair<const char*, std::vector<int>*>{"audioOutputsMap", &m_outputMap}})
  {
    CChannelMapStream reader(*map);
    if (!stream.ReadObject(key, reader))
      complete = false;
    if (reader.outOfRange)
      LogRangeError(key);
  }
  // Called once, after both maps are read, and also when a read failed, as some entries may have
  // changed by then.
  PushMaps();
  int bufferSize = 0;
  if (!stream.ReadInt("bufferSize", bufferSize))
    complete = false;
  else if (bufferSize < kMinBufferSize || bufferSize > kMaxBufferSize)
    LogRangeError("bufferSize"), complete = false;
  else
    m_bufferSize = bufferSize;
  double sampleRate = 0.0;
  if (!stream.ReadDouble("sampleRate", sampleRate))
    complete = false;
  else if (!(sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate))
    LogRangeError("sampleRate"), complete = false;
  else
    m_sampleRate = sampleRate;
  const CTransportInfo transport = m_callback.GetTransport();
  // Starts from the current tempo, and a refused value is put back to it, so SetTempo below can be
  // called in every case.
  double tempo = transport.tempo;
  if (!stream.ReadDouble("tempo", tempo))
    complete = false;
  else if (!(tempo >= kMinTempo && tempo <= kMaxTempo))
    LogRangeError("tempo"), complete = false, tempo = transport.tempo;
  SetTempo(tempo);
  int top = transport.numerator;
  if (!stream.ReadInt("timeSigTop", top))
    complete = false;
  else if (top < 1 || top > kMaxTimeSigTop)
    LogRangeError("timeSigTop"), complete = false, top = transport.numerator;
  // The top is applied with the old bottom first. Going from 4/4 to 7/8 passes through 7/4; if the
  // file's bottom is 6, it is refused and 7/4 remains.
  SetTimeSignature(top, transport.denominator);
  int bottom = transport.denominator;
  if (!stream.ReadInt("timeSigBottom", bottom))
    complete = false;
  else if (!IsPowerOfTwo(bottom) || bottom > kMaxTimeSigBottom)
    LogRangeError("timeSigBottom"), complete = false, bottom = transport.denominator;
  SetTimeSignature(top, bottom);
}

// A switch the stream lacks stays as it is and does not make the file incomplete. The shared
// variable is used only after a successful read, so no value carries over to the next switch.
void CAudioMIDIEngine::ReadSyncSwitches(const IReadDataStream& stream)
{
  bool value = false;
  if (stream.ReadBool("mtcSync", value))
    SetMTCSync(value);
  if (stream.ReadBool("midiClockSync", value))
    SetMIDIClockSync(value);
  if (stream.ReadBool("mtcSend", value))
    SetMTCOutput(value);
  if (stream.ReadBool("midiClockSend", value))
    SetMIDIClockOutput(value);
}

void CAudioMIDIEngine::ReadMIDIPorts(const IReadDataStream& stream, bool inputs, bool& complete)
{
  std::string modeName;
  const char* modeKey = inputs ? "midiInputs" : "midiOutputs";
  if (ReadText(stream, modeKey, modeName))
  {
    const int mode = ModeOfName(modeName);
    // A mode of another version is said like any other value out of
    // range, so that the file is kept aside before the save at quit.
    if (mode < 0)
      LogRangeError(modeKey), complete = false;
    else if (mode != (inputs ? m_midiInputsMode : m_midiOutputsMode))
      ApplyMIDIMode(inputs, mode);
  }
  // Tests the engine's mode and not the file's, so with a missing or unknown mode name the current
  // mode decides whether the list is read.
  if ((inputs ? m_midiInputsMode : m_midiOutputsMode) != kListedPorts)
    return;
  std::string& list = inputs ? m_midiInputList : m_midiOutputList;
  std::string read;
  if (!ReadText(stream, inputs ? "midiInputDevicesList" : "midiOutputDevicesList", read))
  {
    // In a full file a missing list means no names; in an incremental one it means no change.
    // Neither case touches complete.
    if (!stream.IsIncremental())
      list.clear();
    return;
  }
  // The list is kept as read, including names that no present device has; only the flags below
  // depend on the devices found.
  list = read;
  auto& devices = inputs ? m_midiSystem.GetInputDevices() : m_midiSystem.GetOutputDevices();
  std::vector<bool>& flags = inputs ? m_midiInputActive : m_midiOutputActive;
  // Flags and devices are matched by index, and the loop ends at the shorter of the two.
  for (int index = 0; index < devices.GetCount() && index < static_cast<int>(flags.size()); ++index)
  {
    std::string name = devices.GetAt(index)->GetName() != nullptr ? devices.GetAt(index)->GetName() : "";
    // The semicolon separates the names in the list, so a device called "A;B" is looked up as
    // "A_B". Whatever builds the list must make the same replacement.
    std::replace(name.begin(), name.end(), ';', '_');
    flags[static_cast<size_t>(index)] = Korva::CoreUtilities::IsInList(name.c_str(), list.c_str(), ';');
  }
}
} // namespace KorvaExt::StandAlonePlugin
