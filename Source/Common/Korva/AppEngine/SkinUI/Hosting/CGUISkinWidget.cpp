/*
 * Hosts one skin in a native window and drives it through load, start, stop and unload. Both load
 * calls funnel into RunLoad, which prepares the model, runs the loader, judges the result by the
 * message log and either clears everything or marks the skin loaded. A skin runs only while it is
 * both loaded and has a native view, so Start is reached from RunLoad or from OnCreate, whichever
 * comes second. Capture events and the model's change event share one atomic flag, from which the
 * end of a gesture decides whether to add an undo step.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"

#include "Korva/AppEngine/SkinParser/SkinLoadReport.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/Graphics/Drawing/C2DEmptyGraphics.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Korva/Serialization/History/IHistoryManager.h"
#include "Platform/NativeGUI/GUIThread.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
constexpr char kRefreshTimeInterfaceId[] = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
constexpr char kWidgetInterfaceId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
constexpr char kModelThreadId[] = "korvaUI.model_thread";
constexpr char kWidgetId[] = "korvaUI.widget";
constexpr int kModelThreadPeriodMs = 50;
// Above the rounding of a float alpha mapped back to an opacity.
constexpr double kAlphaPrecision = 1e-6;

// A dynamic object that lends one interface (not owned) under an id.
template <class T>
Runtime::CDynamicObject* MakeBorrowingObject(T* object, const char* interfaceId)
{
  // Only the wrapper is new here. The object inside is lent, so deleting the wrapper leaves the
  // widget or the model thread alone.
  auto* dynamic = new Runtime::CDynamicObject();
  dynamic->AddInterface(new Core::TOwnership<T>(object, Core::TOwnership<T>::Borrowed), interfaceId);
  return dynamic;
}
} // namespace

// The members take each other's addresses, so their declaration order in the class matters: log,
// timers and model thread come before the skin data, and the parser before the loader.
CGUISkinWidget::CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory* initFactory)
    : CLightWidgetAdapter(&GetHeld(), false), m_resources(GUI::GetResourcesManager()),
      m_threadedTimer(&GetThreadInvoker(), false), m_timerSerializer(&GetTimerProvider(), false),
      m_modelThread(&GetThreadInvoker(), nullptr, kModelThreadPeriodMs),
      m_skinData(&m_timerSerializer, &m_modelThread, nullptr, initFactory, &m_log), m_parser(&m_log),
      m_loader(&m_log, &m_parser, this, &m_resources, nullptr)
{
  // Every purge drops every image no longer referenced.
  m_resources.GetGraphicResourcesManagerProxy().SetMemoryLimit(0);
  m_skinData.SetGUIThreadInvoker(&GetThreadInvoker());
  m_skinData.GetBeginCaptureEvent().AddListener(m_captureBegan);
  m_skinData.GetEndCaptureEvent().AddListener(m_captureEnded);
  // An empty graphics stands in as the background until SetBackgroundGraphics supplies a real one.
  GetHeld().GetGraphicsWrapper().SetWrapped(new Graphics::C2DEmptyGraphics(true, false));
}

CGUISkinWidget::~CGUISkinWidget()
{
  // The listeners go first, so that a capture ending during the teardown below can't record an
  // undo step.
  m_skinData.GetBeginCaptureEvent().RemoveListener(&m_captureBegan);
  m_skinData.GetEndCaptureEvent().RemoveListener(&m_captureEnded);
  ClearSkin();
  // The view goes while what it draws is whole; the window gets its alpha
  // back.
  if (HasNativeView())
    DestroyNativeView();
  GetHeld().GetGraphicsWrapper().SetWrapped(nullptr);
  // The wrapper owned these graphics, so the pointer must not outlive the SetWrapped call above.
  m_background = nullptr;
}

// Opacity 1 gives alpha 1, 0.5 gives 145/255 (about 0.569) and 0 gives 35/255 (about 0.137). The
// input is not clamped.
float CGUISkinWidget::AlphaOfOpacity(double opacity)
{
  return static_cast<float>(opacity * 220.0 / 255.0 + 35.0 / 255.0);
}

// Exact inverse of AlphaOfOpacity, also without clamping: alpha 1 gives 1, 35/255 gives 0, and
// alpha 0 gives about -0.159.
double CGUISkinWidget::OpacityOfAlpha(float alpha)
{
  return static_cast<double>(alpha) * 255.0 / 220.0 - 35.0 / 220.0;
}

void CGUISkinWidget::SetLoadedZoom(double zoom)
{
  const bool was = IsLoaded();
  m_loadedZoom = zoom;
  if (IsLoaded() != was)
    m_loadedChanged.Notify();
}

void CGUISkinWidget::RegisterScriptObjects()
{
  IAppObjectsDictionary& objects = m_skinData.GetModel().GetObjects();
  // Both ids are removed before they are added again, so a load following another one doesn't meet
  // its predecessor's entries.
  objects.RemoveObject(kModelThreadId);
  objects.RemoveObject(kWidgetId);
  objects.AddObject(kModelThreadId,
                    MakeBorrowingObject<Core::IRefreshTime>(&m_modelThread, kRefreshTimeInterfaceId), true);
  objects.AddObject(kWidgetId, MakeBorrowingObject<GUI::IWidget>(this, kWidgetInterfaceId), true);
  RegisterExtraObjects();
}

// The model borrows them: clearing a skin leaves them for the next one.
void CGUISkinWidget::RegisterExtraObjects()
{
  IAppObjectsDictionary& objects = m_skinData.GetModel().GetObjects();
  // A name already taken is left alone. The widget's own two ids are entered before this runs, so
  // an extra object can't replace them, and of two extra objects with one name the first added
  // wins.
  for (const CExtraObject& extra : m_extraObjects)
    if (objects.GetObject(extra.name.c_str()) == nullptr)
      (void)objects.AddObject(extra.name.c_str(), extra.object, false);
}

void CGUISkinWidget::AddExtraObject(const char* name, Runtime::IDynamicObject* object, bool owned)
{
  // Ownership is taken before the checks, so an owned object that is refused for a null or empty
  // name is still deleted. An accepted one reaches the model at the next load, through
  // RegisterExtraObjects.
  std::unique_ptr<Runtime::IDynamicObject> held(owned ? object : nullptr);
  if (name == nullptr || *name == '\0' || object == nullptr)
    return;
  m_extraObjects.push_back(CExtraObject{name, object, std::move(held)});
}

int CGUISkinWidget::CountErrors() const
{
  return m_log.GetMessageCount(Core::IMessageLog::kError);
}

// Callers must read CountErrors before this, as the log is empty afterwards. The messages are
// copied to m_lastMessages just before the clear, which keeps them readable until the next report.
void CGUISkinWidget::ReportAndClearLog(const char* path)
{
  m_log.ForwardLoadProblems(path);
  if (m_showMessages)
    ShowSkinLoadReport(m_log, GetParentWindow(), m_showWarnings, m_showInfo, path);
  if (!m_logFilePath.empty())
    (void)WriteSkinLoadReport(m_log, m_logFilePath.c_str(), m_showWarnings, m_showInfo, path);
  m_lastMessages.clear();
  for (int index = 0; index < m_log.GetMessageCount(); ++index)
    m_lastMessages.emplace_back(m_log.GetMessageType(index), m_log.GetMessageText(index));
  m_log.Clear();
}

void CGUISkinWidget::PurgeResources()
{
  m_resources.GetGraphicResourcesManager().Purge(false);
}

// Common path of both loads; load is the loader call to run, and path is null for a skin given as
// text. The widget reads as not loaded from the reset of the zoom until the very end, so a failure
// at any step needs no further reset of the source or zoom.
template <class Load>
bool CGUISkinWidget::RunLoad(Load load, const char* path, const std::string& source, double zoom)
{
  KORVA_ASSERT_GUI_THREAD("CGUISkinWidget load");
  // After a pre-pass the log holds what came since, which is this load's.
  if (m_preParsedPath.empty())
    DropRunningSkinMessages();
  m_log.SetRunning(false);
  m_preParsedPath.clear();
  m_loadedSource.clear();
  // Reloading over a loaded skin notifies here, and again once the new one succeeds.
  SetLoadedZoom(0.0);
  RegisterScriptObjects();
  m_skinData.SetZoom(zoom);
  ConfineResources(path);
  // The model stays disabled after its build until Start enables it.
  m_loader.GetHandler().GetModelFactory().SetEnableAfterBuild(false);
  const bool loaded = load();
  // Counted while the log still holds this load's messages; the report on the next line empties
  // it.
  m_lastErrors = CountErrors();
  ReportAndClearLog(path);
  m_log.SetRunning(true);
  PurgeResources();
  m_loader.ResetState();
  m_parser.ClearFormulaCache();
  // The loader may return true and still have logged an error; that counts as a failure too.
  const bool success = loaded && m_lastErrors == 0;
  if (!success)
  {
    ClearSkin();
    return false;
  }
  m_loadedSource = source;
  // The background takes the new root's size before the loaded event fires, so its listeners find
  // the sizes settled.
  FollowSkinRoot(true);
  SetLoadedZoom(zoom);
  // Without a view the skin stays loaded but idle, and OnCreate starts it later.
  if (HasNativeView())
    Start();
  return true;
}

// The list is built anew for each load. With a working folder of /app, the path
// "skins/../ui/main.skin" adds "/app/ui" to the parser's folders. A text skin, or a path that
// can't be made absolute, gets the parser's folders alone.
void CGUISkinWidget::ConfineResources(const char* path)
{
  std::vector<std::string> folders = m_parser.GetAllowedFolders();
  if (path != nullptr && *path != '\0')
  {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(path, error);
    if (!error)
      folders.push_back(file.lexically_normal().parent_path().string());
  }
  m_resources.GetGraphicResourcesManagerProxy().SetResourceFolders(std::move(folders));
}

// The lambda captures the local string by reference, which holds because RunLoad calls it before
// returning. A null path is loaded as an empty one.
bool CGUISkinWidget::LoadSkinFile(const char* path, CModelState* state, double zoom)
{
  const std::string file = path != nullptr ? path : "";
  return RunLoad([this, &file, state] { return m_loader.LoadFile(file.c_str(), state); }, file.c_str(), file,
                 zoom);
}

// The whole text becomes the loaded source, so IsSkinLoaded later compares against the full text.
bool CGUISkinWidget::LoadSkinText(const char* text, CModelState* state, double zoom)
{
  const std::string source = text != nullptr ? text : "";
  return RunLoad([this, &source, state] { return m_loader.LoadString(source.c_str(), state); }, nullptr, source,
                 zoom);
}

// The path is remembered only on success, and RunLoad takes a nonempty one as the sign to keep the
// messages logged since. The result points into the model and is not the caller's to delete.
const ISkinModelExposure* CGUISkinWidget::PreParseSkinFile(const char* path)
{
  m_preParsedPath.clear();
  DropRunningSkinMessages();
  m_log.SetRunning(false);
  const bool parsed = m_loader.PreParseFile(path != nullptr ? path : "");
  m_lastErrors = CountErrors();
  ReportAndClearLog(path);
  m_log.SetRunning(true);
  if (!parsed || m_lastErrors != 0)
    return nullptr;
  m_preParsedPath = path;
  return &m_skinData.GetModel().GetExposure();
}

// Source and zoom must match exactly: the same file spelled by another path, or a zoom differing
// in its last bit, counts as another skin.
bool CGUISkinWidget::IsSkinLoaded(const char* pathOrText, double zoom) const
{
  return IsLoaded() && zoom == m_loadedZoom && pathOrText != nullptr && m_loadedSource == pathOrText;
}

// Sources of work are shut off before the data they touch is cleared. Commands still queued on the
// model thread are dropped, not run; UnloadSkin calls Stop first, which flushes them if the skin
// is active. The model thread accepts nothing again until Start.
void CGUISkinWidget::ClearSkin()
{
  // The size listener must leave the root while the root still exists, as ClearAll comes later.
  FollowSkinRoot(false);
  m_threadedTimer.SetEnabled(false);
  m_timerSerializer.SetEnabled(false);
  m_modelThread.SetAccepting(false);
  m_modelThread.Stop();
  m_modelThread.Clear();
  // Removed ahead of ClearAll, so changes made by the teardown don't set the edit flag.
  m_skinData.GetModel().GetUndoStateChangedEvent().RemoveListener(&m_modelChanged);
  m_skinData.ClearAll();
  // Cleared a second time so that nothing queued during ClearAll is carried into the next skin.
  m_modelThread.Clear();
}

void CGUISkinWidget::UnloadSkin()
{
  Stop();
  ClearSkin();
  m_preParsedPath.clear();
  m_loadedSource.clear();
  // Comes last, so listeners of the loaded event see the skin already gone.
  SetLoadedZoom(0.0);
}

// Does nothing when the skin is already active, so both callers may call it freely. The model is
// enabled before the open list runs, and the timers begin only after the model thread does.
void CGUISkinWidget::Start()
{
  if (m_skinData.IsActive())
    return;
  m_modelThread.SetAccepting(true);
  m_skinData.GetModel().SetEnabled(true);
  CWidgetOpenList& openList = m_skinData.GetWidgetOpenList();
  openList.SetEnabled(true);
  openList.Execute();
  // Removing before adding leaves a single registration, whatever the state before.
  m_skinData.GetModel().GetUndoStateChangedEvent().RemoveListener(&m_modelChanged);
  m_skinData.GetModel().GetUndoStateChangedEvent().AddListener(m_modelChanged);
  m_modelThread.Start();
  if (m_skinData.GetRefreshPriority() != 0)
    m_threadedTimer.SetEnabled(true);
  m_timerSerializer.SetEnabled(true);
  m_modelThread.Flush();
  m_skinData.SetStarted(true);
}

// Undoes Start, roughly in reverse: timers off first so they add no work, then pending commands
// are run while the model is still enabled, and only then is the model disabled. The skin stays
// loaded and can be started again.
void CGUISkinWidget::Stop()
{
  if (!m_skinData.IsActive())
    return;
  if (HasNativeView())
    PurgeResources();
  m_threadedTimer.SetEnabled(false);
  m_timerSerializer.SetEnabled(false);
  m_modelThread.FlushAndClear();
  m_modelThread.Stop();
  m_skinData.GetModel().GetUndoStateChangedEvent().RemoveListener(&m_modelChanged);
  CWidgetOpenList& openList = m_skinData.GetWidgetOpenList();
  openList.SetEnabled(false);
  openList.Reset();
  m_skinData.SetStarted(false);
  m_skinData.GetModel().SetEnabled(false);
  m_skinData.StopWork();
}

void CGUISkinWidget::SaveModelState(CModelState& state, const Containers::IConstNamedAttributes* context) const
{
  m_skinData.GetModel().SaveState(state, context);
}

// The listener is off during the restore, so a state loaded in the middle of a gesture leaves the
// edit flag as it was. It is put back only for an active skin; otherwise Start adds it.
void CGUISkinWidget::LoadModelState(const CModelState& state)
{
  Core::IEventProvider& changed = m_skinData.GetModel().GetUndoStateChangedEvent();
  const bool listening = m_skinData.IsActive();
  changed.RemoveListener(&m_modelChanged);
  m_skinData.GetModel().LoadState(state);
  if (listening)
    changed.AddListener(m_modelChanged);
}

bool CGUISkinWidget::CreateIn(Platform::NativeGUI::INativeView* parentView)
{
  return CreateNativeView(parentView);
}

void CGUISkinWidget::SetCustomPropertyInitFactory(DataModel::Objects::ICustomPropertyInitFactory* factory)
{
  (void)m_skinData.GetModel().SetCustomPropertyInitFactory(factory);
}

void CGUISkinWidget::SetSkinVariable(const char* name, const char* value)
{
  m_loader.SetHostVariable(name, value);
}

void CGUISkinWidget::SetRefreshPriority(int priority)
{
  if (priority == m_skinData.GetRefreshPriority())
    return;
  m_skinData.SetRefreshPriority(priority);
  // Only 1 and 2 select the clock thread; any other value selects the GUI timer provider. On a
  // stopped skin just the provider changes here, and the clock waits for Start.
  const bool threaded = priority == 1 || priority == 2;
  m_timerSerializer.SetTimerProvider(threaded ? static_cast<System::ITimerProvider*>(&m_threadedTimer)
                                              : &GetTimerProvider());
  if (m_skinData.IsActive())
    m_threadedTimer.SetEnabled(threaded);
}

void CGUISkinWidget::SetRightClickCommand(Core::ICommand* command, bool own)
{
  GetHeld().GetSkinMouseTarget().GetRightClickSlot().Set(command, own ? 1 : 0);
}

Core::ICommand* CGUISkinWidget::GetRightClickCommand() const
{
  return const_cast<CGUISkinWidget*>(this)->GetHeld().GetSkinMouseTarget().GetEffectiveRightClickCommand();
}

void CGUISkinWidget::SetDefaultRightClickCommand(Core::ICommand* command, bool own)
{
  GetHeld().GetSkinMouseTarget().GetDefaultRightClickSlot().Set(command, own ? 1 : 0);
}

void CGUISkinWidget::SetRightClickAction(const DataModel::Objects::IConstAction* action, bool owned)
{
  m_rightClickAction = action;
  // An action is a command: running it is the right click.
  SetRightClickCommand(const_cast<DataModel::Objects::IConstAction*>(action), owned);
}

// The wrapper takes over the graphics and drops the former ones. For null it gets an empty
// placeholder, while m_background stays null so that GetSkinBackground reports no background.
void CGUISkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics* graphics)
{
  Graphics::I2DGraphics* next = graphics != nullptr ? graphics : new Graphics::C2DEmptyGraphics(true, false);
  next->SetSize(GetHeld().GetSize());
  GetHeld().GetGraphicsWrapper().SetWrapped(next);
  m_background = graphics;
}

// Any earlier root is let go first, so repeated calls never leave two registrations. The root is
// the first child of the held widget; with no children nothing is followed.
void CGUISkinWidget::FollowSkinRoot(bool follow)
{
  if (m_followedRoot != nullptr)
    m_followedRoot->GetSizeChangedEvent().RemoveListener(&m_rootSizeListener);
  m_followedRoot = nullptr;
  if (!follow)
    return;
  std::unique_ptr<Containers::I2WaysIterator<GUI::ILightWidget>> children(GetHeld().GetChildren());
  children->Start();
  if (children->IsDone())
    return;
  m_followedRoot = children->GetCurrent();
  m_followedRoot->GetSizeChangedEvent().AddListener(m_rootSizeListener);
  // The root already has its size by now and may send no event for it, so the size is copied once
  // by hand.
  OnSkinRootSizeChanged();
}

void CGUISkinWidget::OnSkinRootSizeChanged()
{
  if (m_followedRoot != nullptr)
    GetHeld().GetGraphicsWrapper().SetSize(m_followedRoot->GetSize());
}

void CGUISkinWidget::SetWindowOpacity(double opacity)
{
  const double previous = m_opacity;
  m_opacity = opacity;
  if (Platform::NativeGUI::INativeWindow* window = GetParentWindow())
    GUI::NativeUtilities::SetWindowAlpha(window, AlphaOfOpacity(opacity));
  // NaN never equals itself: it counts as a change.
  if (!(m_opacity == previous))
    m_opacityChanged.Notify();
}

// Reading can update the stored value. After setting 0.5 the window holds 145/255 as a float,
// which maps back to within 1e-6 of 0.5, so exactly 0.5 is returned. If something else set the
// window's alpha to 1, then 1 is stored and returned, without a change notice.
double CGUISkinWidget::GetWindowOpacity() const
{
  Platform::NativeGUI::INativeWindow* window = GetParentWindow();
  if (window == nullptr)
    return m_opacity;
  // The window keeps a float: within its precision the stored value stands,
  // so that reading and writing back the same value is no change.
  const double shown = OpacityOfAlpha(GUI::NativeUtilities::GetWindowAlpha(window));
  // Written as a negated comparison so that a NaN on either side also takes the window's value.
  if (!(std::fabs(shown - m_opacity) <= kAlphaPrecision))
    const_cast<CGUISkinWidget*>(this)->m_opacity = shown;
  return m_opacity;
}

bool CGUISkinWidget::OnCreate(const GUI::IWindowCreateEvent& event)
{
  if (Platform::NativeGUI::INativeWindow* window = GetParentWindow())
  {
    // The alpha must be read before it is overwritten, as OnDestroy gives this value back to the
    // window.
    m_savedWindowAlpha = GUI::NativeUtilities::GetWindowAlpha(window);
    GUI::NativeUtilities::SetWindowAlpha(window, AlphaOfOpacity(m_opacity));
  }
  const bool agreed = CLightWidgetAdapter::OnCreate(event);
  if (agreed && IsLoaded())
    Start();
  return agreed;
}

// The skin stops while the view still exists, since Stop purges the images only then. The base
// class is told last, after the window has its alpha back.
void CGUISkinWidget::OnDestroy(const GUI::IEvent& event)
{
  Stop();
  if (Platform::NativeGUI::INativeWindow* window = GetParentWindow())
    GUI::NativeUtilities::SetWindowAlpha(window, m_savedWindowAlpha);
  CLightWidgetAdapter::OnDestroy(event);
}

void CGUISkinWidget::OnNativeEvent(const GUI::IEvent& event)
{
  CLightWidgetAdapter::OnNativeEvent(event);
  Platform::NativeGUI::INativeWindow* window = GetParentWindow();
  if (window == nullptr)
    return;
  // The parent window may now be another one, so its own alpha is saved anew before the skin's
  // opacity is applied.
  m_savedWindowAlpha = GUI::NativeUtilities::GetWindowAlpha(window);
  GUI::NativeUtilities::SetWindowAlpha(window, AlphaOfOpacity(m_opacity));
  m_skinData.GetWidgetOpenList().Execute();
}

void CGUISkinWidget::OnModelChanged()
{
  // This may run on the model thread, so it only raises the flag; the undo step itself is left to
  // OnCaptureEnded.
  m_editFlag.store(1);
}

void CGUISkinWidget::OnCaptureBegan()
{
  // Changes made before the gesture, by a timer for instance, must not count as part of it.
  m_editFlag.store(0);
}

void CGUISkinWidget::OnCaptureEnded()
{
  // Reading and resetting are one atomic step, so a change arriving from the model thread at this
  // moment is either counted now or left in the flag, where the next gesture's begin drops it.
  const int32_t edited = m_editFlag.exchange(0);
  if (edited != 1 || m_history == nullptr || m_history->IsRestoring())
    return;
  // Listeners hear of the edit before the history takes its new state. Without a history neither
  // happens.
  m_edited.Notify();
  m_history->AddState();
}
} // namespace Korva::AppEngine
