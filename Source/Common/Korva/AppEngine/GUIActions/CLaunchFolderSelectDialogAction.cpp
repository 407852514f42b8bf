/*
 * Lets the user choose a folder and stores it in a model string, relative to a root where one
 * contains it. Connect binds the string, and Execute uses it both for the folder the dialog starts
 * in and as the target of the choice.
 */
#include "Korva/AppEngine/GUIActions/CLaunchFolderSelectDialogAction.h"

#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/GUIActions/IDialogFactory.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/GUI/Dialogs/CFolderSelectDialog.h"

#include <memory>

namespace Korva::AppEngine::GUIActions {
CLaunchFolderSelectDialogAction::CLaunchFolderSelectDialogAction(const char* filePathStringId, const char* rootPaths)
    : m_filePathStringId(filePathStringId), m_dialogs(&GetToolkitDialogs())
{
  m_rootPaths.AddPaths(rootPaths, ';');
}

bool CLaunchFolderSelectDialogAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  m_filePathString = LookUpIfNamed<DataModel::ICaptureString>(model, m_filePathStringId, GetMessageLog(),
                                                              ObjectKinds::kWritableString, ok);
  return ok;
}

void CLaunchFolderSelectDialogAction::Execute()
{
  std::unique_ptr<GUI::Dialogs::CFolderSelectDialog> dialog = m_dialogs->CreateFolderDialog();
  if (m_filePathString != nullptr)
  {
    Core::CCharString path = NormalizedPath(m_filePathString->GetValue());
    // Only the local copy is resolved against the roots, so the model's string is untouched if the
    // user cancels.
    m_rootPaths.FindFile(path, true, -1);
    dialog->SetInitialFolder(path.GetString());
  }
  char* chosenText = nullptr;
  const bool chosen = dialog->Run(nullptr, chosenText) && chosenText != nullptr;
  // Owns the dialog's text from here on, which covers the early return below.
  std::unique_ptr<char[]> chosenPath(chosenText);
  if (!chosen || m_filePathString == nullptr)
    return;
  Core::CCharString path(chosenPath.get());
  // The root's index is not kept; only the shortened path goes to the model.
  m_rootPaths.MakeRelative(path);
  SetCaptured(*m_filePathString, path.GetString());
}

ICustomAction* CLaunchFolderSelectDialogActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes)
{
  return new CLaunchFolderSelectDialogAction(attributes.GetValue("file_path_string_id"),
                                             attributes.GetValue("root_path"));
}
} // namespace Korva::AppEngine::GUIActions
