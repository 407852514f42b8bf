/*
 * Runs the actions that load a model object from a file or save it to one, either on a configured
 * path or on one picked in a dialog. The factories fill an action from attributes, Connect turns
 * its ids into model pointers, Execute uses them, and Disconnect drops them again. Loading and
 * saving share the path resolution of the base class; loading goes on through a file loader,
 * saving straight to the object file functions. The dialog action holds one load and one save
 * action, connects the one its mode selects, and hands it the chosen path before executing it.
 */
#include "Korva/AppEngine/GUIActions/CObjectFileActions.h"

#include "Korva/AppEngine/GUIActions/CLaunchFileDialogAction.h"
#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/AppEngine/ObjectFiles/ObjectFiles.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/System/Files/FileSystem.h"

#include <memory>

namespace Korva::AppEngine::GUIActions {
namespace {
constexpr const char kAliveId[] = "alive";
} // namespace

CObjectFileAction::CObjectFileAction(const char* objectId, const char* filePathStringId)
    : m_objectId(objectId), m_filePathStringId(filePathStringId)
{}

void CObjectFileAction::SetFilePath(const char* path)
{
  m_filePath = NormalizedPath(path);
}

// The lookups go on after a failed one, so a single call can report several wrong ids. An empty
// object id is not reported, yet the result is still false because no object is set.
bool CObjectFileAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  if (!m_objectId.IsEmpty())
  {
    m_object = model.GetObject(m_objectId.GetString());
    if (m_object == nullptr)
    {
      ReportUnknownObject(GetMessageLog(), m_objectId.GetString());
      ok = false;
    }
  }
  m_filePathString = LookUpIfNamed<DataModel::IConstCaptureString>(model, m_filePathStringId, GetMessageLog(),
                                                                   ObjectKinds::kObject, ok);
  m_rootIndexParam = LookUpIfNamed<DataModel::IConstCaptureParam>(model, m_rootIndexParamId, GetMessageLog(),
                                                                  ObjectKinds::kParameter, ok);
  return ok && m_object != nullptr;
}

void CObjectFileAction::Disconnect()
{
  m_object = nullptr;
  m_filePathString = nullptr;
  m_rootIndexParam = nullptr;
}

Core::CCharString CObjectFileAction::ResolvePath(bool mustExist) const
{
  // The bound string takes precedence over the path attribute, and its value is read on each call,
  // so a change takes effect without reconnecting.
  Core::CCharString path = NormalizedPath(m_filePathString != nullptr ? m_filePathString->GetValue()
                                                                      : m_filePath.GetString());
  // Without an index parameter the hint is -1, which is no position in the list.
  const int rootIndex = m_rootIndexParam != nullptr ? ValueToIndex(m_rootIndexParam->GetValue()) : -1;
  // The result comes back through path itself. With no roots the normalized path is used as it is.
  if (!m_rootPaths.IsEmpty())
    m_rootPaths.FindFile(path, mustExist, rootIndex);
  return path;
}

bool CLoadObjectAction::Connect(IAppModelConnect& model)
{
  // The base has to connect first, because GetObject returns what it looked up. The loader gets
  // that pointer even after a failure; when it is null, LoadFromFile refuses.
  const bool connected = CObjectFileAction::Connect(model);
  m_loader.SetObject(GetObject());
  // Needed to put the model to sleep, but not part of the result.
  m_loader.SetAliveParam(GetTypedObject<DataModel::ICaptureParam>(model, kAliveId, GetMessageLog(),
                                                                  ObjectKinds::kObject));
  return connected;
}

void CLoadObjectAction::Disconnect()
{
  m_loader.Disconnect();
  CObjectFileAction::Disconnect();
}

void CLoadObjectAction::Execute()
{
  // The loader also returns false when no object is connected, so the alert appears in that case
  // too.
  if (!m_loader.LoadFromFile(ResolvePath(true).GetString()))
    GUI::ShowErrorMessage(nullptr, "Could not load data from file.", "Load File Error");
}

void CSaveObjectAction::Execute()
{
  Runtime::IDynamicObject* object = GetObject();
  if (object == nullptr)
    return;
  // The target of a save may not exist yet, so resolving must not insist on it.
  const Core::CCharString path = ResolvePath(false);
  if (!SaveObjectToFile(*object, path.GetString(), applicativeType.GetString(), saveContext.GetString()))
    GUI::ShowErrorMessage(nullptr, "Could not save data to file.", "Save File Error");
}

CLoadObjectAction* CLoadObjectActionFactory::CreateTypedAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new CLoadObjectAction(attributes.GetValue("object_id"), attributes.GetValue("file_path_string_id"));
  action->GetLoader().applicativeType.SetString(attributes.GetValue("applicative_type"));
  action->GetLoader().loadContext.SetString(attributes.GetValue("load_context"));
  action->SetRootPathIndexParamId(attributes.GetValue("root_path_index_param_id"));
  // Several roots can be given, separated by semicolons: "a;b" adds a and b.
  action->SetRootPaths(attributes.GetValue("root_path"));
  action->SetFilePath(attributes.GetValue("file_path"));
  return action;
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new CSaveObjectAction(attributes.GetValue("object_id"), attributes.GetValue("file_path_string_id"));
  action->applicativeType.SetString(attributes.GetValue("applicative_type"));
  action->saveContext.SetString(attributes.GetValue("save_context"));
  action->SetRootPathIndexParamId(attributes.GetValue("root_path_index_param_id"));
  action->SetRootPaths(attributes.GetValue("root_path"));
  action->SetFilePath(attributes.GetValue("file_path"));
  return action;
}

// Both inner actions are built whatever the mode. They get no path string id, so their path comes
// only from the SetFilePath call in Execute, and they have no roots, so that path is merely
// normalized.
CLaunchObjectDialogAction::CLaunchObjectDialogAction(bool save, const Containers::IConstNamedAttributes& attributes)
    : m_save(save), m_openBundles(!Containers::IsAttributeFalse(attributes, "open_bundles")),
      m_title(attributes.GetValue("title")), m_defaultPath(NormalizedPath(attributes.GetValue("default_path"))),
      m_resultParamId(attributes.GetValue("result_param_id")), m_fileTypes(attributes.GetValue("file_types")),
      m_load(attributes.GetValue("object_id"), nullptr), m_saveAction(attributes.GetValue("object_id"), nullptr),
      m_dialogs(&GetToolkitDialogs())
{
  if (m_fileTypes.IsEmpty())
    m_fileTypes.SetString("*");
  m_load.GetLoader().applicativeType.SetString(attributes.GetValue("applicative_type"));
  m_load.GetLoader().loadContext.SetString(attributes.GetValue("load_context"));
  m_saveAction.applicativeType.SetString(attributes.GetValue("applicative_type"));
  m_saveAction.saveContext.SetString(attributes.GetValue("save_context"));
}

bool CLaunchObjectDialogAction::Connect(IAppModelConnect& model)
{
  if (m_save)
    m_defaultExtension = CLaunchFileSaveDialogAction::DefaultExtensionOf(m_fileTypes.GetString());
  ICustomAction& inner = m_save ? static_cast<ICustomAction&>(m_saveAction) : m_load;
  // The inner action borrows this action's log for the length of its Connect and is set back to
  // null afterwards, so it keeps no pointer to it.
  inner.SetMessageLog(GetMessageLog());
  bool ok = inner.Connect(model);
  inner.SetMessageLog(nullptr);
  m_resultParam = LookUpIfNamed<DataModel::ICaptureParam>(model, m_resultParamId, GetMessageLog(),
                                                          ObjectKinds::kWritableParameter, ok);
  return ok;
}

void CLaunchObjectDialogAction::Disconnect()
{
  // Only one of the two was connected, but disconnecting merely clears pointers, so the mode need
  // not be checked.
  m_load.Disconnect();
  m_saveAction.Disconnect();
  m_resultParam = nullptr;
}

void CLaunchObjectDialogAction::Execute()
{
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = m_dialogs->CreateFileDialog(m_save);
  dialog->SetTreatPackagesAsDirectories(m_openBundles);
  if (!m_defaultPath.IsEmpty())
  {
    // A missing default folder is created before the dialog is pointed at it.
    if (!System::FileExists(m_defaultPath.GetString()))
      System::CreateFolderRecursive(m_defaultPath.GetString());
    dialog->SetInitialDirectory(m_defaultPath.GetString());
  }
  dialog->SetTitle(m_title.GetString());
  dialog->SetFileTypes(m_fileTypes.GetString(), m_fileTypes.GetString());
  if (m_save && !m_defaultExtension.IsEmpty())
    dialog->SetDefaultExtension(m_defaultExtension.GetString());
  char* chosenText = nullptr;
  const bool chosen = dialog->Run(chosenText) && chosenText != nullptr;
  // Takes the buffer over after Run has filled it, so it is freed even when the dialog reports no
  // choice.
  std::unique_ptr<char[]> chosenPath(chosenText);
  if (chosen)
  {
    CObjectFileAction& inner = m_save ? static_cast<CObjectFileAction&>(m_saveAction) : m_load;
    // The path has to be set before Execute, which reads it through ResolvePath.
    inner.SetFilePath(chosenPath.get());
    inner.Execute();
  }
  if (m_resultParam != nullptr)
    m_resultParam->SetValue(chosen ? 1.0 : 0.0);
}
} // namespace Korva::AppEngine::GUIActions
