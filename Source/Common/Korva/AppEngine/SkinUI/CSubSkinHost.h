#pragma once

#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinUI/CSubSkinPersistentData.h"
#include "Korva/Core/CEventProvider.h"
#include "Korva/Core/IDisconnect.h"
#include "Korva/Core/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::Core {
class IMessageLog;
} // namespace Korva::Core

namespace Korva::GUI {
class ILightWidget;
class IResourcesManager;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class CSkinModel;
class CSkinParser;
class CSkinUIFactory;
class CSkinWidget;
class ISkinUI;
class ISkinWidgetOpenList;

// The host of a sub-skin (TESSL_WIDGET): another skin, from a file or from
// text, loaded into a light widget of the enclosing skin with a parser that
// starts from the enclosing parser's scope, its widgets opened through the
// enclosing open list. It reloads when its source changes and applies a
// saved state alone when the source stays the same.
//
// A file source is outside input when it comes back from a preset or a
// host's state, and skins carry scripts: every file source, relative ones
// resolved against the root path first, must lie inside the enclosing
// skin's folder or the product's data folders, whole path elements
// compared after normalisation, or it is refused with an error.
//
// A simple host of the skin language's own until the skin widget's
// sub-skin light widget replaces it. GUI thread only.
class CSubSkinHost : public virtual Core::IDisconnect
{
public:
  struct CSettings
  {
    GUI::ILightWidget* container = nullptr; // not owned
    ISkinUI* parentSkin = nullptr;          // not owned
    GUI::IResourcesManager* resources = nullptr;
    ISkinWidgetOpenList* parentOpenList = nullptr; // not owned; may be null
    std::unique_ptr<CSkinParseScope> scope;        // the import context
    std::vector<std::string> allowedFolders;       // absolute, '/'-terminated
    Core::IMessageLog* log = nullptr;
  };
  explicit CSubSkinHost(CSettings settings);
  CSubSkinHost(const CSubSkinHost&) = delete;
  CSubSkinHost& operator=(const CSubSkinHost&) = delete;
  ~CSubSkinHost() override;

  void SetRootPath(const char* path);
  const std::string& GetRootPath() const { return m_rootPath; }
  // The source to load next, without loading it.
  void SetSource(int kind, const std::string& source);
  int GetSourceKind() const { return m_kind; }
  // The file path when the source is a file, else empty; the same for the
  // inner text.
  std::string GetFilePath() const { return m_kind == CSubSkinPersistentData::kFile ? m_source : ""; }
  std::string GetInnerText() const { return m_kind == CSubSkinPersistentData::kString ? m_source : ""; }

  // Loads the current source now when loading is enabled, else keeps one
  // pending load for when it is.
  bool RequestLoad();
  void SetLoadEnabled(bool enabled);
  bool IsLoadEnabled() const { return m_loadEnabled; }
  // Loads source (reloads, unless kind and source are the loaded ones and a
  // state is given: then only the state is applied). False when the source
  // is refused or the skin does not load (nothing stays loaded then).
  bool Load(const std::string& source, int kind, const CModelState* state);
  bool IsLoaded() const { return m_skin != nullptr; }
  // The loaded sub-skin's model, null when none is loaded.
  CSkinModel* GetModel() const;
  // Where a file source leads, or false when it leads outside the folders.
  bool ResolveFileSource(const std::string& source, std::string& path) const;

  Core::IEventProvider& GetLoadedChangedEvent() { return m_loadedChanged; }
  Core::IEventProvider& GetSourceChangedEvent() { return m_sourceChanged; }
  Core::IEventProvider& GetInnerTextChangedEvent() { return m_innerTextChanged; }
  // Fired when a persistent object of the loaded sub-skin changed.
  Core::IEventProvider& GetStateChangedEvent() { return m_stateChanged; }

  void Disconnect() override;

private:
  void Unload();
  void Error(const std::string& text) const;
  void OnModelStateChanged() { m_stateChanged.Notify(); }

  CSettings m_settings;
  std::string m_rootPath;
  int m_kind = CSubSkinPersistentData::kFile;
  std::string m_source;
  int m_loadedKind = CSubSkinPersistentData::kFile;
  std::string m_loadedSource;
  bool m_loadEnabled = true;
  bool m_loadPending = false;
  Core::CEventProvider m_loadedChanged;
  Core::CEventProvider m_sourceChanged;
  Core::CEventProvider m_innerTextChanged;
  Core::CEventProvider m_stateChanged;
  Core::TCommand<CSubSkinHost> m_stateListener{this, &CSubSkinHost::OnModelStateChanged};
  // The loaded sub-skin: its parser, skin and loader, made and dropped
  // together (the loader last made, first gone).
  std::unique_ptr<CSkinParser> m_parser;
  std::unique_ptr<CSkinWidget> m_skin;
  std::unique_ptr<CSkinUIFactory> m_loader;
};
} // namespace Korva::AppEngine
