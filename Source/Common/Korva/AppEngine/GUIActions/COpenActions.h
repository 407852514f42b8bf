#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

namespace Korva::AppEngine::GUIActions {
class IDesktop;

// Where the open and remove actions may reach: with root folders, only
// paths inside them (relative ones resolved against them, "..", links and
// all); without, only absolute paths. GUI thread.
class CPathScope
{
public:
  void SetRoots(const char* roots) { m_roots.AddPaths(roots, ';'); }
  bool HasRoots() const { return !m_roots.IsEmpty(); }
  // The path the action may use, resolved (with mustExist, only where it
  // exists); empty when it lies outside.
  Core::CCharString Resolve(const char* path, bool mustExist, int hint) const;
  // Whether path is a root itself.
  bool IsRoot(const Core::CCharString& path) const;

private:
  System::CPathList m_roots;
};

// "OpenUrl": opens a web URL (http or https only), a file inside the roots,
// or an application. The URL and the application go to the opener as single
// arguments, never taken for options. A plug-in inside a host opens web URLs,
// files and folders through the desktop portal and no application, which
// only a program it started could be; what did not open, and why, reaches
// the message log (here and for "OpenDirectory").
class COpenURLAction : public CBaseCustomAction
{
public:
  COpenURLAction(const char* url, const char* application);
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override;
  void SetDesktop(IDesktop& desktop) { m_desktop = &desktop; }

  Core::CCharString urlStringId, applicationStringId, rootPathIndexParamId;
  CPathScope scope;

  // "http://..." and "https://..." in any case; any other scheme is refused.
  static bool IsWebURL(const char* text);
  static bool HasScheme(const char* text);

private:
  Core::CCharString m_url;
  Core::CCharString m_application;
  DataModel::IConstCaptureString* m_urlString = nullptr;         // not owned
  DataModel::IConstCaptureString* m_applicationString = nullptr; // not owned
  DataModel::IConstCaptureParam* m_rootIndexParam = nullptr;     // not owned
  IDesktop* m_desktop;                                           // not owned
};

// "OpenDirectory": opens a folder in the file browser, or reveals a file.
class COpenDirectoryAction : public CBaseCustomAction
{
public:
  COpenDirectoryAction();
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_urlString = nullptr; }
  void SetDesktop(IDesktop& desktop) { m_desktop = &desktop; }

  Core::CCharString url;
  Core::CCharString urlStringId;
  CPathScope scope;

private:
  DataModel::IConstCaptureString* m_urlString = nullptr; // not owned
  IDesktop* m_desktop;                                   // not owned
};

// "RemoveDirectory": removes a folder inside the roots. Without "recursive"
// only an empty folder goes (never a file); with it, the whole tree after
// the user confirmed. A root itself is never removed. A removal that failed
// shows "Could not delete directory. ...".
class CRemoveDirectoryAction : public CBaseCustomAction
{
public:
  void Execute() override;
  bool Connect(IAppModelConnect& model) override;
  void Disconnect() override { m_urlString = nullptr; }

  Core::CCharString url;
  Core::CCharString urlStringId;
  CPathScope scope;
  bool recursive = false;

private:
  bool Remove(const Core::CCharString& path) const;

  DataModel::IConstCaptureString* m_urlString = nullptr; // not owned
};

class COpenURLActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new COpenURLActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class COpenDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new COpenDirectoryActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CRemoveDirectoryActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CRemoveDirectoryActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};
} // namespace Korva::AppEngine::GUIActions
