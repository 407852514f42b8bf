/*
 * Drives one plug-in built around a fake core: the constructor prepares the processor and the
 * buffers, and Run then fills the inputs and processes block after block. MIDI events added
 * between runs wait in a buffer that the next processed block receives. The core, the processor
 * and the internals stay reachable, so a test can change or inspect them between blocks.
 */
#pragma once

#include "CFakePluginCore.h"

#include "Korva/Containers/TPointersVectorView.h"
#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/DSP/FilterBase/FilterProcessRecord.h"
#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Processing/CAudioPluginFromCore.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/Settings/PluginFolders.h"
#include "Korva/Containers/IVector.h"

#include "Support/TestFolder.h"

#include <memory>
#include <vector>

namespace Korva::Audio::Plugin::Testing {

// Every root of the data paths inside folder, for a module file named module.
inline SPluginPathRoots TestPathRoots(const Korva::Testing::CTestFolder& folder, const char* module = "Trellion.so")
{
  SPluginPathRoots roots;
  roots.moduleFile = folder.Join(module).c_str();
  roots.preferencesRoot = folder.Join("config").c_str();
  roots.documentsRoot = folder.Join("Documents").c_str();
  return roots;
}

// Serves as both the announced maximum and the size of each processed block, which lasts 64 /
// 48000 s, about 1.33 ms.
constexpr int kBlock = 64;
constexpr double kRate = 48000.0;

// A host of one plug-in: two channels of constant input, blocks of 64.
class CTestHost
{
public:
  // editor, when given, is handed to the internals before the plug-in is
  // made over them.
  explicit CTestHost(const IAudioPluginDataPath* paths = nullptr, ICustomPluginGUI* editor = nullptr)
      : core(new CFakePluginCore(2, 2, 1, true)), plugin(MakeInternals(core, paths, editor)),
        processor(plugin.GetAudioProcessor()),
        internals(plugin.GetInternals())
  {
    ProcessingSettings settings;
    settings.maxBlockSize = kBlock;
    processor.Initialize(settings, kRate);
    // Two channels on each side match the channel count given to the core in the initializer list.
    for (auto* streams : {&inputs, &outputs})
      for (int channel = 0; channel < 2; ++channel)
      {
        streams->items.push_back(std::make_unique<DSP::CDynamicAudioStream>());
        streams->items.back()->SetSize(kBlock);
      }
    // The record keeps pointers to members of this host, so they stay valid between runs; only
    // midiInput is set again for each block.
    record.inputs = &inputs;
    record.outputs = &outputs;
    record.samplesCount = kBlock;
    midiOut.Reserve(256);
    events.Reserve(64);
  }

  void Run(float input, int blocks = 1)
  {
    for (int block = 0; block < blocks; ++block)
    {
      for (auto& stream : inputs.items)
      {
        float* data = stream->GetWriteData();
        for (int i = 0; i < kBlock; ++i)
          data[i] = input;
      }
      record.midiInput = &events.GetEvents();
      processor.Process(record);
      // Clearing after each block delivers an event once: after AddCC, Run(0.5f, 3) passes it to
      // the first of the three blocks only.
      events.Clear();
    }
  }
  // Shows the last processed block only. The channel must be 0 or 1 and the sample 0 to 63, as
  // neither is checked.
  float Out(int channel, int sample) const { return outputs.items[channel]->GetReadData()[sample]; }
  void AddCC(int channel, int controller, int value)
  {
    // No sample position is set, so the event keeps the one a new CMIDIEvent has.
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kControlChange);
    MIDI::SetChannel(event, channel);
    MIDI::SetControllerNumber(event, controller);
    MIDI::SetControllerValue(event, value);
    events.AddEvent(event);
  }
  void AddNoteOn(int channel, int note, int velocity)
  {
    MIDI::CMIDIEvent event;
    MIDI::SetMessageType(event, MIDI::kNoteOn);
    MIDI::SetChannel(event, channel);
    MIDI::SetNoteNumber(event, note);
    MIDI::SetNoteVelocity(event, velocity);
    events.AddEvent(event);
  }
  IAudioProcessor::CParam& Param(int index) { return *processor.GetParameters().GetAt(index); }
  IMIDICCSetting& InputSetting(int index)
  {
    // Runs on each access, so even a test that only reads a setting turns this default off.
    internals.SetMIDIInputDefault(false);
    return *internals.GetMIDIController().GetInputCCSettings().GetAt(index);
  }
  // Input parameter index follows MIDI of the type and number over 0..1.
  IMIDICCSetting& EnableSetting(int index, IMIDICCSetting::EEventTrigger type, int number, int channel = 0)
  {
    // MIDI is enabled last, when type, number, channel and range are already in place, so the
    // setting is not active half configured.
    IMIDICCSetting& setting = InputSetting(index);
    setting.SetType(type);
    setting.SetNumber(number);
    setting.SetChannel(channel);
    setting.SetMin(0.0);
    setting.SetMax(1.0);
    setting.SetMIDIEnabled(true);
    return setting;
  }

  using CStreams = Containers::TPointersVectorView<DSP::IAudioStream, std::unique_ptr<DSP::CDynamicAudioStream>>;

  // Static because the constructor calls it in its initializer list, before the plug-in member
  // exists. The returned pointer goes straight into the plug-in, which is why the constructor asks
  // the plug-in for a reference to the internals afterwards.
  static std::unique_ptr<CAudioPluginInternalsBase> MakeInternals(CFakePluginCore* core,
                                                                  const IAudioPluginDataPath* paths,
                                                                  ICustomPluginGUI* editor)
  {
    auto internals = std::make_unique<CAudioPluginInternalsBase>(core, "App", paths);
    if (editor != nullptr)
      internals->SetEditor(editor);
    return internals;
  }

  // Members are initialized in this order, whatever the constructor's list says. The core must
  // come before the plug-in that is built from it, and the two references must come after the
  // plug-in that supplies them.
  CFakePluginCore* core;
  CAudioPluginFromCore plugin;
  IAudioProcessor& processor;
  CAudioPluginInternalsBase& internals;
  CStreams inputs;
  CStreams outputs;
  DSP::FilterProcessRecord record;
  MIDI::CBufferMIDITarget events;
  MIDI::CBufferMIDITarget midiOut;
};

} // namespace Korva::Audio::Plugin::Testing
