#pragma once

#include "Korva/AppEngine/SkinParser/CSkinParseScope.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/Elements/CSkinUIElementsHandler.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h"
#include "Korva/AppEngine/SkinUI/Hosting/CSkinWidgetMouseTarget.h"
#include "Korva/AppEngine/SkinUI/Hosting/GraphicsWrapper.h"
#include "Korva/AppEngine/SkinUI/ISkinWidget.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/System/Invokers/CCancellableThreadInvoker.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI {
class IResourcesManager;
} // namespace Korva::GUI

namespace Korva::AppEngine {
class ICustomWidgetFactory;
class ISkinModelExposure;
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
class CModelState;

// A light widget hosting a whole skin (a file or a text) inside another
// skin. It has its own skin data and model, a child of the enclosing skin's
// (it is active only while the enclosing skin is, its gestures count in the
// enclosing skin's capture), its own log and report options, and it rebuilds
// itself when its source changes, keeping its model's values across the
// rebuild.
//
// Reloads of an active skin are posted to the GUI thread, never run inside
// the caller (a script or a model link setting "<id>.src"), so a sub-skin is
// never rebuilt from inside one of its own callbacks. A posted reload holds
// only a weak reference to its request: one that runs after Disconnect or
// after the widget went does nothing. While loading is disabled a source
// change only replaces the one deferred request.
//
// A failed source falls back to the default file when fallback is allowed
// (always for a file source, for a text source when FallbackToDefault is
// set); a missing source file is not reported, a broken one is.
//
// With allowed folders set, every file source (relative ones resolved
// against the root path, else the first folder) must lie inside them: a
// source restored from a preset is outside input, and skins carry scripts.
// A refused source loads nothing and is reported as an error, also into the
// refusal log when one is set.
//
// GUI thread only.
class CGUISubSkinLightWidget : public GUI::CLightWidget, public ISkinWidget, public Core::IDisconnect
{
public:
  enum ESourceKind : int32_t
  {
    kFileSource = 0,
    kTextSource = 1,
  };

  // parent: the enclosing skin (not owned, not null); resources (not
  // owned): what loads the sub-skin's images; state: the enclosing
  // handler's inherited settings (fonts, colours); importedScope (owned,
  // may be null): the variables, definitions and templates of the
  // enclosing skin.
  CGUISubSkinLightWidget(ISkinUI* parent, GUI::IResourcesManager* resources,
                         const CSkinUIElementsHandler::CHandlerState& state, CSkinParseScope* importedScope);
  CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
  CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
  ~CGUISubSkinLightWidget() override;

  // Sources.
  void SetFileSource(const char* path) { SetSource(path, kFileSource, nullptr); }
  void SetTextSource(const char* text) { SetSource(text, kTextSource, nullptr); }
  // The source of that kind, null when the other kind is current.
  const char* GetFileSource() const { return m_kind == kFileSource ? m_fileSource.c_str() : nullptr; }
  const char* GetTextSource() const { return m_kind == kTextSource ? m_textSource.c_str() : nullptr; }
  const std::string& GetSource() const { return m_kind == kFileSource ? m_fileSource : m_textSource; }
  ESourceKind GetSourceKind() const { return m_kind; }
  // state (may be null, copied): the values the rebuilt model starts from;
  // the same source again with a state only loads the state.
  void SetSource(const char* value, ESourceKind kind, const CModelState* state);
  // Stores the source without loading it: the first load is the open
  // list's or the caller's (EnsureLoaded).
  void SetInitialSource(const char* value, ESourceKind kind);
  // Absolute, '/'-terminated folders; empty: file sources are not checked.
  void SetAllowedFolders(std::vector<std::string> folders) { m_allowedFolders = std::move(folders); }
  // Not owned; may be null.
  void SetRefusalLog(Core::IMessageLog* log) { m_refusalLog = log; }
  // Where a file source leads (normalised), or false when it is refused.
  bool ResolveFileSource(const std::string& source, std::string& path) const;
  void SetDefaultSourcePath(const char* path) { m_defaultPath = path != nullptr ? path : ""; }
  void SetFallbackToDefault(bool fallback) { m_fallbackToDefault = fallback; }
  // The folder relative sources resolve against.
  void SetRootPath(const char* path);
  void SetLoadEnabled(bool enabled);
  bool IsLoadEnabled() const { return m_loadEnabled; }
  bool IsSubSkinLoaded() const { return m_loaded; }
  Core::IEventProvider& GetSourceChangedEvent() { return m_sourceChanged; }
  Core::IEventProvider& GetTextChangedEvent() { return m_textChanged; }
  void SaveModelState(CModelState& state) const;
  // Owned copies of the table's action types (a name already here keeps
  // its entry), lent to every build of the sub-skin.
  void AddCustomActions(const CSkinModelFactory::CActionTable& table);
  // The custom widget elements of every build of the sub-skin (not owned:
  // the enclosing skin's loader keeps the factories).
  void LendCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory);
  // Unloads, stores the source without loading it and runs only its model
  // pre-pass, reporting into log; true for an empty source. With a
  // collector, the identifiers the sub-skin refers to are merged into it.
  bool SetSourceAndCheck(const char* value, ESourceKind kind, Core::IMessageLog* log,
                         ISkinModelExposure* collector = nullptr);
  // Fired when a persistent object of the loaded sub-skin changed.
  Core::IEventProvider& GetStateChangedEvent() { return m_skinData.GetModel().GetPersistentValueChangedEvent(); }
  // The open-list check: loads a skin not loaded yet.
  bool EnsureLoaded();
  // Stops accepting reloads and drops the skin.
  void Disconnect() override;
  CGUISkinData& GetSkinData() { return m_skinData; }
  CoreUtilities::CMemMessageLog& GetMessageLog() { return m_log; }
  // The reloads queued and not yet run.
  std::size_t GetPendingReloadCount() const { return m_pending.size(); }
  bool HasDeferredReload() const { return m_deferred != nullptr; }

  // CLightWidget
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }

  // ISkinWidget: refresh and window opacity belong to the top skin.
  ISkinUI& GetSkinUI() override { return m_skinData; }
  GUI::IWidget* GetSystemWidget() override { return nullptr; }
  GUI::ILightWidget* GetLightWidget() override { return this; }
  void SetShowInfo(bool show) override { m_showInfo = show; }
  void SetShowWarnings(bool show) override { m_showWarnings = show; }
  void SetShowMessages(bool show) override { m_showMessages = show; }
  void SetLogFilePath(const char* path) override { m_logFilePath = path != nullptr ? path : ""; }
  void SetName(const char* name) override { m_name = name != nullptr ? name : ""; }
  void SetAuthor(const char* author) override { m_author = author != nullptr ? author : ""; }
  void SetComment(const char* comment) override { m_comment = comment != nullptr ? comment : ""; }
  void SetEngineVersion(const char* version) override { m_engineVersion = version != nullptr ? version : ""; }
  void SetLanguageVersion(const char* version) override { m_languageVersion = version != nullptr ? version : ""; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetAuthor() const { return m_author; }
  void SetRefreshPriority(int) override {}
  int GetRefreshPriority() const override { return 0; }
  void SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned) override;
  const DataModel::Objects::IConstAction* GetRightClickAction() const override { return m_rightClickAction; }
  void SetBackgroundGraphics(Graphics::I2DGraphics* graphics) override;
  Graphics::I2DGraphics* GetBackgroundGraphics() const override { return nullptr; }
  void SetWindowOpacity(double) override {}
  double GetWindowOpacity() const override { return 1.0; }
  Core::IEventProvider& GetWindowOpacityChangedEvent() override { return GetOpacityChangedEvent(); }
  bool IsLoaded() const override { return m_loaded; }
  Core::IEventProvider& GetLoadedChangedEvent() override { return m_loadedChanged; }
  bool IsActive() const override { return m_skinData.IsActive(); }
  Core::IEventProvider& GetActiveChangedEvent() override { return m_skinData.GetActiveChangedEvent(); }
  using ISkinWidget::SetRightClickCommand;
  void SetRightClickCommand(Core::ICommand* command, bool own) override;
  Core::ICommand* GetRightClickCommand() const override;

private:
  struct CReloadRequest
  {
    std::unique_ptr<CModelState> state;
  };
  class CReloadCommand;

  // One attempt with one source; showReport tells whether its failure is
  // worth reporting.
  bool Build(const std::string& source, ESourceKind kind, const CModelState* state, bool& showReport);
  // A parser and loader over log, given the imported scope, the custom
  // actions, the inherited settings and the root folder.
  void PrepareLoader(Core::IMessageLog* log, std::unique_ptr<CSkinParser>& parser,
                     std::unique_ptr<CSkinUIFactory>& loader) const;
  bool Reload(const CModelState* state);
  void Unload();
  void Report(bool wanted, bool failed, const char* name);
  void ReportRefused(Core::IMessageLog* log, const std::string& source) const;
  bool ImportParentObjects();
  std::string Resolve(const std::string& path) const;
  std::unique_ptr<CReloadRequest> MakeRequest(const CModelState* state) const;
  // Queues the request and posts its command; false when posting was
  // refused (the request is then dropped).
  bool Post(std::unique_ptr<CReloadRequest> request);
  void RunPosted(const std::shared_ptr<CReloadRequest>& request);
  bool CanRunNow() const;
  void OnParentModelEnabledChanged();
  void FollowRoot(bool follow);
  void OnRootSizeChanged();
  void SetLoaded(bool loaded);

  std::string m_defaultPath;
  std::string m_fileSource;
  std::string m_textSource;
  ESourceKind m_kind = kFileSource;
  bool m_loadEnabled = true;
  bool m_fallbackToDefault = false;
  GraphicsWrapper m_graphics;
  CSkinWidgetMouseTarget m_mouseTarget;
  ISkinUI* m_parent;
  GUI::IResourcesManager* m_resources;
  CSkinUIElementsHandler::CHandlerState m_layoutState;
  std::unique_ptr<CSkinParseScope> m_importedScope;
  CoreUtilities::CMemMessageLog m_log;
  System::CCancellableThreadInvoker m_invoker;
  CGUISkinData m_skinData;
  std::string m_author;
  std::string m_name;
  std::string m_comment;
  std::string m_languageVersion;
  std::string m_engineVersion;
  bool m_showWarnings = true;
  bool m_showInfo = false;
  bool m_showMessages = true;
  std::string m_logFilePath;
  Core::TCommand<CGUISubSkinLightWidget> m_parentModelCommand{this,
                                                             &CGUISubSkinLightWidget::OnParentModelEnabledChanged};
  Core::CEventProvider m_sourceChanged;
  Core::CEventProvider m_textChanged;
  Core::CEventProvider m_loadedChanged;
  bool m_loaded = false;
  bool m_acceptingReloads = true;
  std::string m_rootPath;
  // Posted commands hold weak references: what is dropped here never runs.
  std::vector<std::shared_ptr<CReloadRequest>> m_pending;
  std::unique_ptr<CReloadRequest> m_deferred;
  const DataModel::Objects::IConstAction* m_rightClickAction = nullptr;
  CSkinModelFactory::CActionTable m_customActions;
  std::vector<std::pair<std::string, const ICustomWidgetFactory*>> m_customWidgets;
  std::vector<std::string> m_allowedFolders;
  Core::IMessageLog* m_refusalLog = nullptr;
  // The parser and loader of the loaded skin; the skin's objects may refer
  // to them until it is unloaded.
  std::unique_ptr<CSkinParser> m_parser;
  std::unique_ptr<CSkinUIFactory> m_loader;
  GUI::ILightWidget* m_followedRoot = nullptr;
  Core::TCommand<CGUISubSkinLightWidget> m_rootSizeListener{this, &CGUISubSkinLightWidget::OnRootSizeChanged};
};
} // namespace Korva::AppEngine
