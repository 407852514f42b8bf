/*
 * Builds fake audio and MIDI hardware in memory, so that an engine can list devices and open
 * sessions without real drivers. A test fills the two systems through their Add methods, keeps the
 * returned references to adjust or inspect the fakes, and hands both systems to the engine. Audio
 * sessions are opened by the sub-system, which logs each request, while a MIDI port opens its own.
 * The systems own the fakes but not the sessions they hand out, and should outlive the engine
 * using them.
 */
#pragma once

#include <algorithm>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Korva/Audio/IO/Devices/IAudioDevice.h"
#include "Korva/Audio/IO/Devices/IAudioSubSystem.h"
#include "Korva/Audio/IO/Devices/IAudioSystem.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDIDevice.h"
#include "Korva/Audio/IO/MIDIDevices/IMIDISystem.h"
#include "Korva/Containers/Vector.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Serialization/Streams/IReadDataStream.h"
#include "Korva/Serialization/Serializers/ISerializable.h"
#include "Korva/Serialization/Streams/IWriteDataStream.h"
#include "KorvaExt/StandAlonePlugin/Engine/CDummyAudioSession.h"
#include "EngineTestSupport.h"

namespace Korva::Testing {
// Audio and MIDI systems of the test's making, for the engine: devices by
// name and channel count, sessions that run on the device-less session's
// timer, MIDI ports that count what they carry.
// A device's own settings: one number.
class CFakeDeviceSettings : public Serialization::ISerializable
{
public:
  // Writing and reading must use the same key, or a saved port would not be found again. The
  // stream's own result is passed on as success or failure.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("port", port); }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override { return stream.ReadInt("port", port); }
  int port = 0;
};

// Reports what its constructor and public fields say, and the fields may still be changed after
// the device was added. Its index is 0 and its sub-system null wherever it is listed, so tell
// devices apart by name or by position in the sub-system's list.
class CFakeAudioDevice : public Audio::IO::IAudioDevice
{
public:
  // Settings and their event, for the devices that have them.
  std::unique_ptr<CFakeDeviceSettings> settings;
  Core::CEventProvider settingsChanged;
  // Channel names (unnamed beyond them), and a settings dialog that counts
  // its showings.
  std::vector<std::string> inputNames;
  std::vector<std::string> outputNames;
  bool hasSettingsDialog = false;
  int settingsDialogsShown = 0;
  // The device's own rate (0: none).
  double defaultRate = 0.0;
  CFakeAudioDevice(std::string name, int inputs, int outputs) : m_name(std::move(name)), m_inputs(inputs), m_outputs(outputs) {}
  bool IsVirtualDevice() const override { return false; }
  const char* GetName() const override { return m_name.c_str(); }
  int GetIndex() const override { return 0; }
  Audio::IO::IAudioSubSystem* GetSubSystem() const override { return nullptr; }
  int GetInputsCount() const override { return m_inputs; }
  const char* GetInputName(int channel) const override { return NameOf(inputNames, channel); }
  int GetOutputsCount() const override { return m_outputs; }
  const char* GetOutputName(int channel) const override { return NameOf(outputNames, channel); }
  bool HasSettingsDialog() const override { return hasSettingsDialog; }
  // No window appears; the call is only counted, and only while the device claims to have a
  // dialog.
  void ShowSettingsDialog(GUI::IWindow*) override { settingsDialogsShown += hasSettingsDialog ? 1 : 0; }
  bool HasPreferredBufferSize() const override { return false; }
  int GetPreferredBufferSize() const override { return 0; }
  bool IsSampleRateSupported(double) const override { return true; }
  double GetDefaultSampleRate() const override { return defaultRate; }
  // Opens nothing: sessions for this device come from CFakeSubSystem::OpenSession.
  Audio::IO::IAudioSession* OpenSession(int, int, int, double) override { return nullptr; }
  Serialization::ISerializable* GetSettings() override { return settings.get(); }
  // The event is offered only together with settings, so a test has to assign settings before the
  // engine asks for it.
  Core::IEventProvider* GetSettingsChangedEvent() override { return settings ? &settingsChanged : nullptr; }

private:
  static const char* NameOf(const std::vector<std::string>& names, int channel)
  {
    // Channels outside the list get an empty string, not null. With the names "Left In" and "" on
    // a device of four channels, channel 0 is named and channels 1 to 3 all look unnamed.
    return channel >= 0 && channel < static_cast<int>(names.size()) ? names[static_cast<size_t>(channel)].c_str() : "";
  }
  std::string m_name;
  int m_inputs;
  int m_outputs;
};

class CFakeSubSystem : public Audio::IO::IAudioSubSystem
{
public:
  // One request as OpenSession received it. The names are copied, so an entry can be checked after
  // the session is gone.
  struct Opening
  {
    std::string input;
    std::string output;
    int bufferSize;
    int inputs;
    int outputs;
    double rate;
  };
  explicit CFakeSubSystem(std::string name) : m_name(std::move(name)) {}
  CFakeAudioDevice& AddDevice(const std::string& name, int inputs, int outputs)
  {
    // Each device has its own heap allocation, so references returned earlier stay valid when the
    // vector grows. The pointer list gets the same order: the first device added has index 0, the
    // second index 1.
    m_owned.push_back(std::make_unique<CFakeAudioDevice>(name, inputs, outputs));
    const int count = m_devices.GetCount();
    m_devices.SetCount(count + 1);
    m_devices[count] = m_owned.back().get();
    return *m_owned.back();
  }
  // Only reported to callers; OpenSession accepts two different devices either way.
  bool separateDevices = true;
  // The rates its devices run at (empty: any), as a JACK server has one.
  std::vector<double> rates;
  const char* GetName() const override { return m_name.c_str(); }
  Containers::IVector<Audio::IO::IAudioDevice>& GetDevices() override { return m_devices; }
  bool SupportsSeparateDevices() const override { return separateDevices; }
  bool IsSampleRateSupported(Audio::IO::IAudioDevice*, Audio::IO::IAudioDevice*, double rate) const override
  {
    // Rates are compared exactly and the devices are ignored: with 48000.0 as the only entry,
    // 44100.0 is refused. OpenSession does not consult this list.
    return rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end();
  }
  Audio::IO::IAudioSession* OpenSession(Audio::IO::IAudioDevice* input, Audio::IO::IAudioDevice* output,
                                        int bufferSize, int inputs, int outputs, double rate) override
  {
    // Logged before the refusal check, so refused attempts count as openings too. A missing device
    // is recorded as an empty name.
    openings.push_back({input != nullptr ? input->GetName() : "", output != nullptr ? output->GetName() : "",
                        bufferSize, inputs, outputs, rate});
    if (refuseSessions)
      return nullptr;
    // The sub-system keeps no pointer to the session; deleting it is up to the caller.
    auto* session = new KorvaExt::StandAlonePlugin::CDummyAudioSession(inputs, outputs);
    session->SetSampleRate(rate);
    session->SetBufferSize(bufferSize);
    return session;
  }
  std::vector<Opening> openings;
  // Every opening refused, as by a busy device or one that left.
  bool refuseSessions = false;

private:
  std::string m_name;
  std::vector<std::unique_ptr<CFakeAudioDevice>> m_owned;
  Containers::Vector<Audio::IO::IAudioDevice, Audio::IO::IAudioDevice*> m_devices;
};

class CFakeAudioSystem : public Audio::IO::IAudioSystem
{
public:
  CFakeSubSystem& AddSubSystem(const std::string& name)
  {
    m_owned.push_back(std::make_unique<CFakeSubSystem>(name));
    const int count = m_list.GetCount();
    m_list.SetCount(count + 1);
    m_list[count] = m_owned.back().get();
    return *m_owned.back();
  }
  // A real sub-system (not owned) after the fakes, as the network one is.
  void AddSubSystem(Audio::IO::IAudioSubSystem& subSystem)
  {
    const int count = m_list.GetCount();
    m_list.SetCount(count + 1);
    // Only the address is kept, so the sub-system must outlive this system. Its index follows from
    // the order of the calls: added after one fake, it is number 1.
    m_list[count] = &subSystem;
  }
  bool Initialize() override { return true; }
  bool Terminate() override { return true; }
  bool IsInitialized() const override { return true; }
  Containers::IVector<Audio::IO::IAudioSubSystem>& GetSubSystems() override { return m_list; }
  // This list stays empty, as adding a device fills only its sub-system's list.
  Containers::IVector<Audio::IO::IAudioDevice>& GetDevices() override { return m_devices; }

private:
  std::vector<std::unique_ptr<CFakeSubSystem>> m_owned;
  Containers::Vector<Audio::IO::IAudioSubSystem, Audio::IO::IAudioSubSystem*> m_list;
  Containers::Vector<Audio::IO::IAudioDevice, Audio::IO::IAudioDevice*> m_devices;
};

// A MIDI port whose output sessions count the events sent through them;
// the count outlives the sessions, which the engine deletes.
class CFakeMIDIDevice : public Audio::MIDIIO::IMIDIDevice
{
public:
  CFakeMIDIDevice(std::string name, bool input, bool output) : m_name(std::move(name)), m_input(input), m_output(output) {}
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetInterfaceName() const override { return "Fake"; }
  int GetIndex() const override { return 0; }
  bool IsInput() const override { return m_input; }
  bool IsOutput() const override { return m_output; }
  Audio::MIDIIO::IMIDIInputSession* OpenInput(int, System::ITimeProvider*) override
  {
    ++inputOpenings;
    // Overwritten at every opening and not cleared when the session is deleted, so use it only
    // while the engine still holds that session.
    lastInput = new CFakeMIDIInput();
    return lastInput;
  }
  Audio::MIDIIO::IMIDIOutputSession* OpenOutput(int, System::ITimeProvider*, double) override
  {
    class CCountingOutput : public CRecordingMIDIOutput
    {
    public:
      // Refers to the device's counter instead of holding one, so the device must outlive the
      // session.
      explicit CCountingOutput(std::atomic<int>& sent) : CRecordingMIDIOutput(false), m_sent(sent) {}
      bool AddEvents(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>& events) override
      {
        // Adds the size of the batch without storing its events, so the inherited recording stays
        // empty for batches. Two batches of 3 and 2 events raise the count by 5.
        m_sent += events.GetCount();
        return true;
      }

    private:
      std::atomic<int>& m_sent;
    };
    ++outputOpenings;
    return new CCountingOutput(sent);
  }
  // One total for all output sessions of this port; opening another session does not reset it.
  std::atomic<int> sent{0};
  int inputOpenings = 0;
  // The input session opened last (the engine owns it); a test port whose
  // pending messages the engine reads.
  CFakeMIDIInput* lastInput = nullptr;
  int outputOpenings = 0;

private:
  std::string m_name;
  bool m_input;
  bool m_output;
};

class CFakeMIDISystem : public Audio::MIDIIO::IMIDISystem
{
public:
  CFakeMIDIDevice& AddDevice(const std::string& name, bool input, bool output)
  {
    m_owned.push_back(std::make_unique<CFakeMIDIDevice>(name, input, output));
    // A port that does both directions enters all three lists, and its index may differ between
    // them. After an input-only port, a two-way port has index 1 among all ports and among the
    // inputs, but index 0 among the outputs.
    Append(m_all, m_owned.back().get());
    if (input)
      Append(m_inputs, m_owned.back().get());
    if (output)
      Append(m_outputs, m_owned.back().get());
    return *m_owned.back();
  }
  bool Initialize() override { return true; }
  bool Terminate() override { return true; }
  bool IsInitialized() const override { return true; }
  Containers::IVector<Audio::MIDIIO::IMIDIDevice>& GetDevices() override { return m_all; }
  Containers::IVector<Audio::MIDIIO::IMIDIDevice>& GetInputDevices() override { return m_inputs; }
  Containers::IVector<Audio::MIDIIO::IMIDIDevice>& GetOutputDevices() override { return m_outputs; }

private:
  using CList = Containers::Vector<Audio::MIDIIO::IMIDIDevice, Audio::MIDIIO::IMIDIDevice*>;
  static void Append(CList& list, Audio::MIDIIO::IMIDIDevice* device)
  {
    const int count = list.GetCount();
    list.SetCount(count + 1);
    list[count] = device;
  }
  // Owns the ports; the three lists below hold plain pointers to them.
  std::vector<std::unique_ptr<CFakeMIDIDevice>> m_owned;
  CList m_all;
  CList m_inputs;
  CList m_outputs;
};
} // namespace Korva::Testing
