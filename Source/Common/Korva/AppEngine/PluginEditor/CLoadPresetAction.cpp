/*
 * Turns a skin action into a preset load in two steps: Execute only posts m_load through the gate,
 * and DoLoad later resolves the path and hands it to the presets object. Connect has to come
 * first, since it supplies the invoker and the optional string object. The path is worked out when
 * the load runs, so it reflects the string's value at that moment and not at the trigger.
 */
#include "Korva/AppEngine/PluginEditor/CLoadPresetAction.h"

#include "Korva/AppEngine/CustomActions/IAppModelConnect.h"
#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/PluginEditor/CEditorPresets.h"
#include "Korva/AppEngine/PluginEditor/SkinPathCodec.h"
#include "Korva/Audio/Plugin/Settings/IAudioPluginDataPath.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/Files/PathUtilities.h"

#include <string>

namespace Korva::Audio::Plugin {
namespace {

Core::CCharString NormalizedAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  Core::CCharString value(attributes.GetValue(name));
  System::NormalizePath(value);
  return value;
}

} // namespace

CLoadPresetAction::CLoadPresetAction(CEditorPresets& presets, const Containers::IConstNamedAttributes& attributes)
    : m_presets(presets),
      m_filePath(NormalizedAttribute(attributes, "file_path")),
      m_loadContext(attributes.GetValue("load_context") != nullptr ? attributes.GetValue("load_context") : "Preset"),
      m_filePathStringId(attributes.GetValue("file_path_string_id"))
{
  const Core::CCharString roots = NormalizedAttribute(attributes, "root_path");
  m_roots.AddPaths(roots.GetString(), ';');
}

CLoadPresetAction::~CLoadPresetAction()
{
  m_gate.Close();
}

bool CLoadPresetAction::Connect(AppEngine::IAppModelConnect& model)
{
  bool ok = true;
  m_string = AppEngine::GUIActions::LookUpIfNamed<DataModel::IConstCaptureString>(
      model, m_filePathStringId, GetMessageLog(), AppEngine::ObjectKinds::kString, ok);
  // The invoker is taken even when the string lookup has left ok false.
  m_invoker = model.GetThreadInvoker();
  return ok;
}

void CLoadPresetAction::Disconnect()
{
  m_string = nullptr;
  m_invoker = nullptr;
}

void CLoadPresetAction::Execute()
{
  // Without an invoker, before Connect or after Disconnect, the trigger is dropped.
  if (m_invoker != nullptr)
    m_gate.Post(*m_invoker, m_load);
}

bool CLoadPresetAction::ResolvePath(Core::CCharString& path) const
{
  path = m_filePath;
  // A connected string replaces "file_path" altogether; its value arrives raw, which is why the
  // path is normalised here once more.
  if (m_string != nullptr)
    path.SetString(m_string->GetValue());
  System::NormalizePath(path);
  if (!m_roots.IsEmpty())
    m_roots.FindFile(path, true, -1);
  // The folder test comes last so that it judges the file found through the roots and not the name
  // that was given. Without data paths there is nothing to compare with, so the load is refused.
  const IAudioPluginDataPath* paths = m_presets.GetObjects().paths;
  if (paths == nullptr)
    return false;
  return IsInsideFolder(path, paths->GetFactoryPresetsFolder()) ||
         IsInsideFolder(path, paths->GetUserPresetsFolder());
}

void CLoadPresetAction::DoLoad()
{
  Core::CCharString path;
  if (ResolvePath(path))
  {
    m_presets.LoadPresetFile(path.GetString(), m_loadContext.GetString());
    return;
  }
  // After a refusal path still holds the resolved file, so the message can name it.
  if (GetMessageLog() != nullptr)
  {
    const std::string message = std::string("Preset file not loaded (outside the preset folders): ") + path.GetString();
    GetMessageLog()->AddMessage(Core::IMessageLog::kError, message.c_str(), 0);
  }
}

AppEngine::ICustomAction* CLoadPresetActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  return new CLoadPresetAction(m_presets, attributes);
}

} // namespace Korva::Audio::Plugin
