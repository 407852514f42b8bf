/*
 * Moves a plug-in's state between its component and controller and a preset file. SaveFile
 * collects the state through Capture and writes it out; LoadFile reads, parses and checks a file,
 * then hands the state over through Apply. Both work on what AttachPlugin last set, and return
 * false without a log entry when there is no component or no path. Later failures go through Fail,
 * which logs the reason.
 */
#include "Korva/Audio/VST3Host/Presets/CVST3PresetFile.h"

#include "Korva/Audio/PluginHost/Loaders/PluginPresetFolder.h"
#include "Korva/Audio/VST3Host/Parameters/CVST3HostParamsAdapter.h"
#include "Korva/Audio/VST3Host/Module/CVST3MemoryStream.h"
#include "Korva/Audio/VST3Host/Module/VST3Strings.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Files/WholeFiles.h"

#include <strings.h>

#include <vector>

namespace Korva::Audio::VST3Host {
CVST3PresetFile::CVST3PresetFile(const Steinberg::FUID& classId, Core::IMessageLog* log)
    : m_classId(classId), m_classIdText(ClassIdToText(classId.toTUID())),
      m_defaultFolder(PluginHost::DefaultPluginPresetFolder()), m_log(log)
{}

CVST3PresetFile::~CVST3PresetFile() = default;

void CVST3PresetFile::AttachPlugin(Steinberg::Vst::IComponent* component, Steinberg::Vst::IEditController* controller,
                                   CVST3HostParamsAdapter* parameters)
{
  m_component = component;
  // A controller is kept only with a component, and parameters only with a controller, so a null
  // component detaches all three.
  m_controller = component != nullptr ? controller : nullptr;
  m_parameters = m_controller != nullptr ? parameters : nullptr;
}

// Returns false in every case, so that a caller can log and give up in one statement.
bool CVST3PresetFile::Fail(const char* path, const char* reason) const
{
  if (m_log != nullptr)
  {
    const std::string text = std::string("VST3 preset \"") + (path != nullptr ? path : "") + "\": " + reason;
    m_log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
  }
  return false;
}

bool CVST3PresetFile::Capture(SVST3Preset& preset) const
{
  if (m_component == nullptr)
    return false;
  // Chunks the caller's preset already held are dropped, so they cannot mix with the new ones.
  preset = SVST3Preset();
  preset.classId = m_classIdText;
  TVST3Ptr<CVST3MemoryStream> component(new CVST3MemoryStream());
  if (m_component->getState(component.Get()) != Steinberg::kResultOk)
    return false;
  preset.chunks.push_back({kVST3ComponentChunk, component->GetData()});
  if (m_controller == nullptr)
    return true;
  TVST3Ptr<CVST3MemoryStream> controller(new CVST3MemoryStream());
  const Steinberg::tresult result = m_controller->getState(controller.Get());
  // On kNotImplemented the preset holds the component chunk alone and still counts as complete;
  // any other failure makes Capture return false.
  if (result == Steinberg::kResultOk)
    preset.chunks.push_back({kVST3ControllerChunk, controller->GetData()});
  // A controller without state of its own still saves the component's.
  return result == Steinberg::kResultOk || result == Steinberg::kNotImplemented;
}

bool CVST3PresetFile::Apply(const SVST3Preset& preset)
{
  const SVST3PresetChunk* component = preset.Find(kVST3ComponentChunk);
  // Letter case is ignored, so an id written in the other case still matches.
  if (m_component == nullptr || component == nullptr || strcasecmp(preset.classId.c_str(), m_classIdText.c_str()) != 0)
    return false;
  // Noted before setState, so the count has moved even when the component then refuses the state.
  if (m_parameters != nullptr)
    m_parameters->NoteStateChange();
  TVST3Ptr<CVST3MemoryStream> state(new CVST3MemoryStream(component->data.data(), component->data.size()));
  if (m_component->setState(state.Get()) != Steinberg::kResultOk)
    return false;
  if (m_controller == nullptr)
    return true;
  // A second stream over the same bytes, because the component has already read from the first and
  // moved its position.
  TVST3Ptr<CVST3MemoryStream> mirrored(new CVST3MemoryStream(component->data.data(), component->data.size()));
  m_controller->setComponentState(mirrored.Get());
  // The controller's own state goes in after the component's, so it has the last word. The results
  // of both controller calls are not looked at: once the component took its state, Apply returns
  // true.
  if (const SVST3PresetChunk* controller = preset.Find(kVST3ControllerChunk); controller != nullptr)
  {
    TVST3Ptr<CVST3MemoryStream> own(new CVST3MemoryStream(controller->data.data(), controller->data.size()));
    m_controller->setState(own.Get());
  }
  // Read here, where the controller was just called: no copy from before
  // the preset outlives the load.
  if (m_parameters != nullptr)
    m_parameters->RefreshValuesAfterLoad();
  return true;
}

bool CVST3PresetFile::LoadFile(const char* path)
{
  if (m_component == nullptr || path == nullptr || path[0] == '\0')
    return false;
  std::vector<unsigned char> bytes;
  if (!System::ReadWholeFile(path, bytes, PluginHost::kMaxPluginPresetFileSize))
    return Fail(path, "the file cannot be read");
  SVST3Preset preset;
  if (const EVST3PresetError error = ReadVST3Preset(bytes.data(), bytes.size(), preset);
      error != EVST3PresetError::kNone)
    return Fail(path, DescribeVST3PresetError(error));
  // Apply makes this check and the next one too; made here first, they give the log its exact
  // reason, and a false from Apply can then only mean that the component refused the state.
  if (strcasecmp(preset.classId.c_str(), m_classIdText.c_str()) != 0)
    return Fail(path, "the preset belongs to another plug-in");
  if (preset.Find(kVST3ComponentChunk) == nullptr)
    return Fail(path, "the preset holds no plug-in state");
  if (!Apply(preset))
    return Fail(path, "the plug-in refused the preset's state");
  return true;
}

bool CVST3PresetFile::SaveFile(const char* path)
{
  if (m_component == nullptr || path == nullptr || path[0] == '\0')
    return false;
  SVST3Preset preset;
  if (!Capture(preset))
    return Fail(path, "the plug-in did not give its state");
  // Reached only after a complete capture, so a plug-in that gives no state leaves an existing
  // file untouched.
  if (!System::WriteFileReplacing(path, WriteVST3Preset(preset)))
    return Fail(path, "the file cannot be written");
  return true;
}
} // namespace Korva::Audio::VST3Host
