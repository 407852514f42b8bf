#pragma once

#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Proxies/IObjectStateLock.h"
#include "Korva/System/Invokers/CMTEventProvider.h"

#include <atomic>
#include <memory>

namespace Korva::Audio::Plugin {
class CAudioPluginInternalsBase;

// The plug-in itself seen as a hosted plug-in, for a core input that shows
// the plug-in in one of its own cells: its parameters, state and bypass, and
// no processing of its own (the shell processes the plug-in). It must not
// outlive the internals, and the internals must be connected first.
class CAudioPluginCoreWrapper : public virtual IAudioPlugin, public virtual DataModel::IObjectStateLock
{
public:
  class CAudioProcessor;

  explicit CAudioPluginCoreWrapper(CAudioPluginInternalsBase& internals);
  CAudioPluginCoreWrapper(const CAudioPluginCoreWrapper&) = delete;
  CAudioPluginCoreWrapper& operator=(const CAudioPluginCoreWrapper&) = delete;
  ~CAudioPluginCoreWrapper() override;

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  const DSP::IConstFilterProductInfo& GetProductInfo() const override;
  const char* GetTypeName() const override { return "Wrapped"; }
  IAudioProcessor& GetAudioProcessor() override;
  // The shell shows the plug-in's editor; the wrapper has none.
  IPluginEditor* GetEditor() override { return nullptr; }
  // The factory presets.
  Containers::IVector<IPreset>& GetPresets() override;
  System::IFileLoader* GetPresetLoader() override { return nullptr; }
  System::IFileSaver* GetPresetSaver() override { return nullptr; }
  IPresetsManager* GetPresetsManager() override;
  DataModel::IObjectStateLock* GetStateLock() override { return this; }
  Core::IEventProvider* GetNotificationEvent() override;
  Core::ICapture* GetStatusCapture() override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  // The internals' state change, nested as theirs.
  void Lock() override;
  void Unlock() override;

private:
  CAudioPluginInternalsBase& m_internals;
  std::unique_ptr<CAudioProcessor> m_processor;
};

// Forwards what the core knows, drives the bypass through the plug-in's own
// "Bypass" parameter and processes nothing.
class CAudioPluginCoreWrapper::CAudioProcessor : public IAudioProcessor
{
public:
  explicit CAudioProcessor(CAudioPluginInternalsBase& internals);
  ~CAudioProcessor() override;

  const DSP::IProcessInfo& GetProcessInfo() const override;
  const DSP::IIOConfiguration& GetCurrentIOConfiguration() const override;
  int GetTailSize() const override;
  int GetLatency() const override;
  void Initialize(const ProcessingSettings&, double) override {}
  void Start() override {}
  void Process(const DSP::FilterProcessRecord&) override {}
  void Reset() override {}
  void Stop() override {}
  void SetBypass(bool bypassed) override;
  bool IsBypassed() const override { return m_bypassed.load(); }
  Core::IEventProvider& GetBypassChangedEvent() override { return m_bypassChanged; }
  const Containers::IConstVector<CParam>& GetConstParameters() const override { return m_params; }
  CParams& GetParameters() override { return m_params; }
  // The outputs the internals were connected with (null before).
  const CConstParams* GetConstOutputParameters() const override;
  CConstParams* GetOutputParameters() override;
  const Containers::IConstVector<CString>* GetConstStrings() const override;
  CStrings* GetStrings() override;
  void SetParameterValueAt(int index, int sampleOffset, double value) override;

private:
  void OnBypassParamChanged();

  CAudioPluginInternalsBase& m_internals;
  CParams& m_params;
  std::atomic<bool> m_bypassed{false};
  System::CMTEventProvider m_bypassChanged;
  Core::TCommand<CAudioProcessor> m_bypassListener{this, &CAudioProcessor::OnBypassParamChanged};
};
} // namespace Korva::Audio::Plugin
