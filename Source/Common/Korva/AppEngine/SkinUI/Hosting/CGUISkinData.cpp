/*
 * Keeps the objects that make up one skin's GUI and takes them apart in stages. Add methods fill
 * the lists while the skin is built; StopWork ends native activity, Disconnect cuts the links
 * between objects, and ClearAll runs both before deleting what is owned. Capture sources feed one
 * shared gesture count, and activity combines the skin's own started flag with its parent's state.
 * The order of teardown matters because cells, widgets, windows and the model refer to one
 * another.
 */
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinData.h"

#include "Korva/GUI/Interfaces/IInputManager.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/Interfaces/ISystemObject.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Korva/Graphics/Text/FontFunctions.h"
#include "Korva/Layout/ILayoutCell.h"

#include <algorithm>

namespace Korva::AppEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timers, System::IThreadInvoker* invoker, ISkinUI* parent,
                           DataModel::Objects::ICustomPropertyInitFactory* initFactory, Core::IMessageLog* log)
    : m_model(std::make_unique<CSkinModel>(timers, invoker, initFactory, log)), m_parent(parent)
{
  // A skin without a parent has no GUI-thread invoker until SetGUIThreadInvoker supplies one.
  if (m_parent == nullptr)
    return;
  m_parent->GetActiveChangedEvent().AddListener(m_parentActiveCommand);
  m_parent->AddStopCommand(&m_childStopCommand);
  m_guiInvoker = m_parent->GetGUIThreadInvoker();
}

CGUISkinData::~CGUISkinData()
{
  // Both commands are members of this object, so the parent must drop them before they are
  // destroyed. ClearAll still asks the parent through IsActive, so the parent has to outlive this
  // object.
  if (m_parent != nullptr)
  {
    m_parent->GetActiveChangedEvent().RemoveListener(&m_parentActiveCommand);
    m_parent->RemoveStopCommand(&m_childStopCommand);
  }
  ClearAll();
  // The model is declared before most members and would otherwise be destroyed after them;
  // resetting it here ends it while the events, commands and open list still exist.
  m_model.reset();
}

void CGUISkinData::BeginCapture()
{
  // Overlapping gestures merge into one: two begins and two ends take the count 1, 2, 1, 0, and
  // listeners hear one begin and one end.
  if (++m_captureCount == 1)
    m_beginCapture.Notify();
}

void CGUISkinData::EndCapture()
{
  // An end without a begin (a source registered mid-gesture) is ignored:
  // the count never goes negative.
  if (m_captureCount <= 0)
    return;
  if (--m_captureCount == 0)
    m_endCapture.Notify();
}

void CGUISkinData::SetZoom(double zoom)
{
  m_zoom = zoom;
  m_scaleX = zoom;
  m_scaleY = zoom;
}

void CGUISkinData::SetScale(double x, double y)
{
  m_scaleX = x;
  m_scaleY = y;
  // The single zoom follows the vertical scale: SetScale(1.5, 2.0) leaves a zoom of 2.0.
  m_zoom = y;
}

void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget)
{
  if (widget != nullptr)
    m_lightWidgets.emplace_back(widget);
}

void CGUISkinData::AddWindow(GUI::IWindow* window)
{
  if (window != nullptr)
    m_windows.emplace_back(window);
}

void CGUISkinData::AddWidget(GUI::IWidget* widget)
{
  if (widget != nullptr)
    m_systemWidgets.emplace_back(widget);
}

void CGUISkinData::AddSystemObject(GUI::ISystemObjectDestroy* object)
{
  if (object != nullptr)
    m_systemObjects.emplace_back(object);
}

void CGUISkinData::AddRootLayoutCell(Layout::ILayoutCell* cell, bool owned)
{
  if (cell == nullptr)
    return;
  // A cell that is not owned is still deactivated by Disconnect, but never deleted here.
  m_rootCells.push_back(cell);
  if (owned)
    m_ownedCells.emplace_back(cell);
}

void CGUISkinData::KeepRefusedCell(Layout::ILayoutCell* cell)
{
  // Owned without being a root cell: it is deleted with the others, but DetachRootCells does not
  // touch it.
  if (cell != nullptr)
    m_ownedCells.emplace_back(cell);
}

void CGUISkinData::AddFontFile(const char* path)
{
  // Recorded once: every record is one unregistration when the skin goes.
  if (path != nullptr && std::find(m_fontFiles.begin(), m_fontFiles.end(), path) == m_fontFiles.end())
    m_fontFiles.emplace_back(path);
}

void CGUISkinData::AddClearHandler(Core::IDisconnect* handler)
{
  // Held as a plain pointer: ClearAll calls it once and does not delete it, unlike a disconnect
  // handler, which is owned.
  if (handler != nullptr)
    m_clearHandlers.push_back(handler);
}

void CGUISkinData::AddDisconnectHandler(Core::IDisconnect* handler)
{
  if (handler != nullptr)
    m_disconnectHandlers.emplace_back(handler);
}

void CGUISkinData::AddCaptureSource(const Core::IConstCapture* source)
{
  AddCaptureSourceBegin(source);
  AddCaptureSourceEnd(source);
}

void CGUISkinData::AddCaptureSourceBegin(const Core::IConstCapture* source)
{
  if (source == nullptr)
    return;
  // A source added twice is recorded twice, one entry for each begin listener.
  m_captureSources.push_back(source);
  // Events are reached through a const source: listening changes nothing
  // the source answers.
  const_cast<Core::IConstCapture*>(source)->GetBeginCaptureEvent().AddListener(m_beginSourceCommand);
}

void CGUISkinData::AddCaptureSourceEnd(const Core::IConstCapture* source)
{
  if (source != nullptr)
    const_cast<Core::IConstCapture*>(source)->GetEndCaptureEvent().AddListener(m_endSourceCommand);
}

void CGUISkinData::RemoveCaptureSource(const Core::IConstCapture* source)
{
  if (source == nullptr)
    return;
  // The entries are counted before they are erased, so that a source added twice loses two
  // listeners on each event.
  const auto count = std::count(m_captureSources.begin(), m_captureSources.end(), source);
  if (count == 0)
    return;
  m_captureSources.erase(std::remove(m_captureSources.begin(), m_captureSources.end(), source),
                         m_captureSources.end());
  auto* events = const_cast<Core::IConstCapture*>(source);
  for (auto index = 0; index < count; ++index)
  {
    events->GetBeginCaptureEvent().RemoveListener(&m_beginSourceCommand);
    events->GetEndCaptureEvent().RemoveListener(&m_endSourceCommand);
  }
}

void CGUISkinData::SetParentOpenList(ISkinWidgetOpenList* list)
{
  if (list != nullptr)
  {
    // The child list takes over the parent list's enabled state and is not evaluated here; only a
    // null list leads to evaluation on the spot, and only when enabled.
    m_openList.SetEnabled(list->IsEnabled());
    m_parentOpenList = list;
    list->AddChild(&m_openList);
    return;
  }
  m_parentOpenList = nullptr;
  if (m_openList.IsEnabled())
    m_openList.Execute();
}

void CGUISkinData::AddStopCommand(Core::ICommand* command)
{
  m_stopCommands.push_back(command);
}

void CGUISkinData::RemoveStopCommand(Core::ICommand* command)
{
  m_stopCommands.erase(std::remove(m_stopCommands.begin(), m_stopCommands.end(), command), m_stopCommands.end());
}

bool CGUISkinData::IsActive() const
{
  // A started skin under an inactive parent is inactive, so both flags must hold all the way up
  // the chain.
  return m_started && (m_parent == nullptr || m_parent->IsActive());
}

void CGUISkinData::FireActiveChangedIf(bool wasActive)
{
  if (IsActive() != wasActive)
    m_activeChanged.Notify();
}

void CGUISkinData::SetStarted(bool started)
{
  // Activity is sampled before the flag changes. Starting under an inactive parent gives false
  // both times, so no event fires.
  const bool wasActive = IsActive();
  m_started = started;
  FireActiveChangedIf(wasActive);
}

void CGUISkinData::OnParentActiveChanged()
{
  // While this skin is not started, it is inactive whatever the parent does, so the parent's
  // change is not passed on.
  if (m_started)
    m_activeChanged.Notify();
}

void CGUISkinData::StopWork()
{
  // Only the native side goes here; the objects stay in their lists until ClearAll deletes them.
  for (const auto& object : m_systemObjects)
    object->DestroyNative();
  for (const auto& widget : m_systemWidgets)
    widget->DestroyNative();
  // By index: a stop command may remove itself (a child going away).
  for (std::size_t index = 0; index < m_stopCommands.size(); ++index)
    if (m_stopCommands[index] != nullptr)
      m_stopCommands[index]->Execute();
}

void CGUISkinData::RunClearCommands()
{
  std::vector<std::unique_ptr<Core::ICommand>> commands;
  // Swapping empties the member first: a command that registers another cannot disturb this loop,
  // and a second Disconnect does not run the same commands again.
  commands.swap(m_clearCommands);
  for (const auto& command : commands)
    command->Execute();
}

void CGUISkinData::DetachRootCells()
{
  // Last first, without relayout: the cells are about to go.
  for (auto cell = m_rootCells.rbegin(); cell != m_rootCells.rend(); ++cell)
    (*cell)->SetActive(false, false);
}

void CGUISkinData::DetachLightWidgets()
{
  // The input managers first, while every widget is still in its tree: no
  // focus, capture or hover names a widget of this skin afterwards.
  for (const auto& widget : m_lightWidgets)
    if (GUI::IInputManager* input = widget->GetInputManager())
      input->ForgetWidget(widget.get());
  // A second pass, so that no widget leaves its tree before all have been forgotten.
  for (const auto& widget : m_lightWidgets)
    if (widget->GetParent() != nullptr)
      widget->SetParent(nullptr, true, nullptr);
}

void CGUISkinData::Disconnect()
{
  for (const Core::IConstCapture* source : m_captureSources)
  {
    auto* events = const_cast<Core::IConstCapture*>(source);
    events->GetBeginCaptureEvent().RemoveListener(&m_beginSourceCommand);
    events->GetEndCaptureEvent().RemoveListener(&m_endSourceCommand);
  }
  m_captureSources.clear();
  if (m_parentOpenList != nullptr)
  {
    m_parentOpenList->RemoveChild(&m_openList);
    m_parentOpenList = nullptr;
  }
  m_openList.ClearChecks();
  // Bindings let go of the model's objects while those still exist.
  RunClearCommands();
  m_model->DisconnectAll();
  // This may raise the active-changed event, at a point where cells and light widgets are still
  // attached.
  SetStarted(false);
  DetachRootCells();
  DetachLightWidgets();
  std::vector<std::unique_ptr<Core::IDisconnect>> handlers;
  // The local list deletes the handlers on return, after every one of them has been disconnected.
  handlers.swap(m_disconnectHandlers);
  for (const auto& handler : handlers)
    handler->Disconnect();
}

void CGUISkinData::ClearAll()
{
  StopWork();
  Disconnect();
  // The sub-skin widgets belong to their containers.
  m_subSkins.clear();
  m_model->Clear();
  // The plain pointers are dropped before the owned cells they may name are deleted.
  m_rootCells.clear();
  m_rootRows.clear();
  // The cells listen to their widgets: they go first, the last made first.
  while (!m_ownedCells.empty())
    m_ownedCells.pop_back();
  // Each handler leaves the list before it is called, so one added during the call is still
  // reached by this loop.
  while (!m_clearHandlers.empty())
  {
    Core::IDisconnect* handler = m_clearHandlers.back();
    m_clearHandlers.pop_back();
    handler->Disconnect();
  }
  // Popping from the back fixes the order of deletion, which std::vector's clear leaves
  // unspecified.
  while (!m_systemObjects.empty())
    m_systemObjects.pop_back();
  // A window's default-button manager follows buttons of the skin's: it
  // lets go of them before they go.
  for (const auto& window : m_windows)
    window->GetDefaultButtonManager().RemoveAllButtons();
  while (!m_systemWidgets.empty())
    m_systemWidgets.pop_back();
  // Disconnect has already taken these out of their parents, so the windows deleted next do not
  // find them in their content.
  while (!m_lightWidgets.empty())
    m_lightWidgets.pop_back();
  // A window deletes its content (and the content's light widgets) with it.
  while (!m_windows.empty())
    m_windows.pop_back();
  for (const std::string& file : m_fontFiles)
    Graphics::UnregisterFontFile(file.c_str());
  m_fontFiles.clear();
}
} // namespace Korva::AppEngine
