#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/GUIActions/CObjectFileLoader.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

namespace Korva::Runtime {
class IDynamicObject;
}

namespace Korva::AppEngine::GUIActions {
class IDialogFactory;

// What the load and save actions share: the object, the path (an attribute,
// or a bound string that replaces it), the root folders a relative path is
// resolved against with the hint of a root index parameter. Model thread.
class CObjectFileAction : public CBaseCustomAction
{
public:
  CObjectFileAction(const char* objectId, const char* filePathStringId);

  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;

  void SetFilePath(const char* path);
  void SetRootPaths(const char* roots) { m_rootPaths.AddPaths(roots, ';'); }
  void SetRootPathIndexParamId(const char* id) { m_rootIndexParamId.SetString(id); }

protected:
  // The path to work on, resolved against the roots (mustExist for loads).
  Core::CCharString ResolvePath(bool mustExist) const;
  Runtime::IDynamicObject* GetObject() const { return m_object; }

private:
  Core::CCharString m_filePath;
  Core::CCharString m_rootIndexParamId;
  System::CPathList m_rootPaths;
  Runtime::IDynamicObject* m_object = nullptr;                  // not owned
  DataModel::IConstCaptureString* m_filePathString = nullptr;   // not owned
  DataModel::IConstCaptureParam* m_rootIndexParam = nullptr;    // not owned
  Core::CCharString m_objectId;
  Core::CCharString m_filePathStringId;
};

// "LoadObject": loads the object from its file; a failure shows the alert
// "Could not load data from file.".
class CLoadObjectAction : public CObjectFileAction
{
public:
  using CObjectFileAction::CObjectFileAction;
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  CObjectFileLoader& GetLoader() { return m_loader; }

private:
  CObjectFileLoader m_loader;
};

// "SaveObject": saves the object to its file; a failure shows the alert
// "Could not save data to file.".
class CSaveObjectAction : public CObjectFileAction
{
public:
  using CObjectFileAction::CObjectFileAction;
  void Execute() override;

  Core::CCharString applicativeType;
  Core::CCharString saveContext;
};

class CLoadObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLoadObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return CreateTypedAction(attributes);
  }
  CLoadObjectAction* CreateTypedAction(const Containers::IConstNamedAttributes& attributes);
};

class CSaveObjectActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CSaveObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// "DisplayObjectLoadDialog" and "DisplayObjectSaveDialog": ask for the file,
// then run the inner load or save action on it; the result parameter tells
// whether a file was chosen.
class CLaunchObjectDialogAction : public CBaseCustomAction
{
public:
  CLaunchObjectDialogAction(bool save, const Containers::IConstNamedAttributes& attributes);

  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void SetDialogs(IDialogFactory& dialogs) { m_dialogs = &dialogs; }

private:
  bool m_save;
  bool m_openBundles;
  Core::CCharString m_title;
  Core::CCharString m_defaultPath;
  Core::CCharString m_resultParamId;
  Core::CCharString m_fileTypes;
  Core::CCharString m_defaultExtension;
  CLoadObjectAction m_load;
  CSaveObjectAction m_saveAction;
  DataModel::ICaptureParam* m_resultParam = nullptr; // not owned
  IDialogFactory* m_dialogs;                         // not owned
};

class CLaunchObjectLoadDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchObjectLoadDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CLaunchObjectDialogAction(false, attributes);
  }
};

class CLaunchObjectSaveDialogActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CLaunchObjectSaveDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return CreateTypedAction(attributes);
  }
  CLaunchObjectDialogAction* CreateTypedAction(const Containers::IConstNamedAttributes& attributes)
  {
    return new CLaunchObjectDialogAction(true, attributes);
  }
};
} // namespace Korva::AppEngine::GUIActions
