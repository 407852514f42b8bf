#pragma once

// Opening the VST3 modules the host's tests drive: our configurable test
// module and the JUCE-built peer, each opened as a host opens a bundle.
#include "VST3TestPluginControl.h"

#include "Korva/Audio/VST3Host/Module/CVST3Module.h"
#include "Korva/Core/Events/ICommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Korva::Testing::VST3 {
using KorvaTests::VST3::STestControl;

// A listener that runs a function.
class CLambdaCommand : public Core::ICommand
{
public:
  explicit CLambdaCommand(std::function<void()> body) : m_body(std::move(body)) {}
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
};

// The test module, opened; its control record is reset to the defaults.
struct STestModule
{
  std::unique_ptr<Audio::VST3Host::CVST3Module> module;
  STestControl* control = nullptr;

  static STestModule Open();
  Steinberg::FUID ComponentId() const;
};

// The component and controller of one class, initialised and connected as
// a host sets them up before it hands them to its audio processor.
struct SInstance
{
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IComponent> component;
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IAudioProcessor> processor;
  Audio::VST3Host::TVST3Ptr<Steinberg::Vst::IEditController> controller;
  Audio::VST3Host::TVST3Ptr<Steinberg::FUnknown> host;
  std::string classIdText;

  // Creates the first audio class of the module with its controller.
  static SInstance Create(const Audio::VST3Host::CVST3Module& module);
  SInstance() = default;
  SInstance(SInstance&&) = default;
  SInstance& operator=(SInstance&&) = default;
  ~SInstance();
  void Terminate();
};
} // namespace Korva::Testing::VST3

#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/IMIDITarget.h"
#include "Korva/Containers/IConstVector.h"

#include <initializer_list>
#include <vector>

namespace Korva::Testing::VST3 {
// A block's MIDI input or a target's output, as plain events.
class CTestMIDIEvents : public Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>,
                        public Audio::MIDI::IMIDITarget
{
public:
  // Reserves room, so that adding within it does not allocate.
  CTestMIDIEvents() { events.reserve(256); }
  void Add(double time, std::initializer_list<uint8_t> bytes)
  {
    Audio::MIDI::CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (uint8_t byte : bytes)
      event.GetWritableData()[i++] = byte;
    event.SetTime(time);
    events.push_back(event);
  }
  int GetCount() const override { return static_cast<int>(events.size()); }
  const Audio::MIDI::IConstMIDIEvent* GetAt(int index) const override { return &events[static_cast<size_t>(index)]; }
  bool AddEvent(const Audio::MIDI::IConstMIDIEvent& event) override
  {
    events.emplace_back(event);
    return true;
  }
  bool AddEvents(const Containers::IConstVector<Audio::MIDI::IConstMIDIEvent>& more) override
  {
    for (int i = 0; i < more.GetCount(); ++i)
      AddEvent(*more.GetAt(i));
    return true;
  }
  std::vector<Audio::MIDI::CMIDIEvent> events;
};

// One block of contiguous streams through a processor.
template <class Processor, class Streams>
void RunBlock(Processor& processor, Streams& inputs, Streams& outputs, int samples,
              const CTestMIDIEvents* midi = nullptr, Audio::MIDI::IMIDITarget* midiOut = nullptr,
              const Audio::MIDI::ITransportInfo* transport = nullptr)
{
  Audio::DSP::FilterProcessRecord record;
  record.inputs = &inputs.Streams();
  record.outputs = &outputs.Streams();
  record.samplesCount = samples;
  record.midiInput = midi;
  record.midiOutput = midiOut;
  record.transport = transport;
  processor.Process(record);
}
} // namespace Korva::Testing::VST3
