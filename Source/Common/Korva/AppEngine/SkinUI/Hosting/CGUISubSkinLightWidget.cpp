/*
 * Loads, rebuilds and tears down a skin hosted inside another skin. A source change, the parent's
 * open list or a posted command ends in Reload, which saves the running values, unloads, and runs
 * Build once for the source and perhaps again for the default file. Build pre-parses to learn
 * which identifiers the sub-skin uses, imports those objects from the parent model, then loads for
 * real. Unload and Build are a pair: the first disables the invoker and drops the capture source,
 * so both must be set up again before the next load.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CGUISubSkinLightWidget.h"

#include "Korva/AppEngine/ModelState/CModelState.h"
#include "Korva/AppEngine/ObjectsDictionary/ISkinModelExposure.h"
#include "Korva/AppEngine/SkinParser/SkinLoadReport.h"
#include "Korva/AppEngine/SkinUI/SubSkins/SubSkinSourcePath.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/System/Files/FileSystem.h"

#include <cstring>
#include <filesystem>

namespace Korva::AppEngine {
namespace {
constexpr char kTextSourceName[] = "innerTESSL";

// Works on the text alone, so the file need not exist: "a/./b/../c" becomes "a/c".
std::string Normalised(const std::string& path)
{
  return path.empty() ? path : std::filesystem::path(path).lexically_normal().string();
}

// Every skin defines these for itself: a sub-skin never takes its parent's.
bool IsOwnSkinObject(const std::string& id)
{
  for (const char* own : {"window.loaded", "alive"})
  {
    const std::size_t length = std::strlen(own);
    // Matches the whole name or a dotted child: "alive" and "alive.x" match, "aliveness" does not.
    if (id.compare(0, length, own) == 0 && (id.size() == length || id[length] == '.'))
      return true;
  }
  return false;
}

// The open-list check of a sub-skin, held by the enclosing skin's list:
// ready at once when the widget is gone.
class CEnsureLoadedCheck : public Core::TIReturnCommand<bool>
{
public:
  CEnsureLoadedCheck(CGUISubSkinLightWidget& widget, std::shared_ptr<const bool> alive)
      : m_widget(widget), m_alive(std::move(alive))
  {}
  // The flag has to be tested first: once the widget is gone, m_widget dangles and must not be
  // touched.
  bool Execute() override { return !*m_alive || m_widget.EnsureLoaded(); }

private:
  CGUISubSkinLightWidget& m_widget;
  std::shared_ptr<const bool> m_alive;
};
} // namespace

// Runs one posted reload; does nothing once the widget dropped the request
// (Disconnect, destruction).
class CGUISubSkinLightWidget::CReloadCommand : public Core::ICommand
{
public:
  CReloadCommand(CGUISubSkinLightWidget& widget, std::weak_ptr<CReloadRequest> request)
      : m_widget(widget), m_request(std::move(request))
  {}
  void Execute() override
  {
    // The widget's m_pending holds the owning reference, so a successful lock also shows that the
    // request was not dropped. The local pointer keeps its state alive for the whole run.
    if (std::shared_ptr<CReloadRequest> request = m_request.lock())
      m_widget.RunPosted(request);
  }

private:
  CGUISubSkinLightWidget& m_widget;
  std::weak_ptr<CReloadRequest> m_request;
};

// Loads nothing yet. m_skinData takes the addresses of m_log and m_invoker, so both must stay
// declared before it in the class. Passing m_invoker instead of the parent's own invoker lets
// Unload cancel the calls this sub-skin queued without disturbing the parent's.
CGUISubSkinLightWidget::CGUISubSkinLightWidget(ISkinUI* parent, GUI::IResourcesManager* resources,
                                               const CSkinUIElementsHandler::CHandlerState& state,
                                               CSkinParseScope* importedScope)
    : m_parent(parent), m_resources(resources), m_layoutState(state), m_importedScope(importedScope),
      m_invoker(parent->GetModel().GetThreadInvoker()),
      m_skinData(parent->GetModel().GetTimerProvider(), &m_invoker, parent,
                 parent->GetModel().GetCustomPropertyInitFactory(), &m_log)
{
  m_graphics.SetWrapped(new Graphics::C2DEmptyGraphics(true, false));
  ConnectGraphics();
  m_skinData.SetScale(parent->GetScaleX(), parent->GetScaleY());
  m_skinData.SetBackingScaleFactor(parent->GetBackingScaleFactor());
  m_parent->GetModel().GetEnabledChangedEvent().AddListener(m_parentModelCommand);
  // The destructor does not take this check back out of the parent's list, so it may run after the
  // widget has gone; the shared alive flag covers that case.
  m_parent->GetOpenList().AddCheck(new CEnsureLoadedCheck(*this, GetAliveFlag()));
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget()
{
  // Cleared before the rest of the teardown, so a reload reaching RunPosted from here on rebuilds
  // nothing.
  m_acceptingReloads = false;
  // Posted reloads hold weak references: dropping the requests cancels them.
  m_pending.clear();
  m_deferred.reset();
  m_parent->GetModel().GetEnabledChangedEvent().RemoveListener(&m_parentModelCommand);
  // The parent may be going (a container deleting its children): nothing
  // of this teardown may ask it for a redraw.
  DisconnectGraphics();
  // Runs while the members are still whole: it notifies loaded listeners and uses the parent, the
  // graphics wrapper and the skin data.
  Unload();
  // A parent that does not own this widget would otherwise keep a dangling child.
  if (GetParent() != nullptr)
    SetParent(nullptr, true, nullptr);
}

void CGUISubSkinLightWidget::SetRootPath(const char* path)
{
  m_rootPath = Normalised(path != nullptr ? path : "");
}

bool CGUISubSkinLightWidget::ResolveFileSource(const std::string& source, std::string& path) const
{
  if (m_allowedFolders.empty())
  {
    // Without a folder list every source is accepted and only made absolute against the root path,
    // if there is one.
    path = Resolve(source);
    return true;
  }
  return ResolveSubSkinFileSource(source, m_rootPath, m_allowedFolders, path);
}

std::string CGUISubSkinLightWidget::Resolve(const std::string& path) const
{
  std::filesystem::path resolved(path);
  // With root "/skins/a", "../b/x.xml" becomes "/skins/b/x.xml". An absolute path ignores the
  // root, and without a root a relative path stays relative.
  if (resolved.is_relative() && !m_rootPath.empty())
    resolved = std::filesystem::path(m_rootPath) / resolved;
  return Normalised(resolved.string());
}

void CGUISubSkinLightWidget::SetLoaded(bool loaded)
{
  if (loaded == m_loaded)
    return;
  // Stored before the event fires, so listeners that ask IsLoaded see the new value.
  m_loaded = loaded;
  m_loadedChanged.Notify();
}

bool CGUISubSkinLightWidget::CanRunNow() const
{
  // Both must be off: an active skin or an enabled model may have its own callbacks on the stack,
  // and a rebuild would delete objects under them.
  return !m_skinData.IsActive() && !m_skinData.GetModel().IsEnabled();
}

std::unique_ptr<CGUISubSkinLightWidget::CReloadRequest>
CGUISubSkinLightWidget::MakeRequest(const CModelState* state) const
{
  auto request = std::make_unique<CReloadRequest>();
  // Copied because the request may run long after the caller's state has gone.
  if (state != nullptr)
    request->state = std::make_unique<CModelState>(*state);
  return request;
}

bool CGUISubSkinLightWidget::Post(std::unique_ptr<CReloadRequest> request)
{
  std::shared_ptr<CReloadRequest> shared(std::move(request));
  // Queued before posting, since the command holds only a weak reference and the local pointer
  // ends with this call.
  m_pending.push_back(shared);
  System::IThreadInvoker* invoker = m_skinData.IsActive() && m_skinData.GetGUIThreadInvoker() != nullptr
                                        ? m_skinData.GetGUIThreadInvoker()
                                        : m_parent->GetModel().GetThreadInvoker();
  if (invoker != nullptr && invoker->InvokeAsync(new CReloadCommand(*this, shared), true))
    return true;
  m_pending.pop_back();
  return false;
}

void CGUISubSkinLightWidget::RunPosted(const std::shared_ptr<CReloadRequest>& request)
{
  if (m_acceptingReloads)
    (void)Reload(request->state.get());
  // Removed only after the reload, so GetPendingReloadCount still counts a request while it runs.
  std::erase(m_pending, request);
}

void CGUISubSkinLightWidget::SetSource(const char* value, ESourceKind kind, const CModelState* state)
{
  const std::string text = value != nullptr ? value : "";
  // File paths compare normalised, so "a/./b.xml" equals "a/b.xml"; texts must match exactly.
  const bool same = kind == m_kind && (kind == kFileSource ? Normalised(text) == Normalised(m_fileSource)
                                                           : text == m_textSource);
  if (same)
  {
    // Setting the same source again without a state never retries, even if its last load failed.
    if (state == nullptr)
      return;
    // If the skin is not loaded, the state cannot go into its model, so control falls through to a
    // reload that starts from it.
    if (m_loaded)
    {
      m_skinData.GetModel().LoadState(*state);
      return;
    }
  }
  // Must be read before m_kind is overwritten; the choice of events at the end depends on it.
  const bool kindChanged = kind != m_kind;
  m_kind = kind;
  (kind == kFileSource ? m_fileSource : m_textSource) = text;
  // The widget counts as not loaded from here, although with a posted reload the old skin keeps
  // running until the command comes.
  SetLoaded(false);
  if (CanRunNow() && m_loadEnabled)
    (void)Reload(state);
  else if (m_loadEnabled)
  {
    // Posting refused: the reload runs here and now.
    if (!Post(MakeRequest(state)))
      (void)Reload(state);
  }
  else
    m_deferred = MakeRequest(state);
  // A change of kind fires both events because both getters change: going from file to text,
  // GetFileSource turns null and GetTextSource stops being null. A posted reload may not have run
  // by then.
  if (kindChanged || kind == kFileSource)
    m_sourceChanged.Notify();
  if (kindChanged || kind == kTextSource)
    m_textChanged.Notify();
}

void CGUISubSkinLightWidget::SetInitialSource(const char* value, ESourceKind kind)
{
  m_kind = kind;
  (kind == kFileSource ? m_fileSource : m_textSource) = value != nullptr ? value : "";
}

// Turning loading off unloads nothing. Turning it on runs the deferred request, if there is one.
void CGUISubSkinLightWidget::SetLoadEnabled(bool enabled)
{
  if (enabled == m_loadEnabled)
    return;
  m_loadEnabled = enabled;
  if (!enabled || m_deferred == nullptr)
    return;
  // Taken out of the member first, so callbacks during the reload find no deferred request left.
  std::unique_ptr<CReloadRequest> request = std::move(m_deferred);
  if (CanRunNow())
    (void)Reload(request->state.get());
  else
    (void)Post(std::move(request));
}

bool CGUISubSkinLightWidget::EnsureLoaded()
{
  if (m_loaded)
    return true;
  // Answers true so the parent's open list does not wait for a skin that may not load. The request
  // left behind makes SetLoadEnabled(true) load it later; an existing one is kept for the state it
  // may carry.
  if (!m_loadEnabled)
  {
    if (m_deferred == nullptr)
      m_deferred = MakeRequest(nullptr);
    return true;
  }
  if (m_deferred != nullptr)
  {
    std::unique_ptr<CReloadRequest> request = std::move(m_deferred);
    (void)Reload(request->state.get());
    return true;
  }
  return Reload(nullptr);
}

void CGUISubSkinLightWidget::SaveModelState(CModelState& state) const
{
  m_skinData.GetModel().SaveState(state, nullptr);
}

// The order matters. Queued calls are cancelled before the objects they may use go, and the root's
// size listener is removed before ClearAll drops the widgets. The loader and parser follow the
// objects that may refer to them, the loader first because it was built on the parser. Also runs
// on a widget with nothing loaded, as Reload calls it every time.
void CGUISubSkinLightWidget::Unload()
{
  m_invoker.SetEnabled(false);
  m_invoker.CancelAll();
  m_parent->RemoveCaptureSource(&m_skinData);
  FollowRoot(false);
  m_skinData.ClearAll();
  m_loader.reset();
  m_parser.reset();
  m_graphics.SetWrapped(new Graphics::C2DEmptyGraphics(true, false));
  SetLoaded(false);
}

// Unlike Unload, this keeps the loader and parser, which stay until the next Unload, at the latest
// the destructor's.
void CGUISubSkinLightWidget::Disconnect()
{
  m_acceptingReloads = false;
  m_pending.clear();
  m_invoker.SetEnabled(false);
  m_invoker.CancelAll();
  m_parent->RemoveCaptureSource(&m_skinData);
  FollowRoot(false);
  m_skinData.ClearAll();
}

// Needs a finished pre-parse, since the exposure it fills decides what is imported. Objects take
// the parent model's name as prefix: "volume" from a model named "main" arrives as "main.volume",
// from an unnamed one as "volume". Names the sub-skin already has are left alone.
bool CGUISubSkinLightWidget::ImportParentObjects()
{
  CSkinModel& parentModel = m_parent->GetModel();
  CSkinModel& own = m_skinData.GetModel();
  const std::string prefix = *parentModel.GetName() != '\0' ? std::string(parentModel.GetName()) + "." : "";
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
      parentModel.GetObjects().CreateNamesIterator());
  bool imported = true;
  for (names->Start(); !names->IsDone(); names->Next())
  {
    const char* id = names->GetCurrent();
    const std::string name = prefix + id;
    if (IsOwnSkinObject(name) || !own.GetExposure().IsExposed(name.c_str()) ||
        own.GetObjects().GetObject(name.c_str()) != nullptr)
      continue;
    // AddObject stands left of the && so that it still runs for the remaining names after one has
    // failed.
    imported = own.GetObjects().AddObject(name.c_str(), parentModel.GetObjects().GetObject(id), false) && imported;
  }
  return imported;
}

void CGUISubSkinLightWidget::PrepareLoader(Core::IMessageLog* log, std::unique_ptr<CSkinParser>& parser,
                                           std::unique_ptr<CSkinUIFactory>& loader) const
{
  // The old loader points at the old parser, so it must go before the parser is replaced.
  loader.reset();
  parser = std::make_unique<CSkinParser>(log);
  if (m_importedScope != nullptr)
    parser->RestoreScope(*m_importedScope);
  // The sub-skin reads its includes and fonts where its enclosing skin may.
  for (const std::string& folder : m_allowedFolders)
    parser->AddAllowedFolder(folder.c_str());
  auto* self = const_cast<CGUISubSkinLightWidget*>(this);
  loader = std::make_unique<CSkinUIFactory>(log, parser.get(), self, m_resources, m_parent);
  CSkinModelFactory::CopyCustomActionsTo(m_customActions, loader->GetHandler().GetModelFactory());
  for (const auto& [name, factory] : m_customWidgets)
    loader->AddCustomWidgetFactory(name.c_str(), factory, false);
  // The sub-skin's widgets go into this widget; fonts and colours come from
  // the enclosing element.
  CSkinUIElementsHandler::CHandlerState layout(m_layoutState);
  // The copied layout describes a place in the enclosing skin; clearing the cell, table, parents
  // and last children keeps new widgets from attaching there.
  layout.rootLayoutCell = nullptr;
  layout.table = nullptr;
  layout.parents = CSkinUIElementsHandler::CParents();
  layout.parents.lightWidget = self;
  layout.lastChildren = CSkinUIElementsHandler::CLastChildren();
  loader->GetHandler().SetState(layout);
  if (!m_rootPath.empty())
    parser->SetBaseFolder(m_rootPath.c_str());
}

void CGUISubSkinLightWidget::AddCustomActions(const CSkinModelFactory::CActionTable& table)
{
  CSkinModelFactory::CloneCustomActions(m_customActions, table);
}

void CGUISubSkinLightWidget::LendCustomWidgetFactory(const char* name, const ICustomWidgetFactory* factory)
{
  m_customWidgets.emplace_back(name != nullptr ? name : "", factory);
}

namespace {
// Copies each identifier it is called with into the target exposure.
class CMergeInto : public Core::TIArgCommand<const char*>
{
public:
  explicit CMergeInto(ISkinModelExposure& target) : m_target(target) {}
  void Execute(const char* id) override { m_target.Add(id); }

private:
  ISkinModelExposure& m_target;
};
} // namespace

// Works on a local parser and loader, so m_parser and m_loader stay empty and the widget stays
// unloaded. No source event is fired.
bool CGUISubSkinLightWidget::SetSourceAndCheck(const char* value, ESourceKind kind, Core::IMessageLog* log,
                                               ISkinModelExposure* collector)
{
  Unload();
  m_kind = kind;
  (kind == kFileSource ? m_fileSource : m_textSource) = value != nullptr ? value : "";
  const std::string source = GetSource();
  if (source.empty())
    return true;
  std::unique_ptr<CSkinParser> parser;
  std::unique_ptr<CSkinUIFactory> loader;
  PrepareLoader(log, parser, loader);
  std::string path = source;
  if (kind == kFileSource && !ResolveFileSource(source, path))
  {
    ReportRefused(log, source);
    return false;
  }
  const bool checked =
      kind == kFileSource ? loader->PreParseFile(path.c_str()) : loader->PreParseString(source.c_str());
  if (checked && collector != nullptr)
  {
    CMergeInto merge(*collector);
    loader->GetHandler().GetModelFactory().GetExposure().ForEach(merge, nullptr, nullptr);
  }
  loader.reset();
  return checked;
}

// On failure it may leave a half-built skin behind; Reload then calls Unload.
bool CGUISubSkinLightWidget::Build(const std::string& source, ESourceKind kind, const CModelState* state,
                                   bool& showReport)
{
  // Unload disabled the invoker, so it has to be enabled before the new skin can queue calls.
  m_invoker.SetEnabled(true);
  showReport = true;
  PrepareLoader(&m_log, m_parser, m_loader);
  m_loader->GetHandler().GetModelFactory().SetEnableAfterBuild(m_parent->GetModel().IsEnabled());
  const std::string baseFolder = m_parser->GetBaseFolder();
  std::string path = source;
  if (kind == kFileSource && !ResolveFileSource(source, path))
  {
    ReportRefused(&m_log, source);
    return false;
  }
  const bool preParsed =
      kind == kFileSource ? m_loader->PreParseFile(path.c_str()) : m_loader->PreParseString(path.c_str());
  if (!preParsed)
  {
    // A missing file is not worth a report: the default may still load.
    if (kind == kFileSource)
      showReport = System::FileExists(path.c_str());
    return false;
  }
  // Placed between the two passes: the pre-parse tells which objects are needed, and the load must
  // already find them.
  if (!ImportParentObjects())
    return false;
  if (m_importedScope != nullptr)
    m_parser->RestoreScope(*m_importedScope);
  // The scope and base folder are put back so that the second pass starts from the same point as
  // the first.
  m_parser->SetBaseFolder(baseFolder.c_str());
  // Each attempt gets its own copy, because Reload hands the same state to the fallback build
  // after a failed one.
  std::unique_ptr<CModelState> restored = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
  const bool loaded = kind == kFileSource ? m_loader->LoadFile(path.c_str(), restored.get())
                                          : m_loader->LoadString(path.c_str(), restored.get());
  m_loader->ResetState();
  if (!loaded)
    return false;
  m_skinData.SetParentOpenList(&m_parent->GetOpenList());
  // Only now does the sub-skin's root widget exist to be followed.
  FollowRoot(true);
  m_skinData.SetStarted(true);
  return true;
}

// Report clears m_log after each attempt, so the refusal log is where the message outlasts the
// load.
void CGUISubSkinLightWidget::ReportRefused(Core::IMessageLog* log, const std::string& source) const
{
  const std::string text = source + ": sub-skin outside the skin's folders";
  for (Core::IMessageLog* target : {log, m_refusalLog})
    if (target != nullptr)
      target->AddMessage(Core::IMessageLog::kError, text.c_str(), 0);
}

void CGUISubSkinLightWidget::Report(bool wanted, bool failed, const char* name)
{
  // A load that succeeded but logged errors is reported too.
  if (wanted && (failed || m_log.GetMessageCount(Core::IMessageLog::kError) > 0))
  {
    if (m_showMessages)
      ShowSkinLoadReport(m_log, nullptr, m_showWarnings, m_showInfo, name);
    if (!m_logFilePath.empty())
      (void)WriteSkinLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, name);
  }
  // Cleared even when nothing was shown, so the fallback attempt does not repeat the first one's
  // messages.
  m_log.Clear();
}

bool CGUISubSkinLightWidget::Reload(const CModelState* state)
{
  // Without a given state the values of the running skin survive.
  CModelState saved(m_skinData.GetModel().GetCustomPropertyInitFactory());
  const CModelState* start = state;
  // Must happen before Unload, which clears the model the values are read from.
  if (start == nullptr && m_skinData.IsStarted())
  {
    SaveModelState(saved);
    start = &saved;
  }
  Unload();
  // What the running sub-skin's actions reported is not this load's.
  m_log.Clear();
  // An empty source counts as a successful load of nothing and ends with the loaded flag set.
  bool result = true;
  const std::string source = GetSource();
  if (!source.empty())
  {
    m_parent->AddCaptureSource(&m_skinData);
    bool showReport = true;
    result = Build(source, m_kind, start, showReport);
    std::string name = kTextSourceName;
    // A refused source has no resolved path, so the report names it as it was given.
    if (m_kind == kFileSource && !ResolveFileSource(source, name))
      name = source;
    Report(showReport, !result, name.c_str());
    const bool fallbackAllowed = m_kind == kFileSource || m_fallbackToDefault;
    if (!result && fallbackAllowed && !m_defaultPath.empty())
    {
      // Clears what the failed attempt built; it also removes the capture source, which is why
      // that is added again.
      Unload();
      m_parent->AddCaptureSource(&m_skinData);
      std::string fallback = m_defaultPath;
      (void)ResolveFileSource(m_defaultPath, fallback);
      bool fallbackReport = true;
      result = Build(fallback, kFileSource, start, fallbackReport);
      // A missing first file made no report: this attempt speaks for both.
      Report(!showReport || fallbackReport, !result, fallback.c_str());
    }
    if (!result)
      Unload();
  }
  // Unload has already set the flag to false, so the event fires here only on success.
  SetLoaded(result);
  return result;
}

void CGUISubSkinLightWidget::OnParentModelEnabledChanged()
{
  m_skinData.GetModel().SetEnabled(m_parent->GetModel().IsEnabled());
}

// Drops the old listener first, so at most one root is followed at a time. Only the first child
// counts; without children nothing is followed and the graphics keep their size.
void CGUISubSkinLightWidget::FollowRoot(bool follow)
{
  if (m_followedRoot != nullptr)
    m_followedRoot->GetSizeChangedEvent().RemoveListener(&m_rootSizeListener);
  m_followedRoot = nullptr;
  if (!follow)
    return;
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(GetChildren());
  children->Start();
  if (children->IsDone())
    return;
  m_followedRoot = children->GetCurrent();
  m_followedRoot->GetSizeChangedEvent().AddListener(m_rootSizeListener);
  // The event tells only of later changes, so the current size is taken at once.
  OnRootSizeChanged();
}

void CGUISubSkinLightWidget::OnRootSizeChanged()
{
  if (m_followedRoot != nullptr)
    m_graphics.SetSize(m_followedRoot->GetSize());
}

void CGUISubSkinLightWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
  Graphics::I2DGraphics* next = graphics != nullptr ? graphics : new Graphics::C2DEmptyGraphics(true, false);
  // Sized before it is wrapped, so the new graphics already fit the widget when they come into
  // use.
  next->SetSize(GetSize());
  m_graphics.SetWrapped(next);
}

void CGUISubSkinLightWidget::SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned)
{
  m_rightClickAction = action;
  // The cast is needed because the slot takes a non-const command; the const pointer is kept only
  // for GetRightClickAction.
  SetRightClickCommand(const_cast<DataModel::Objects::IConstAction*>(action), owned);
}

void CGUISubSkinLightWidget::SetRightClickCommand(Core::ICommand* command, bool own)
{
  m_mouseTarget.GetRightClickSlot().Set(command, own ? 1 : 0);
}

Core::ICommand* CGUISubSkinLightWidget::GetRightClickCommand() const
{
  return m_mouseTarget.GetEffectiveRightClickCommand();
}
} // namespace Korva::AppEngine
