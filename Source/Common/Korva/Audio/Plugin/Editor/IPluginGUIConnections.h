#pragma once

#include "Korva/Audio/Plugin/Factories/CaptureObjectFactories.h"
#include "Korva/Audio/Plugin/Factories/PluginCreationRecord.h"
#include "Korva/Containers/IVector.h"
#include "Korva/DataModel/Capture/TICaptureObject.h"

namespace Korva::Core {
class ICapture;
class ICommand;
class IEventProvider;
class ILock;
template <typename T>
class TIConstValue;
template <typename T>
class TIValue;
} // namespace Korva::Core

namespace Korva::DataModel {
class IConstObjectInfo;
} // namespace Korva::DataModel

namespace Korva::DataModel::Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
} // namespace Korva::DataModel::Objects

namespace Korva::Serialization {
class IHistoryManager;
class ISerializable;
} // namespace Korva::Serialization

namespace Korva::Audio::DSP {
class IConstFilterProductInfo;
class IProcessInfo;
} // namespace Korva::Audio::DSP

namespace Korva::Audio::Plugin {

class CAudioPluginModel;
class IAudioEngineControl;
class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class IConnectNotify;
class ICpuMeter;
class ICustomPropertyFactory;
class IMIDIController;
class IPackageInfo;
class IPresetsManager;
class ITransportControlSettings;

// What a plug-in hands to its editor and to its model: every object of the
// plug-in they may show, edit or follow. Any getter may return null where the
// plug-in has no such object. The objects belong to the plug-in and live
// until it is disconnected; the value getters return thread-safe values whose
// change events may fire on any thread.
class IPluginGUIConnections
{
public:
  using CParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
  using CParams = Containers::IVector<CParam>;
  using CConstParams = Containers::IConstVector<CConstParam>;
  template <class IConstXInfo>
  using TInputs = Containers::IVector<DataModel::TICaptureObjectFactory<IConstXInfo>>;
  template <class IConstXInfo>
  using TOutputs = Containers::IVector<DataModel::TIConstCaptureObjectFactory<IConstXInfo>>;
  using CInputStrings = TInputs<DataModel::Objects::IConstStringInfo>;
  using CInputCurves = TInputs<DataModel::Objects::IConstCurveInfo>;
  using CInputSurfaces = TInputs<DataModel::Objects::IConstSurfaceInfo>;
  using CInputCustomProperties = TInputs<DataModel::Objects::IConstCustomPropertyInfo>;
  using COutputStrings = TOutputs<DataModel::Objects::IConstStringInfo>;
  using COutputCurves = TOutputs<DataModel::Objects::IConstCurveInfo>;
  using COutputSurfaces = TOutputs<DataModel::Objects::IConstSurfaceInfo>;
  using COutputCustomProperties = TOutputs<DataModel::Objects::IConstCustomPropertyInfo>;

  virtual const DSP::IConstFilterProductInfo* GetProductInfo() = 0;
  virtual const IPackageInfo* GetPackageInfo() = 0;
  virtual const DSP::IProcessInfo* GetProcessInfo() = 0;
  // The shell's format name ("App", "VST3", ...), at most 255 characters;
  // null when empty.
  virtual const char* GetFormatName() = 0;
  // -1 chooses automatically; present only when the options let the user
  // choose the I/O configuration.
  virtual Core::TIValue<int>* GetSelectedIOConfiguration() = 0;
  virtual Core::TIConstValue<int>* GetConnectedInputsCount() = 0;
  virtual Core::TIConstValue<int>* GetConnectedOutputsCount() = 0;
  virtual Core::TIConstValue<int>* GetInputBusesCount() = 0;
  virtual Core::TIConstValue<int>* GetOutputBusesCount() = 0;
  virtual Core::TIConstValue<int>* GetLatency() = 0;
  // The host-facing input parameters, "Bypass" first.
  virtual CParams* GetInputParams() = 0;
  virtual CParams* GetPrivateInputParams() = 0;
  virtual CInputStrings* GetInputStrings() = 0;
  virtual CInputCurves* GetInputCurves() = 0;
  virtual CInputSurfaces* GetInputSurfaces() = 0;
  virtual CInputCustomProperties* GetInputCustomProperties() = 0;
  // Outputs that are DataModel::Objects::CPublishedParam over one block of
  // published values cost the audio thread a store each and no event: the
  // skin's timer proxies poll the block.
  virtual CConstParams* GetOutputParams() = 0;
  virtual CConstParams* GetPrivateOutputParams() = 0;
  virtual COutputStrings* GetOutputStrings() = 0;
  virtual COutputCurves* GetOutputCurves() = 0;
  virtual COutputSurfaces* GetOutputSurfaces() = 0;
  virtual COutputCustomProperties* GetOutputCustomProperties() = 0;
  virtual CAudioPluginModel* GetPluginModel() = 0;
  // The plug-in state document, for copying and pasting presets.
  virtual Serialization::ISerializable* GetPresetState() = 0;
  virtual Serialization::IHistoryManager* GetHistory() = 0;
  // Raised on every change worth an undo step (a parameter edited).
  virtual Core::IEventProvider* GetParameterEditedEvent() = 0;
  // Raised after any change of the plug-in state, so views refresh.
  virtual Core::IEventProvider* GetModelRefreshEvent() = 0;
  virtual IMIDIController* GetMIDIController() = 0;
  // Its metadata holds "locked": the MIDI settings a preset may not change.
  virtual const DataModel::IConstObjectInfo* GetMIDIControllerInfo() = 0;
  virtual IAudioPluginDefaultSettings* GetGlobalSettings() = 0;
  // "MIDIInputDefault" and "MIDIOutputDefault": the CC settings follow the
  // global defaults.
  virtual Core::TIValue<bool>* GetUseGlobalInputSettings() = 0;
  virtual Core::TIValue<bool>* GetUseGlobalOutputSettings() = 0;
  // The MIDI program-change channel (-1 off, 0 omni, 1 to 16).
  virtual Core::TIValue<int>* GetProgramChangeSettings() = 0;
  // Whether next and previous preset cycle within the current bank.
  virtual Core::TIValue<bool>* GetPresetNavigationSettings() = 0;
  virtual IPresetsManager* GetPresetsManager() = 0;
  virtual const IAudioPluginDataPath* GetDataPath() = 0;
  virtual Core::TIConstValue<double>* GetSampleRate() = 0;
  virtual Core::TIConstValue<double>* GetMaxBlockSize() = 0;
  // The options of the plug-in's creation record, the callbacks among them.
  virtual PluginOptions GetOptions() = 0;
  // Run by the editor on its thread while it is connected.
  virtual Core::ICommand* GetIdleCommand() = 0;
  virtual Core::ILock* GetStateLock() = 0;
  // Present only when the DSP core keeps a state of its own.
  virtual ICustomPropertyFactory* GetDSPStatePropertyFactory() = 0;
  // The standalone program's audio engine; null in the plug-in formats.
  virtual IAudioEngineControl* GetEngineControl() = 0;
  virtual ITransportControlSettings* GetTransportControlSettings() = 0;
  // Present when the options enable load measurement.
  virtual ICpuMeter* GetCpuMeter() = 0;
  // Told true when the editor's view is created and false when it goes.
  virtual IConnectNotify* GetEditorOpenCallback() = 0;
  // The plug-in-wide gesture: begun by the first capture of any of its
  // objects, ended by the last.
  virtual Core::ICapture* GetCapture() = 0;
  virtual ~IPluginGUIConnections() = default;
};

} // namespace Korva::Audio::Plugin
