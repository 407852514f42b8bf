#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

namespace Korva::GUI::Dialogs {
class CFileDialog;
}

namespace Korva::AppEngine::GUIActions {
class IDialogFactory;

// Asks the user for a file ("DisplayFileOpenDialog", "DisplayFileSaveDialog")
// and writes the choice back into the model: the path (relative to the first
// root folder it lies under), the file's name, the root's index and whether
// anything was chosen. The dialog proposes the model's path when its folder
// exists (a relative one resolved against the roots), else opens in the
// default folder or a root, created when missing. Model thread (the GUI
// thread of a skin); the dialog is modal.
class CLaunchFileDialogAction : public CBaseCustomAction
{
public:
  CLaunchFileDialogAction(const char* filePathStringId, const char* fileTypes);

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;

  void SetOpenBundles(bool open) { m_openBundles = open; }
  void SetTitle(const char* title) { m_title.SetString(title); }
  void SetRootPaths(const char* roots) { m_rootPaths.AddPaths(roots, ';'); }
  void SetDefaultPath(const char* path);
  void SetFileNameStringId(const char* id) { m_fileNameStringId.SetString(id); }
  void SetResultParamId(const char* id) { m_resultParamId.SetString(id); }
  void SetRootPathIndexParamId(const char* id) { m_rootIndexParamId.SetString(id); }
  // Tests script the dialogs; the toolkit's otherwise.
  void SetDialogs(IDialogFactory& dialogs) { m_dialogs = &dialogs; }

protected:
  void RunDialog(GUI::Dialogs::CFileDialog& dialog);
  IDialogFactory& GetDialogs() const { return *m_dialogs; }
  const Core::CCharString& GetFileTypes() const { return m_fileTypes; }
  void SetOpenDialog() { m_openDialog = true; }

private:
  // The path the dialog proposes, or empty (steps 4a-c).
  Core::CCharString FindProposedPath(int rootIndex) const;
  Core::CCharString ChooseStartFolder(int rootIndex) const;
  void WriteChoice(const char* chosen);

  bool m_openBundles = true;
  Core::CCharString m_title;
  System::CPathList m_rootPaths;
  Core::CCharString m_defaultPath;
  Core::CCharString m_fileNameStringId;
  Core::CCharString m_resultParamId;
  Core::CCharString m_rootIndexParamId;
  DataModel::ICaptureString* m_filePathString = nullptr; // not owned
  DataModel::ICaptureString* m_fileNameString = nullptr; // not owned
  DataModel::ICaptureParam* m_resultParam = nullptr;     // not owned
  DataModel::ICaptureParam* m_rootIndexParam = nullptr;  // not owned
  Core::CCharString m_filePathStringId;
  Core::CCharString m_fileTypes;
  bool m_openDialog = false;
  IDialogFactory* m_dialogs; // not owned
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction
{
public:
  using CLaunchFileDialogAction::CLaunchFileDialogAction;
  void Execute() override;
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction
{
public:
  using CLaunchFileDialogAction::CLaunchFileDialogAction;
  // Recomputes the default extension from the first file type.
  bool Connect(IAppModelConnect& model) override;
  void Execute() override;
  const Core::CCharString& GetDefaultExtension() const { return m_defaultExtension; }

  // "*.wav;*.aif" gives "wav"; a first pattern that keeps a '*' ("*", "*.*")
  // gives none, so that a name typed without '.' stays as typed.
  static Core::CCharString DefaultExtensionOf(const char* fileTypes);

private:
  Core::CCharString m_defaultExtension;
};

// Reads the attributes shared by both file dialogs; each variant builds its
// own action class.
class CLaunchFileDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

protected:
  virtual CLaunchFileDialogAction* CreateTypedAction(const Containers::IConstNamedAttributes& attributes,
                                                     const char* filePathStringId, const char* fileTypes) = 0;
};

class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchFileOpenDialogActionFactory(); }

protected:
  CLaunchFileDialogAction* CreateTypedAction(const Containers::IConstNamedAttributes&, const char* filePathStringId,
                                             const char* fileTypes) override
  {
    return new CLaunchFileOpenDialogAction(filePathStringId, fileTypes);
  }
};

class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchFileSaveDialogActionFactory(); }

protected:
  CLaunchFileDialogAction* CreateTypedAction(const Containers::IConstNamedAttributes&, const char* filePathStringId,
                                             const char* fileTypes) override
  {
    return new CLaunchFileSaveDialogAction(filePathStringId, fileTypes);
  }
};
} // namespace Korva::AppEngine::GUIActions
