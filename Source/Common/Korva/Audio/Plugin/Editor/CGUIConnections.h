/*
 * Stores the connections of a plug-in as public fields and serves them through the virtual
 * getters. Whoever fills a record writes the fields directly and sets the name through
 * SetFormatName; readers go through the interface. Copying, assigning and resetting all run
 * through CopyFrom, so that one list decides what a copy contains. Copies are shallow: they refer
 * to the same objects, which must therefore outlive the use of every copy. The record itself does
 * no locking, so filling it and reading it from different threads needs outside synchronisation.
 */
#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginGUIConnections.h"

namespace Korva::Audio::Plugin {

// The plain record behind IPluginGUIConnections: one pointer per getter, the
// format name in a buffer of its own and the options by value. The plug-in
// fills one for its editor and its model; an editor keeps its own copy.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
  // Counts the terminator, which leaves 255 characters for the text.
  static constexpr int kFormatNameSize = 256;

  // Gives the same state that Reset restores: null pointers, default options and an empty name.
  CGUIConnections() = default;
  // The field initialisers run first, then CopyFrom overwrites them. The cast is needed because
  // the interface's getters are not const; those defined here only read, so other stays unchanged.
  CGUIConnections(const CGUIConnections& other) { CopyFrom(const_cast<CGUIConnections*>(&other)); }
  CGUIConnections& operator=(const CGUIConnections& other);
  ~CGUIConnections() override = default;

  // Takes every object source offers (each getter is called once) and its
  // format name, cut to 255 characters; null resets the record: no objects,
  // an empty name and the default options.
  void CopyFrom(IPluginGUIConnections* source);
  // Drops the pointers without deleting or notifying the objects behind them. Pointers fetched
  // earlier from a getter are not cleared by this.
  void Reset() { CopyFrom(nullptr); }
  // Cut to 255 characters; null or "" leaves the name empty.
  void SetFormatName(const char* name);

  // The getters from here on return the field as it stands, null included, so a caller has to test
  // the pointer before using it.
  const DSP::IConstFilterProductInfo* GetProductInfo() override { return productInfo; }
  const IPackageInfo* GetPackageInfo() override { return packageInfo; }
  const DSP::IProcessInfo* GetProcessInfo() override { return processInfo; }
  // An empty name is answered as null, which SetFormatName accepts, so it stays empty when copied
  // to another record. A non-null result points into this record's buffer: it ends with the
  // record, and a later SetFormatName or CopyFrom changes the text under it.
  const char* GetFormatName() override { return m_formatName[0] != '\0' ? m_formatName : nullptr; }
  // The pointer leads to the live value, so a change made through one record's pointer is seen
  // through its copies as well. Pointing the field at another object does not reach copies made
  // before.
  Core::TIValue<int>* GetSelectedIOConfiguration() override { return selectedIOConfiguration; }
  Core::TIConstValue<int>* GetConnectedInputsCount() override { return connectedInputsCount; }
  Core::TIConstValue<int>* GetConnectedOutputsCount() override { return connectedOutputsCount; }
  Core::TIConstValue<int>* GetInputBusesCount() override { return inputBusesCount; }
  Core::TIConstValue<int>* GetOutputBusesCount() override { return outputBusesCount; }
  Core::TIConstValue<int>* GetLatency() override { return latency; }
  CParams* GetInputParams() override { return inputParams; }
  CParams* GetPrivateInputParams() override { return privateInputParams; }
  CInputStrings* GetInputStrings() override { return inputStrings; }
  CInputCurves* GetInputCurves() override { return inputCurves; }
  CInputSurfaces* GetInputSurfaces() override { return inputSurfaces; }
  CInputCustomProperties* GetInputCustomProperties() override { return inputCustomProperties; }
  // Output parameters are handed out as a const vector of const capture objects, whereas the input
  // getters above give access that can edit.
  CConstParams* GetOutputParams() override { return outputParams; }
  CConstParams* GetPrivateOutputParams() override { return privateOutputParams; }
  COutputStrings* GetOutputStrings() override { return outputStrings; }
  COutputCurves* GetOutputCurves() override { return outputCurves; }
  COutputSurfaces* GetOutputSurfaces() override { return outputSurfaces; }
  COutputCustomProperties* GetOutputCustomProperties() override { return outputCustomProperties; }
  CAudioPluginModel* GetPluginModel() override { return pluginModel; }
  Serialization::ISerializable* GetPresetState() override { return presetState; }
  Serialization::IHistoryManager* GetHistory() override { return history; }
  Core::IEventProvider* GetParameterEditedEvent() override { return parameterEditedEvent; }
  Core::IEventProvider* GetModelRefreshEvent() override { return modelRefreshEvent; }
  IMIDIController* GetMIDIController() override { return midiController; }
  const DataModel::IConstObjectInfo* GetMIDIControllerInfo() override { return midiControllerInfo; }
  IAudioPluginDefaultSettings* GetGlobalSettings() override { return globalSettings; }
  Core::TIValue<bool>* GetUseGlobalInputSettings() override { return useGlobalInputSettings; }
  Core::TIValue<bool>* GetUseGlobalOutputSettings() override { return useGlobalOutputSettings; }
  Core::TIValue<int>* GetProgramChangeSettings() override { return programChangeSettings; }
  Core::TIValue<bool>* GetPresetNavigationSettings() override { return presetNavigationSettings; }
  IPresetsManager* GetPresetsManager() override { return presetsManager; }
  const IAudioPluginDataPath* GetDataPath() override { return dataPath; }
  Core::TIConstValue<double>* GetSampleRate() override { return sampleRate; }
  Core::TIConstValue<double>* GetMaxBlockSize() override { return maxBlockSize; }
  // Returns a copy: changing the result leaves the record's options as they were.
  PluginOptions GetOptions() override { return options; }
  Core::ICommand* GetIdleCommand() override { return idleCommand; }
  // A copied record returns the same lock object as its source, so code holding either record
  // excludes the other when it locks.
  Core::ILock* GetStateLock() override { return stateLock; }
  ICustomPropertyFactory* GetDSPStatePropertyFactory() override { return dspStatePropertyFactory; }
  IAudioEngineControl* GetEngineControl() override { return engineControl; }
  ITransportControlSettings* GetTransportControlSettings() override { return transportControlSettings; }
  ICpuMeter* GetCpuMeter() override { return cpuMeter; }
  IConnectNotify* GetEditorOpenCallback() override { return editorOpenCallback; }
  Core::ICapture* GetCapture() override { return capture; }

  // The pointers are non-owning and start as null, so an object the plug-in does not have can
  // simply be left unset. A new field needs its getter here and its line in CopyFrom; without the
  // latter it stays null in a copy-constructed record.
  const DSP::IConstFilterProductInfo* productInfo = nullptr;
  const IPackageInfo* packageInfo = nullptr;
  const DSP::IProcessInfo* processInfo = nullptr;
  Core::TIValue<int>* selectedIOConfiguration = nullptr;
  Core::TIConstValue<int>* connectedInputsCount = nullptr;
  Core::TIConstValue<int>* connectedOutputsCount = nullptr;
  Core::TIConstValue<int>* inputBusesCount = nullptr;
  Core::TIConstValue<int>* outputBusesCount = nullptr;
  Core::TIConstValue<int>* latency = nullptr;
  CParams* inputParams = nullptr;
  CParams* privateInputParams = nullptr;
  CInputStrings* inputStrings = nullptr;
  CInputCurves* inputCurves = nullptr;
  CInputSurfaces* inputSurfaces = nullptr;
  CInputCustomProperties* inputCustomProperties = nullptr;
  CConstParams* outputParams = nullptr;
  CConstParams* privateOutputParams = nullptr;
  COutputStrings* outputStrings = nullptr;
  COutputCurves* outputCurves = nullptr;
  COutputSurfaces* outputSurfaces = nullptr;
  COutputCustomProperties* outputCustomProperties = nullptr;
  CAudioPluginModel* pluginModel = nullptr;
  Serialization::ISerializable* presetState = nullptr;
  Serialization::IHistoryManager* history = nullptr;
  Core::IEventProvider* parameterEditedEvent = nullptr;
  Core::IEventProvider* modelRefreshEvent = nullptr;
  IMIDIController* midiController = nullptr;
  const DataModel::IConstObjectInfo* midiControllerInfo = nullptr;
  IAudioPluginDefaultSettings* globalSettings = nullptr;
  Core::TIValue<bool>* useGlobalInputSettings = nullptr;
  Core::TIValue<bool>* useGlobalOutputSettings = nullptr;
  Core::TIValue<int>* programChangeSettings = nullptr;
  Core::TIValue<bool>* presetNavigationSettings = nullptr;
  IPresetsManager* presetsManager = nullptr;
  const IAudioPluginDataPath* dataPath = nullptr;
  Core::TIConstValue<double>* sampleRate = nullptr;
  Core::TIConstValue<double>* maxBlockSize = nullptr;
  // Held by value, unlike the pointers around it, so each record has its own options and later
  // changes to the source's do not show here.
  PluginOptions options;
  Core::ICommand* idleCommand = nullptr;
  Core::ILock* stateLock = nullptr;
  ICustomPropertyFactory* dspStatePropertyFactory = nullptr;
  IAudioEngineControl* engineControl = nullptr;
  ITransportControlSettings* transportControlSettings = nullptr;
  ICpuMeter* cpuMeter = nullptr;
  IConnectNotify* editorOpenCallback = nullptr;
  Core::ICapture* capture = nullptr;

private:
  // Private, unlike the other fields, so that writes go through SetFormatName, which keeps the
  // text within bounds and terminated. The zero fill makes a new record's name empty. Having its
  // own buffer lets the record keep the name after the source's string is gone.
  char m_formatName[kFormatNameSize] = {};
};

} // namespace Korva::Audio::Plugin
