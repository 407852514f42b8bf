/*
 * Runs the file open and save dialogs and carries values between them and the model. Connect binds
 * up to four model objects, and the code tests each for null before use, since the skin may name
 * only some of them. RunDialog then does the common work: it derives a starting file or folder
 * from the model, shows the dialog and writes the choice back. The open and save variants differ
 * in the dialog they create and in whether a name for a file not yet there is proposed.
 */
#include "Korva/AppEngine/GUIActions/CLaunchFileDialogAction.h"

#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/GUI/Dialogs/CFileDialog.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <memory>
#include <string>

namespace Korva::AppEngine::GUIActions {
CLaunchFileDialogAction::CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes)
    : m_filePathStringId(filePathStringId), m_fileTypes(fileTypes), m_dialogs(&GetToolkitDialogs())
{
  // No types given means every file is offered.
  if (m_fileTypes.IsEmpty())
    m_fileTypes.SetString("*");
}

void CLaunchFileDialogAction::SetDefaultPath(const char* path)
{
  m_defaultPath = NormalizedPath(path);
}

bool CLaunchFileDialogAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  Core::IMessageLog* log = GetMessageLog();
  m_filePathString = LookUpIfNamed<DataModel::ICaptureString>(model, m_filePathStringId, log,
                                                              ObjectKinds::kWritableString, ok);
  m_fileNameString = LookUpIfNamed<DataModel::ICaptureString>(model, m_fileNameStringId, log,
                                                              ObjectKinds::kWritableString, ok);
  m_resultParam = LookUpIfNamed<DataModel::ICaptureParam>(model, m_resultParamId, log,
                                                          ObjectKinds::kWritableParameter, ok);
  m_rootIndexParam = LookUpIfNamed<DataModel::ICaptureParam>(model, m_rootIndexParamId, log,
                                                             ObjectKinds::kWritableParameter, ok);
  return ok;
}

void CLaunchFileDialogAction::Disconnect()
{
  m_filePathString = nullptr;
  m_fileNameString = nullptr;
  m_resultParam = nullptr;
  m_rootIndexParam = nullptr;
}

Core::CCharString CLaunchFileDialogAction::FindProposedPath(int rootIndex) const
{
  const Core::CCharString path = NormalizedPath(m_filePathString->GetValue());
  if (path.IsEmpty())
    return {};
  // An absolute path is taken or dropped as it is; the roots are not tried for it.
  if (System::IsAbsolutePath(path))
    return FolderPartExists(path) ? path : Core::CCharString();
  // The hinted root first, then every root in order (the hinted one again).
  auto joined = [&](int index) {
    // Works on a copy, since MakeAbsolutePath changes its argument and the relative path is needed
    // again for the next root.
    Core::CCharString candidate(path);
    System::MakeAbsolutePath(candidate, m_rootPaths.GetPath(index));
    return candidate;
  };
  // A negative index means no hint. RunDialog has already turned an index past the last root into
  // -1.
  if (rootIndex >= 0)
    if (Core::CCharString candidate = joined(rootIndex); FolderPartExists(candidate))
      return candidate;
  for (int index = 0; index < m_rootPaths.GetCount(); ++index)
    if (Core::CCharString candidate = joined(index); FolderPartExists(candidate))
      return candidate;
  return {};
}

Core::CCharString CLaunchFileDialogAction::ChooseStartFolder(int rootIndex) const
{
  // The default path wins over the roots. Without either, the result is empty and the dialog keeps
  // the system's folder.
  if (!m_defaultPath.IsEmpty() || m_rootPaths.IsEmpty())
    return m_defaultPath;
  return Core::CCharString(m_rootPaths.GetPath(rootIndex));
}

void CLaunchFileDialogAction::RunDialog(GUI::Dialogs::CFileDialog& dialog)
{
  // 1-3. Packages, the root hint and the proposed name.
  dialog.SetTreatPackagesAsDirectories(m_openBundles);
  int rootIndex = -1;
  if (m_rootIndexParam != nullptr)
  {
    // The parameter may hold an index from a longer list of roots: with two roots, 2 or more
    // counts as no hint.
    rootIndex = ValueToIndex(m_rootIndexParam->GetValue());
    if (rootIndex >= m_rootPaths.GetCount())
      rootIndex = -1;
  }
  const Core::CCharString fileName(m_fileNameString != nullptr ? m_fileNameString->GetValue() : "");
  // 4-7. Only a bound path string moves the dialog from where the system
  // opens it.
  if (m_filePathString != nullptr)
  {
    const Core::CCharString modelPath = NormalizedPath(m_filePathString->GetValue());
    const Core::CCharString proposed = FindProposedPath(rootIndex);
    // The start folder is needed only when the model's path could not be proposed; otherwise that
    // path already says where to open.
    const bool needsDefault = proposed.IsEmpty();
    if (!needsDefault)
      dialog.SetInitialFileName(proposed.GetString());
    Core::CCharString startFolder;
    if (needsDefault)
      startFolder = ChooseStartFolder(rootIndex);
    if (!startFolder.IsEmpty())
    {
      if (!System::FileExists(startFolder.GetString()))
        System::CreateFolderRecursive(startFolder.GetString());
      dialog.SetInitialDirectory(startFolder.GetString());
    }
    // A save dialog still offers a name when the model's folder is gone: "old/kick.wav" with the
    // start folder "/samples" proposes "/samples/kick.wav". An open dialog does not, as it sets
    // the open flag before it gets here.
    if (!m_openDialog && needsDefault && (!modelPath.IsEmpty() || !fileName.IsEmpty()))
    {
      // The returned text is an array owned here. When the model's path has no last element, the
      // name string supplies the file name instead.
      std::unique_ptr<char[]> lastElement(System::GetFileName(modelPath));
      Core::CCharString file(startFolder);
      System::AppendPathElement(file, lastElement[0] != '\0' ? lastElement.get() : fileName.GetString());
      System::NormalizePath(file);
      dialog.SetInitialFileName(file.GetString());
    }
  }
  // 8-9. Filter, title, and the user's turn.
  dialog.SetFileTypes(m_fileTypes.GetString(), m_fileTypes.GetString());
  dialog.SetTitle(m_title.GetString());
  char* chosenText = nullptr;
  const bool chosen = dialog.Run(chosenText) && chosenText != nullptr;
  // Takes over the dialog's text whether or not a file was chosen, so it is released on each way
  // out.
  std::unique_ptr<char[]> chosenPath(chosenText);
  // 10-11. The choice, then the result (on cancel too).
  if (chosen)
    WriteChoice(chosenPath.get());
  if (m_resultParam != nullptr)
    SetCaptured(*m_resultParam, chosen ? 1.0 : 0.0);
}

void CLaunchFileDialogAction::WriteChoice(const char* chosen)
{
  if (m_filePathString != nullptr || m_rootIndexParam != nullptr)
  {
    Core::CCharString path(chosen);
    // Shortens path in place and answers the root it was shortened against, so it must run before
    // both writes. The index goes into the model ahead of the path that depends on it.
    const int index = m_rootPaths.MakeRelative(path);
    if (m_rootIndexParam != nullptr)
      SetCaptured(*m_rootIndexParam, static_cast<double>(index));
    if (m_filePathString != nullptr)
      SetCaptured(*m_filePathString, path.GetString());
  }
  if (m_fileNameString != nullptr)
  {
    // Taken from the full choice, not the shortened path, and without the extension: "kick.wav"
    // gives "kick".
    std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(Core::CCharString(chosen)));
    SetCaptured(*m_fileNameString, static_cast<const char*>(name.get()));
  }
}

void CLaunchFileOpenDialogAction::Execute()
{
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = GetDialogs().CreateFileDialog(false);
  // Must precede RunDialog, which reads the flag when it decides on a proposed name.
  SetOpenDialog();
  RunDialog(*dialog);
}

Core::CCharString CLaunchFileSaveDialogAction::DefaultExtensionOf(const char* fileTypes)
{
  std::string first(fileTypes != nullptr ? fileTypes : "");
  // Without a ';' the find gives npos, and substr keeps the whole text.
  first = first.substr(0, first.find(';'));
  // Strips each "*.", so "*.tar.gz" gives "tar.gz", while "*.*" leaves "*" and is refused below.
  for (size_t at = first.find("*."); at != std::string::npos; at = first.find("*."))
    first.erase(at, 2);
  if (first.find('*') != std::string::npos)
    return {};
  return Core::CCharString(first.c_str());
}

bool CLaunchFileSaveDialogAction::Connect(IAppModelConnect& model)
{
  // Set before the lookups, so Execute has the extension even when one of them fails.
  m_defaultExtension = DefaultExtensionOf(GetFileTypes().GetString());
  return CLaunchFileDialogAction::Connect(model);
}

void CLaunchFileSaveDialogAction::Execute()
{
  std::unique_ptr<GUI::Dialogs::CFileDialog> dialog = GetDialogs().CreateFileDialog(true);
  if (!m_defaultExtension.IsEmpty())
    dialog->SetDefaultExtension(m_defaultExtension.GetString());
  RunDialog(*dialog);
}

ICustomAction* CLaunchFileDialogActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  CLaunchFileDialogAction* action = CreateTypedAction(attributes, attributes.GetValue("file_path_string_id"),
                                                      attributes.GetValue("file_types"));
  // Packages open as folders unless the attribute says false; leaving it out keeps them open.
  action->SetOpenBundles(!Containers::IsAttributeFalse(attributes, "open_bundles"));
  action->SetFileNameStringId(attributes.GetValue("file_name_string_id"));
  action->SetTitle(attributes.GetValue("title"));
  action->SetResultParamId(attributes.GetValue("result_param_id"));
  action->SetRootPathIndexParamId(attributes.GetValue("root_path_index_param_id"));
  action->SetDefaultPath(attributes.GetValue("default_path"));
  // A list of roots separated by ';', whose order decides the index written to the model.
  action->SetRootPaths(attributes.GetValue("root_path"));
  return action;
}
} // namespace Korva::AppEngine::GUIActions
