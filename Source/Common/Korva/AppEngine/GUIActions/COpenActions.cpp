/*
 * Carries out the skin's requests to open a URL, file, folder or application and to remove a
 * folder. The factories at the end copy the attributes into an action, Connect looks up the model
 * objects that were named, and Execute reads the bound strings again before it acts. A path then
 * has to pass the action's CPathScope, where an empty result means refused. What is left goes to
 * an IDesktop for opening, or to the file system for removal. Open failures end in the message
 * log, removal failures in an error box.
 */
#include "Korva/AppEngine/GUIActions/COpenActions.h"

#include "Korva/AppEngine/GUIActions/GUIActionSupport.h"
#include "Korva/AppEngine/GUIActions/IDesktop.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Containers/NamedAttributesAccessors.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/System/Processes/DesktopFunctions.h"
#include "Korva/System/Files/FileSystem.h"
#include "Korva/System/Files/PathUtilities.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace Korva::AppEngine::GUIActions {
namespace {
namespace fs = std::filesystem;

// The IDesktop the actions start with, which hands each request to the System functions. It holds
// no state, so one instance serves all actions.
class CSystemDesktop : public IDesktop
{
public:
  System::COpenReport Open(const char* path, const char* application) override
  {
    return System::OpenInTheDesktop(path, application);
  }
  System::COpenReport Reveal(const char* path) override { return System::RevealInTheDesktop(path); }
};

// The path with links and ".." resolved as far as it exists.
std::string Canonical(const std::string& path)
{
  // With the error_code overload a failure does not throw but becomes an empty string, which
  // IsInside refuses.
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? std::string() : canonical.string();
}

// Compares text only, so both arguments must already be canonical. An empty one, the mark of a
// failed Canonical, is never inside.
bool IsInside(const std::string& path, const std::string& folder)
{
  if (path.empty() || folder.empty())
    return false;
  if (path == folder)
    return true;
  // The closing slash makes the match end at a folder boundary: for "/a/b" the prefix is "/a/b/",
  // which "/a/b/c" starts with and "/a/bc" does not. The root "/" already ends in one and must not
  // become "//".
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.starts_with(prefix);
}

// A failure is told to the log with its reason: inside a host no desktop
// portal, the portal's refusal, a named application; in the standalone
// program the opener missing or its own reason for failing.
void ReportIfNotOpened(const System::COpenReport& report, Core::IMessageLog* log, const char* action,
                       const char* target)
{
  if (report.opened || report.failure.empty() || log == nullptr)
    return;
  // Gives, for example, "OpenUrl: '/a/b' was not opened: " followed by the reason.
  const std::string text =
      std::string(action) + ": '" + (target != nullptr ? target : "") + "' was not opened: " + report.failure;
  log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

// Without a bound string the target keeps its text, so the value from the attributes serves as the
// default. With one, the target is overwritten and keeps the last value read even after
// Disconnect.
void ReadURLString(DataModel::IConstCaptureString* string, Core::CCharString& target)
{
  if (string != nullptr)
    target.SetString(string->GetValue());
}
} // namespace

IDesktop& GetSystemDesktop()
{
  // Built on the first call and kept until the program ends, so actions can hold its address
  // without owning it.
  static CSystemDesktop desktop;
  return desktop;
}

Core::CCharString CPathScope::Resolve(const char* text, bool mustExist, int hint) const
{
  Core::CCharString path = NormalizedPath(text);
  if (path.IsEmpty())
    return {};
  // Without roots there is nothing to search, so mustExist and hint play no part and a relative
  // path is refused.
  if (m_roots.IsEmpty())
    return System::IsAbsolutePath(path) ? path : Core::CCharString();
  m_roots.FindFile(path, mustExist, hint);
  // A path that is still relative after the search would depend on the current directory, so it is
  // refused.
  if (!System::IsAbsolutePath(path))
    return {};
  // The canonical form serves the comparison only, and the caller gets path as the search left it.
  // The roots are canonicalised too, because a root that is itself a link would otherwise never
  // match the paths below it.
  const std::string canonical = Canonical(path.GetString());
  for (int index = 0; index < m_roots.GetCount(); ++index)
    if (IsInside(canonical, Canonical(m_roots.GetPath(index))))
      return path;
  return {};
}

// Compares canonical forms, so a root reached through a link or ".." is still recognised. If
// neither side can be resolved, both are empty and count as equal, which makes the removal refuse.
// Without roots the answer is false.
bool CPathScope::IsRoot(const Core::CCharString& path) const
{
  const std::string canonical = Canonical(path.GetString());
  for (int index = 0; index < m_roots.GetCount(); ++index)
    if (canonical == Canonical(m_roots.GetPath(index)))
      return true;
  return false;
}

COpenURLAction::COpenURLAction(const char* url, const char* application)
    : m_url(url), m_application(application), m_desktop(&GetSystemDesktop())
{}

bool COpenURLAction::HasScheme(const char* text)
{
  return System::HasURIScheme(text);
}

bool COpenURLAction::IsWebURL(const char* text)
{
  return text != nullptr && ((strncasecmp(text, "http://", 7) == 0 && text[7] != '\0') ||
                             (strncasecmp(text, "https://", 8) == 0 && text[8] != '\0'));
}

// Succeeds even when a named object is missing: its pointer is then null, and Execute falls back
// on the attribute text, or on no root hint.
bool COpenURLAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  m_urlString = LookUpIfNamed<DataModel::IConstCaptureString>(model, urlStringId, GetMessageLog(),
                                                              ObjectKinds::kString, ok);
  m_applicationString = LookUpIfNamed<DataModel::IConstCaptureString>(model, applicationStringId, GetMessageLog(),
                                                                      ObjectKinds::kString, ok);
  m_rootIndexParam = LookUpIfNamed<DataModel::IConstCaptureParam>(model, rootPathIndexParamId, GetMessageLog(),
                                                                  ObjectKinds::kParameter, ok);
  return true;
}

void COpenURLAction::Disconnect()
{
  m_urlString = nullptr;
  m_applicationString = nullptr;
  m_rootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
  ReadURLString(m_urlString, m_url);
  ReadURLString(m_applicationString, m_application);
  // An application alone is a valid request: target then stays empty and the opener gets just the
  // application.
  if (m_url.IsEmpty() && m_application.IsEmpty())
    return;
  const Core::CCharString application = NormalizedPath(m_application.GetString());
  Core::CCharString target;
  // The scheme is tested before the path branch, so a text with a refused scheme is dropped here
  // and not tried as a file name.
  if (HasScheme(m_url.GetString()))
  {
    // Web pages only: other schemes would hand the opener files, scripts or
    // shares the skin never meant.
    if (!IsWebURL(m_url.GetString()))
      return;
    target = m_url;
  }
  else if (!m_url.IsEmpty())
  {
    // The parameter's value tells the search which root is meant, and -1 stands for no preference.
    const int hint = m_rootIndexParam != nullptr ? ValueToIndex(m_rootIndexParam->GetValue()) : -1;
    target = scope.Resolve(m_url.GetString(), true, hint);
    if (target.IsEmpty())
      return;
  }
  // The log names the application when there was no target to name.
  ReportIfNotOpened(m_desktop->Open(target.GetString(), application.GetString()), GetMessageLog(), "OpenUrl",
                    target.IsEmpty() ? application.GetString() : target.GetString());
}

COpenDirectoryAction::COpenDirectoryAction() : m_desktop(&GetSystemDesktop()) {}

bool COpenDirectoryAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  m_urlString = LookUpIfNamed<DataModel::IConstCaptureString>(model, urlStringId, GetMessageLog(),
                                                              ObjectKinds::kString, ok);
  return true;
}

void COpenDirectoryAction::Execute()
{
  ReadURLString(m_urlString, url);
  const Core::CCharString path = scope.Resolve(url.GetString(), true, -1);
  if (path.IsEmpty())
    return;
  // A folder is opened with no application named; anything else that passed the scope is revealed,
  // so a file is not launched.
  const System::COpenReport report =
      System::IsFolder(path.GetString()) ? m_desktop->Open(path.GetString(), "") : m_desktop->Reveal(path.GetString());
  ReportIfNotOpened(report, GetMessageLog(), "OpenDirectory", path.GetString());
}

bool CRemoveDirectoryAction::Connect(IAppModelConnect& model)
{
  bool ok = true;
  m_urlString = LookUpIfNamed<DataModel::IConstCaptureString>(model, urlStringId, GetMessageLog(),
                                                              ObjectKinds::kString, ok);
  return true;
}

// True means that Execute has nothing to report, which covers a removal the user declined as well
// as one that succeeded.
bool CRemoveDirectoryAction::Remove(const Core::CCharString& path) const
{
  if (!recursive)
  {
    // An empty folder only: files never go without a confirmation.
    std::error_code error;
    // The order matters: is_empty is also true for a file of zero length, so IsFolder has to rule
    // files out first, and error has a meaning only after is_empty has run.
    return System::IsFolder(path.GetString()) && fs::is_empty(path.GetString(), error) && !error &&
           System::RemoveFile(path.GetString());
  }
  GUI::SMessageBoxParameters box;
  box.title = "Confirm Directory Removal";
  const std::string text = std::string("Are you sure you want to permanently delete this directory?\n") +
                           path.GetString();
  // The box borrows this pointer, so text has to live until ShowMessageBox returns.
  box.message = text.c_str();
  box.buttons[0] = "Yes";
  box.buttons[1] = "No";
  box.buttonCount = 2;
  box.type = 3;
  box.timeoutSeconds = 0;
  // Only index 0, "Yes", goes on to the removal. "No" and any other result leave the folder alone.
  if (GUI::ShowMessageBox(box) != 0)
    return true; // not confirmed: nothing to report
  return System::RemoveFolderRecursive(path.GetString());
}

void CRemoveDirectoryAction::Execute()
{
  ReadURLString(m_urlString, url);
  if (url.IsEmpty())
    return;
  const Core::CCharString path = scope.Resolve(url.GetString(), true, -1);
  // An empty path was refused by the scope. A root is refused as well, although Resolve lets it
  // through, since removing it would take away the folder the scope is built on.
  const bool allowed = !path.IsEmpty() && !scope.IsRoot(path);
  if (allowed && Remove(path))
    return;
  // A refused path is always reported. After a failed removal the box appears only if the path
  // still exists, so a folder that is already gone causes no message.
  if (!allowed || System::FileExists(path.GetString()))
    GUI::ShowErrorMessage(nullptr, "Could not delete directory. Please check file system rights on this directory.",
                          "Directory Removal Error");
}

ICustomAction* COpenURLActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new COpenURLAction(attributes.GetValue("url"), attributes.GetValue("application"));
  action->urlStringId.SetString(attributes.GetValue("url_string_id"));
  action->applicationStringId.SetString(attributes.GetValue("application_string_id"));
  action->rootPathIndexParamId.SetString(attributes.GetValue("root_path_index_param_id"));
  // One attribute can carry several roots, split at ';': "/a;/b" names two.
  action->scope.SetRoots(attributes.GetValue("root_path"));
  return action;
}

ICustomAction* COpenDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new COpenDirectoryAction();
  action->url.SetString(attributes.GetValue("url"));
  action->urlStringId.SetString(attributes.GetValue("url_string_id"));
  action->scope.SetRoots(attributes.GetValue("root_path"));
  return action;
}

ICustomAction* CRemoveDirectoryActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes)
{
  auto* action = new CRemoveDirectoryAction();
  action->url.SetString(attributes.GetValue("url"));
  action->urlStringId.SetString(attributes.GetValue("url_string_id"));
  action->recursive = Containers::IsAttributeTrue(attributes, "recursive");
  action->scope.SetRoots(attributes.GetValue("root_path"));
  return action;
}
} // namespace Korva::AppEngine::GUIActions
