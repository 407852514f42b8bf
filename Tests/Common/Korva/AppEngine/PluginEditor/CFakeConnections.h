/*
 * Hands the code under test whatever a test has put into the public pointer fields, standing in
 * for a plug-in's full set of connections. The getters read their field at each call, so a test
 * can fill in or swap an object at any time, but code that kept an earlier pointer will not
 * notice. Two things are there from the start without a test's help: the format name and the event
 * for edited parameters. Code run against a fresh instance therefore has to cope with null for
 * nearly everything else.
 */
#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Korva/Core/Events/CEventProvider.h"

namespace Korva::Testing {

// The connections of a plug-in that has only what a test gives it: every
// other getter answers null.
class CFakeConnections : public Audio::Plugin::IPluginGUIConnections
{
public:
  // Null until a test sets product, so an editor without product information can be tried as well.
  const Audio::DSP::IConstFilterProductInfo* GetProductInfo() override { return product; }
  const Audio::Plugin::IPackageInfo* GetPackageInfo() override { return nullptr; }
  const Audio::DSP::IProcessInfo* GetProcessInfo() override { return nullptr; }
  const char* GetFormatName() override { return formatName; }
  // This and the following bus, count and latency getters have no field behind them; a test that
  // needs one of these values has to override the getter.
  Core::TIValue<int>* GetSelectedIOConfiguration() override { return nullptr; }
  Core::TIConstValue<int>* GetConnectedInputsCount() override { return nullptr; }
  Core::TIConstValue<int>* GetConnectedOutputsCount() override { return nullptr; }
  Core::TIConstValue<int>* GetInputBusesCount() override { return nullptr; }
  Core::TIConstValue<int>* GetOutputBusesCount() override { return nullptr; }
  Core::TIConstValue<int>* GetLatency() override { return nullptr; }
  // Only the public input and output parameters can be supplied; their private counterparts stay
  // null.
  CParams* GetInputParams() override { return inputParams; }
  CParams* GetPrivateInputParams() override { return nullptr; }
  CInputStrings* GetInputStrings() override { return nullptr; }
  CInputCurves* GetInputCurves() override { return nullptr; }
  CInputSurfaces* GetInputSurfaces() override { return nullptr; }
  CInputCustomProperties* GetInputCustomProperties() override { return nullptr; }
  CConstParams* GetOutputParams() override { return outputParams; }
  CConstParams* GetPrivateOutputParams() override { return nullptr; }
  COutputStrings* GetOutputStrings() override { return nullptr; }
  COutputCurves* GetOutputCurves() override { return nullptr; }
  COutputSurfaces* GetOutputSurfaces() override { return nullptr; }
  COutputCustomProperties* GetOutputCustomProperties() override { return nullptr; }
  Audio::Plugin::CAudioPluginModel* GetPluginModel() override { return nullptr; }
  Serialization::ISerializable* GetPresetState() override { return state; }
  Serialization::IHistoryManager* GetHistory() override { return history; }
  // Unlike the other pointers this is the address of a member, so it is never null and is valid
  // only as long as this object lives.
  Core::IEventProvider* GetParameterEditedEvent() override { return &parameterEdited; }
  Core::IEventProvider* GetModelRefreshEvent() override { return nullptr; }
  Audio::Plugin::IMIDIController* GetMIDIController() override { return midiController; }
  const DataModel::IConstObjectInfo* GetMIDIControllerInfo() override { return nullptr; }
  Audio::Plugin::IAudioPluginDefaultSettings* GetGlobalSettings() override { return globals; }
  // The input and output switches are separate fields, so a test can supply one and leave the
  // other null.
  Core::TIValue<bool>* GetUseGlobalInputSettings() override { return useGlobalInputs; }
  Core::TIValue<bool>* GetUseGlobalOutputSettings() override { return useGlobalOutputs; }
  Core::TIValue<int>* GetProgramChangeSettings() override { return programChange; }
  Core::TIValue<bool>* GetPresetNavigationSettings() override { return nullptr; }
  Audio::Plugin::IPresetsManager* GetPresetsManager() override { return presets; }
  const Audio::Plugin::IAudioPluginDataPath* GetDataPath() override { return paths; }
  Core::TIConstValue<double>* GetSampleRate() override { return nullptr; }
  Core::TIConstValue<double>* GetMaxBlockSize() override { return nullptr; }
  // A value-initialised set of options, the same at each call; no field changes it.
  Audio::Plugin::PluginOptions GetOptions() override { return {}; }
  Core::ICommand* GetIdleCommand() override { return nullptr; }
  Core::ILock* GetStateLock() override { return nullptr; }
  Audio::Plugin::ICustomPropertyFactory* GetDSPStatePropertyFactory() override { return nullptr; }
  Audio::Plugin::IAudioEngineControl* GetEngineControl() override { return nullptr; }
  Audio::Plugin::ITransportControlSettings* GetTransportControlSettings() override { return transportControls; }
  Audio::Plugin::ICpuMeter* GetCpuMeter() override { return nullptr; }
  Audio::Plugin::IConnectNotify* GetEditorOpenCallback() override { return nullptr; }
  Core::ICapture* GetCapture() override { return nullptr; }

  // None of the pointers below is owned: nothing here deletes them, so a test has to keep each
  // object alive for as long as the connections are in use.
  const Audio::DSP::IConstFilterProductInfo* product = nullptr;
  Serialization::ISerializable* state = nullptr;
  Core::TIValue<int>* programChange = nullptr;
  Serialization::IHistoryManager* history = nullptr;
  Audio::Plugin::IAudioPluginDefaultSettings* globals = nullptr;
  Audio::Plugin::IPresetsManager* presets = nullptr;
  const Audio::Plugin::IAudioPluginDataPath* paths = nullptr;
  CParams* inputParams = nullptr;
  CConstParams* outputParams = nullptr;
  Audio::Plugin::IMIDIController* midiController = nullptr;
  // The standalone program's shell is "App".
  const char* formatName = "App";
  Core::TIValue<bool>* useGlobalInputs = nullptr;
  Core::TIValue<bool>* useGlobalOutputs = nullptr;
  Audio::Plugin::ITransportControlSettings* transportControls = nullptr;
  // Held by value and public, so a test can raise the event directly, as if the plug-in had
  // reported an edited parameter.
  Core::CEventProvider parameterEdited;
};

} // namespace Korva::Testing
