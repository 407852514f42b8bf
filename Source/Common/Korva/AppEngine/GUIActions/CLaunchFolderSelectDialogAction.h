#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

namespace Korva::AppEngine::GUIActions {
class IDialogFactory;

// Asks the user for a folder ("DisplayFolderSelectDialog"): starts in the
// folder the bound string names (resolved against the roots where it
// exists) and writes the choice back relative to the first root it lies
// under. Model thread; the dialog is modal.
class CLaunchFolderSelectDialogAction : public CBaseCustomAction
{
public:
  CLaunchFolderSelectDialogAction(const char* filePathStringId, const char* rootPaths);

  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_filePathString = nullptr; }
  void SetDialogs(IDialogFactory& dialogs) { m_dialogs = &dialogs; }

private:
  System::CPathList m_rootPaths;
  Core::CCharString m_filePathStringId;
  DataModel::ICaptureString* m_filePathString = nullptr; // not owned
  IDialogFactory* m_dialogs;                             // not owned
};

class CLaunchFolderSelectDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchFolderSelectDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::GUIActions
