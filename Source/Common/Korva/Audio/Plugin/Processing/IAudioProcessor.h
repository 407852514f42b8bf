#pragma once

#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/ProcessingSettings.h"
#include "Korva/Containers/IVector.h"
#include "Korva/Audio/Plugin/Factories/CaptureObjectFactories.h"
#include "Korva/DataModel/Objects/Params/IConstParamInfo.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

#include <optional>

namespace Korva::Core {
class IEventProvider;
} // namespace Korva::Core

namespace Korva::Audio::DSP {
struct FilterProcessRecord;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::MIDI {
class IMIDITarget;
} // namespace Korva::Audio::MIDI

namespace Korva::Audio::Plugin {
// The processing face of a plug-in, the one through which shells, the
// product's cells and the standalone program drive a plug-in block by block.
// Initialize, Start and Stop may run on other threads than Process; the
// plug-in serialises them.
class IAudioProcessor
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;
  using CConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CConstParams = Containers::IConstVector<CConstParam>;
  // A string input: a reader gets a copy of its text, a writer sets a new one.
  using CString = DataModel::TICaptureObjectFactory<DataModel::Objects::IConstStringInfo>;
  using CStrings = Containers::IVector<CString>;

  virtual const DSP::IProcessInfo& GetProcessInfo() const = 0;
  virtual const DSP::IIOConfiguration& GetCurrentIOConfiguration() const = 0;
  // The current configuration's channel counts, which a host reads every
  // block: a processor that keeps them answers in one call instead of five
  // through the configuration's interfaces.
  struct SChannelCounts
  {
    int inputs = 0;
    int outputs = 0;
  };
  virtual SChannelCounts GetCurrentChannelCounts() const
  {
    const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
    return {configuration.GetInputsInfo().GetCount(), configuration.GetOutputsInfo().GetCount()};
  }
  virtual int GetTailSize() const = 0;
  // The tail as the processor publishes it, for any thread while blocks run
  // (see IFilter::GetPublishedTailSize); empty when it publishes none, and
  // then GetTailSize is read on the processing thread.
  virtual std::optional<int> GetPublishedTailSize() const { return std::nullopt; }
  // Whether it publishes one, asked without reading it (see
  // IFilter::PublishesTailSize).
  virtual bool PublishesTailSize() const { return false; }
  virtual int GetLatency() const = 0;
  virtual void Initialize(const ProcessingSettings& settings, double sampleRate) = 0;
  virtual void Start() = 0;
  // The record's hostValue carries the connection state on the way in.
  virtual void Process(const DSP::FilterProcessRecord& record) = 0;
  virtual void Reset() = 0;
  virtual void Stop() = 0;
  // Outside a block (a wrapper's suspend or resume, never during one): the
  // MIDI messages the parameters and programs owe, and the output values
  // pushed as after a block. Processors without MIDI output send nothing.
  virtual void WriteMIDIOutput(MIDI::IMIDITarget& /*target*/) {}
  virtual void SetBypass(bool bypassed) = 0;
  virtual bool IsBypassed() const = 0;
  // Whether the processor's blocks leave its plug-in out (its input, MIDI
  // included, goes unheard): bypassed, unless the plug-in bypasses itself.
  // Any thread, the audio thread too: reads the processor's own state and
  // never asks the plug-in.
  virtual bool LeavesThePluginOut() const { return IsBypassed(); }
  virtual Core::IEventProvider& GetBypassChangedEvent() = 0;
  // "Bypass", the inputs, then the read-only outputs.
  virtual const Containers::IConstVector<CParam>& GetConstParameters() const = 0;
  virtual CParams& GetParameters() = 0;
  // The read-only output parameters on their own; null when the processor
  // shows none apart.
  virtual const CConstParams* GetConstOutputParameters() const = 0;
  virtual CConstParams* GetOutputParameters() = 0;
  // The input strings; null when the processor has none to show.
  virtual const Containers::IConstVector<CString>* GetConstStrings() const = 0;
  virtual CStrings* GetStrings() = 0;
  // The host's parameter call: the value takes effect at once and the host
  // is not told back about its own change. Indexes out of range are ignored.
  virtual void SetParameterValueAt(int index, int sampleOffset, double value) = 0;
  virtual ~IAudioProcessor() = default;
};
} // namespace Korva::Audio::Plugin
