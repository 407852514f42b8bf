#pragma once

#include "Korva/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Buffers/Array.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korva::Audio::Plugin {
class CAudioPluginInternalsBase;
class CPluginEditor;
class IMIDIController;

// A DSP core made a complete plug-in: a host-facing parameter per input and
// output (with "Bypass" first), the bypass crossfade, the channel mapping,
// the MIDI merge and control, and the order of the steps of every block; the
// state, presets, MIDI settings and CPU meter live in the internals it owns.
class CAudioPluginFromCore : public virtual IAudioPlugin, public virtual DataModel::IObjectStateLock
{
public:
  class CParamAdapter;
  class CAudioProcessor;

  explicit CAudioPluginFromCore(std::unique_ptr<CAudioPluginInternalsBase> internals);
  CAudioPluginFromCore(const CAudioPluginFromCore&) = delete;
  CAudioPluginFromCore& operator=(const CAudioPluginFromCore&) = delete;
  ~CAudioPluginFromCore() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override;
  const char* GetTypeName() const override { return "Built-In"; }
  IAudioProcessor& GetAudioProcessor() override;
  // Null when the internals have no editor.
  IPluginEditor* GetEditor() override;
  Containers::IVector<IPreset>& GetPresets() override;
  // The presets go through the presets manager: no preset file of its own.
  System::IFileLoader* GetPresetLoader() override { return nullptr; }
  System::IFileSaver* GetPresetSaver() override { return nullptr; }
  IPresetsManager* GetPresetsManager() override;
  DataModel::IObjectStateLock* GetStateLock() override { return this; }
  Core::IEventProvider* GetNotificationEvent() override;
  Core::ICapture* GetStatusCapture() override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The internals' state change: nested, the first level suspends the
  // editor's updates and the model and takes the state lock.
  void Lock() override;
  void Unlock() override;

  CAudioPluginInternalsBase& GetInternals() { return *m_internals; }
  // The blocks that went to the core on the steady road (nothing changed
  // since the block before): for diagnostics and tests.
  uint64_t GetSteadyBlocks() const;
  IMIDIController& GetMIDIController();

private:
  std::unique_ptr<CAudioPluginInternalsBase> m_internals;
  std::unique_ptr<CAudioProcessor> m_processor;
  std::unique_ptr<CPluginEditor> m_editor;
};

// One host-facing parameter over its thread-safe copy. A host that sets a
// value through SetValueSilently is not told back about its own change;
// every other change of the copy reaches the adapter's listeners.
class CAudioPluginFromCore::CParamAdapter : public virtual IAudioProcessor::CParam
{
public:
  explicit CParamAdapter(DataModel::Objects::CMTCaptureParam& copy);
  ~CParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return m_valueChanged; }
  double GetValue() const override { return m_copy.GetValue(); }
  void SetValue(double value) override { m_copy.SetValue(value); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return m_copy.GetBeginCaptureEvent(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return m_copy.GetEndCaptureEvent(); }
  bool IsCapturing() const override { return m_copy.IsCapturing(); }
  void BeginCapture() override { m_copy.BeginCapture(); }
  void EndCapture() override { m_copy.EndCapture(); }
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return m_copy.GetInfo(); }
  const DataModel::Objects::IConstParamInfo& GetObjectInfo() const override { return m_copy.GetObjectInfo(); }
  char* GetValueAsText() const override { return m_copy.GetValueAsText(); }
  void SetValueFromText(const char* text) override { m_copy.SetValueFromText(text); }

  virtual void SetValueSilently(double value);

private:
  void Relay();

  DataModel::Objects::CMTCaptureParam& m_copy;
  System::CMTEventProvider m_valueChanged;
  std::atomic<int> m_silent{0};
  Core::TCommand<CParamAdapter> m_relay{this, &CParamAdapter::Relay};
};
} // namespace Korva::Audio::Plugin
