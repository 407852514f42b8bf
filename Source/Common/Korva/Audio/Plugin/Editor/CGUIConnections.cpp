/*
 * Fills a connections record from another provider. Assignment goes through CopyFrom, which reads
 * the source getter by getter, so the source may be any implementation of the interface. Object
 * pointers are taken as addresses: both sides then refer to the same objects, and replacing a
 * pointer deletes nothing. The format name is copied as text through SetFormatName.
 */
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"

#include <cstring>

namespace Korva::Audio::Plugin {

CGUIConnections& CGUIConnections::operator=(const CGUIConnections& other)
{
  // Self-assignment would hand SetFormatName its own buffer, and memcpy must not be given
  // overlapping ranges.
  if (this != &other)
    CopyFrom(const_cast<CGUIConnections*>(&other));
  return *this;
}

void CGUIConnections::SetFormatName(const char* name)
{
  // Stops at 255 even when no terminator was found: a name of 300 characters gives length 255,
  // fills bytes 0 to 254 and puts the terminator in byte 255.
  const size_t length = name != nullptr ? strnlen(name, kFormatNameSize - 1) : 0;
  std::memcpy(m_formatName, name != nullptr ? name : "", length);
  m_formatName[length] = '\0';
}

void CGUIConnections::CopyFrom(IPluginGUIConnections* source)
{
  if (source == nullptr)
  {
    // A fresh record serves as the source, so the nested call is not null and the recursion ends
    // after one level. Its null format name empties the buffer.
    CGUIConnections empty;
    CopyFrom(&empty);
    return;
  }
  // A field added to the record needs a line here too, or assignment leaves its old value in
  // place.
  productInfo = source->GetProductInfo();
  packageInfo = source->GetPackageInfo();
  processInfo = source->GetProcessInfo();
  SetFormatName(source->GetFormatName());
  selectedIOConfiguration = source->GetSelectedIOConfiguration();
  connectedInputsCount = source->GetConnectedInputsCount();
  connectedOutputsCount = source->GetConnectedOutputsCount();
  inputBusesCount = source->GetInputBusesCount();
  outputBusesCount = source->GetOutputBusesCount();
  latency = source->GetLatency();
  inputParams = source->GetInputParams();
  privateInputParams = source->GetPrivateInputParams();
  inputStrings = source->GetInputStrings();
  inputCurves = source->GetInputCurves();
  inputSurfaces = source->GetInputSurfaces();
  inputCustomProperties = source->GetInputCustomProperties();
  outputParams = source->GetOutputParams();
  privateOutputParams = source->GetPrivateOutputParams();
  outputStrings = source->GetOutputStrings();
  outputCurves = source->GetOutputCurves();
  outputSurfaces = source->GetOutputSurfaces();
  outputCustomProperties = source->GetOutputCustomProperties();
  pluginModel = source->GetPluginModel();
  presetState = source->GetPresetState();
  history = source->GetHistory();
  parameterEditedEvent = source->GetParameterEditedEvent();
  modelRefreshEvent = source->GetModelRefreshEvent();
  midiController = source->GetMIDIController();
  midiControllerInfo = source->GetMIDIControllerInfo();
  globalSettings = source->GetGlobalSettings();
  useGlobalInputSettings = source->GetUseGlobalInputSettings();
  useGlobalOutputSettings = source->GetUseGlobalOutputSettings();
  programChangeSettings = source->GetProgramChangeSettings();
  presetNavigationSettings = source->GetPresetNavigationSettings();
  presetsManager = source->GetPresetsManager();
  dataPath = source->GetDataPath();
  sampleRate = source->GetSampleRate();
  maxBlockSize = source->GetMaxBlockSize();
  options = source->GetOptions();
  idleCommand = source->GetIdleCommand();
  stateLock = source->GetStateLock();
  dspStatePropertyFactory = source->GetDSPStatePropertyFactory();
  engineControl = source->GetEngineControl();
  transportControlSettings = source->GetTransportControlSettings();
  cpuMeter = source->GetCpuMeter();
  editorOpenCallback = source->GetEditorOpenCallback();
  capture = source->GetCapture();
}

} // namespace Korva::Audio::Plugin
