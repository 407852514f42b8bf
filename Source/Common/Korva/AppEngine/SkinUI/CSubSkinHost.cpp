/*
 * Loads one skin inside another and replaces or drops it on request. The source is recorded first,
 * then a file source is resolved to a path inside the allowed folders, and a parser, a skin widget
 * and a loader are built to read it. Only after a successful load is the sub-skin tied to the
 * state listener and the parent's open list; Unload cuts those ties before it destroys the three
 * objects. Load tells listeners when the loaded sub-skin changes, while Unload itself stays
 * silent.
 */
#include "Korva/AppEngine/SkinUI/CSubSkinHost.h"

#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"
#include "Korva/AppEngine/SkinUI/Hosting/CWidgetOpenList.h"
#include "Korva/AppEngine/SkinUI/ISkinUI.h"
#include "Korva/Core/CCharString.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/System/PathUtilities.h"

namespace Korva::AppEngine {

CSubSkinHost::CSubSkinHost(CSettings settings) : m_settings(std::move(settings)) {}

CSubSkinHost::~CSubSkinHost()
{
  Unload();
}

void CSubSkinHost::Disconnect()
{
  Unload();
}

void CSubSkinHost::SetRootPath(const char* path)
{
  Core::CCharString normalised(path != nullptr ? path : "");
  System::NormalizePath(normalised);
  m_rootPath = normalised.GetString();
}

// Any kind but kString counts as a file. Both fields are set before a listener runs, and each
// event fires only if its own view changed: going from file "a" to text "a" empties the path and
// fills the inner text, so both fire.
void CSubSkinHost::SetSource(int kind, const std::string& source)
{
  const bool file = kind != CSubSkinPersistentData::kString;
  const std::string oldPath = GetFilePath();
  const std::string oldText = GetInnerText();
  m_kind = file ? CSubSkinPersistentData::kFile : CSubSkinPersistentData::kString;
  m_source = source;
  if (GetFilePath() != oldPath)
    m_sourceChanged.Notify();
  if (GetInnerText() != oldText)
    m_innerTextChanged.Notify();
}

bool CSubSkinHost::RequestLoad()
{
  // While loading is off, repeated requests fold into one flag, and the later load takes whatever
  // m_source holds then. True here means only that the request was kept.
  if (!m_loadEnabled)
  {
    m_loadPending = true;
    return true;
  }
  m_loadPending = false;
  return Load(m_source, m_kind, nullptr);
}

void CSubSkinHost::SetLoadEnabled(bool enabled)
{
  m_loadEnabled = enabled;
  if (enabled && m_loadPending)
    (void)RequestLoad();
}

CSkinModel* CSubSkinHost::GetModel() const
{
  return m_skin != nullptr ? &m_skin->GetSkin().GetModel() : nullptr;
}

bool CSubSkinHost::ResolveFileSource(const std::string& source, std::string& path) const
{
  Core::CCharString candidate(source.c_str());
  if (!System::IsAbsolutePath(candidate))
  {
    // A relative source starts from the root path, or from the first allowed folder when no root
    // is set; with neither it is refused.
    const std::string base = !m_rootPath.empty() ? m_rootPath
                             : !m_settings.allowedFolders.empty() ? m_settings.allowedFolders.front()
                                                                   : std::string();
    if (base.empty())
      return false;
    System::MakeAbsolutePath(candidate, base.c_str());
  }
  // Must come before the prefix test, which compares plain characters: a path with ".." could
  // start with a folder's name and still lead out of it.
  System::NormalizePath(candidate);
  const std::string normalised = candidate.GetString();
  for (const std::string& folder : m_settings.allowedFolders)
  {
    // The folders end with '/': "/x/skin/" never takes "/x/skinOther/a".
    if (!folder.empty() && normalised.size() > folder.size() && normalised.compare(0, folder.size(), folder) == 0)
    {
      path = normalised;
      return true;
    }
  }
  return false;
}

bool CSubSkinHost::Load(const std::string& source, int kind, const CModelState* state)
{
  kind = kind == CSubSkinPersistentData::kString ? CSubSkinPersistentData::kString : CSubSkinPersistentData::kFile;
  if (IsLoaded() && state != nullptr && kind == m_loadedKind && source == m_loadedSource)
  {
    m_skin->GetSkin().GetModel().LoadState(*state);
    return true;
  }
  // Unload clears m_skin, so the old answer is kept for the failure exits: listeners hear of a
  // lost sub-skin, but not of a failed first load.
  const bool wasLoaded = IsLoaded();
  Unload();
  // Recorded before the checks, so a refused source still shows as the current one.
  SetSource(kind, source);
  std::string path;
  if (kind == CSubSkinPersistentData::kFile && !ResolveFileSource(source, path))
  {
    Error(source + ": sub-skin outside the skin's folders");
    if (wasLoaded)
      m_loadedChanged.Notify();
    return false;
  }
  if (source.empty())
  {
    if (wasLoaded)
      m_loadedChanged.Notify();
    return false;
  }
  m_parser = std::make_unique<CSkinParser>(m_settings.log);
  if (m_settings.scope != nullptr)
    m_parser->RestoreScope(*m_settings.scope);
  for (const std::string& folder : m_settings.allowedFolders)
    m_parser->AddAllowedFolder(folder.c_str());
  CSkinModel& parentModel = m_settings.parentSkin->GetModel();
  m_skin = std::make_unique<CSkinWidget>(m_settings.container, nullptr, parentModel.GetTimerProvider(),
                                         parentModel.GetThreadInvoker(), m_settings.log);
  m_skin->GetSkin().SetScale(m_settings.parentSkin->GetScaleX(), m_settings.parentSkin->GetScaleY());
  m_loader = std::make_unique<CSkinUIFactory>(m_settings.log, m_parser.get(), m_skin.get(), m_settings.resources,
                                              m_settings.parentSkin);
  CModelState copy;
  if (state != nullptr)
    copy = *state;
  const bool loaded = kind == CSubSkinPersistentData::kFile
                          ? m_loader->LoadFile(path.c_str(), state != nullptr ? &copy : nullptr)
                          : m_loader->LoadString(source.c_str(), state != nullptr ? &copy : nullptr);
  if (!loaded)
  {
    Unload();
    if (wasLoaded)
      m_loadedChanged.Notify();
    return false;
  }
  m_loadedKind = kind;
  m_loadedSource = source;
  // Added after the load, so values set while the skin is being read do not reach m_stateChanged.
  m_skin->GetSkin().GetModel().GetPersistentValueChangedEvent().AddListener(m_stateListener);
  if (m_settings.parentOpenList != nullptr)
    m_settings.parentOpenList->AddChild(&m_skin->GetSkin().GetOpenList());
  m_loadedChanged.Notify();
  return true;
}

void CSubSkinHost::Unload()
{
  if (m_skin == nullptr)
    return;
  m_skin->GetSkin().GetModel().GetPersistentValueChangedEvent().RemoveListener(&m_stateListener);
  if (m_settings.parentOpenList != nullptr)
    m_settings.parentOpenList->RemoveChild(&m_skin->GetSkin().GetOpenList());
  // The loader was given raw pointers to the parser and the skin, so it goes before them.
  m_loader.reset();
  m_skin.reset();
  m_parser.reset();
  m_loadedSource.clear();
}

void CSubSkinHost::Error(const std::string& text) const
{
  if (m_settings.log != nullptr)
    m_settings.log->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}
} // namespace Korva::AppEngine
