// The load-plug-in action's editor window: shown and hidden with the
// show-editor parameter, placed by the left and top parameters (9999999
// centres it) and writing the user's moves back to them, one undo step of
// the skin when the user closes it.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/AppEngine/HostingActions/LoadPlugin/CParkedEditorPlaces.h"
#include "Korva/Audio/DSP/FilterBase/CFilterProductInfo.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Audio/PluginHost/Loaders/IPluginHostDialogs.h"
#include "Korva/Audio/PluginHost/Values/CUnhostedPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/IAudioPluginPropertyValue.h"
#include "Korva/Audio/PluginHost/Values/PluginValueClassIds.h"
#include "Korva/DataModel/Objects/Properties/IDelayLoadedPropertyValue.h"
#include "Korva/Core/Values/ICapture.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/GUI/Interfaces/IWidget.h"

#include <cmath>
#include <utility>

namespace Korva::AppEngine::HostingActions {
namespace {

// Halves round away from zero: 10.5 gives 11 and -10.5 gives -11. A plain cast would cut towards
// zero, and a fractional parameter value could end up a pixel off.
int RoundedCoordinate(double value)
{
  return static_cast<int>(std::round(value));
}

} // namespace

// The show-editor parameter, where there is one, outranks the window. The result can therefore be
// true while no window is visible, and OnSkinWidgetWindowChanged relies on this to bring the
// editor back.
bool CLoadAudioPluginAction::IsEditorShown() const
{
  if (m_showEditor != nullptr)
    return m_showEditor->GetValue() != 0.0;
  return m_window != nullptr && m_window->IsVisible();
}

// A display prefix "A - " and a custom name "Bass" give "A - Bass / ". Without a custom name the
// display prefix stands alone.
std::string CLoadAudioPluginAction::EditorTitlePrefix() const
{
  std::string prefix = m_config.displayPrefix;
  const char* custom = m_customName != nullptr ? m_customName->GetValue() : nullptr;
  if (custom != nullptr && *custom != '\0')
    prefix += std::string(custom) + " / ";
  return prefix;
}

// Brackets the moves this class makes itself, so that OnWindowMoved does not write them to the
// position parameters as if the user had made them. Each call with false needs a later one with
// true, or the user's moves are no longer recorded.
void CLoadAudioPluginAction::ListenToMoves(bool listen)
{
  if (m_window == nullptr)
    return;
  if (listen)
    m_window->GetMovedEvent().AddListener(m_onWindowMoved);
  else
    m_window->GetMovedEvent().RemoveListener(&m_onWindowMoved);
}

// Uses m_window unchecked: the caller must have made sure that it exists.
void CLoadAudioPluginAction::RaiseEditorWindow()
{
  if (m_alwaysOnTop != nullptr && m_alwaysOnTop->GetValue() != 0.0)
    m_window->ShowTopmost();
  else
    m_window->BringToFront();
}

// The plug-in's own editor comes first. Otherwise a generic one is built from the configured skin,
// once, and kept in m_genericEditor for later openings. Null means that there is neither, and the
// window then opens without content.
Audio::Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditorContent(Audio::Plugin::IAudioPlugin& plugin)
{
  if (Audio::Plugin::IPluginEditor* own = plugin.GetEditor(); own != nullptr)
    return own;
  if (m_config.genericEditorSkinPath.empty() || m_windows == nullptr)
    return nullptr;
  // The zoom parameter is a percentage and the editor takes a factor: 150 becomes 1.5, and no
  // parameter means 1.0.
  if (m_genericEditor == nullptr)
    m_genericEditor.reset(m_windows->CreateGenericEditor(
        plugin, m_config.genericEditorSkinPath.c_str(), m_zoom != nullptr ? m_zoom->GetValue() / 100.0 : 1.0));
  return m_genericEditor != nullptr ? &m_genericEditor->GetEditor() : nullptr;
}

// Creates the window on first use and fills it again on each later call, so it also serves to
// refresh an open editor. Nothing happens without a held plug-in.
void CLoadAudioPluginAction::OpenEditorWindow()
{
  Audio::Plugin::IAudioPlugin* plugin = GetHeldPlugin();
  if (plugin == nullptr || m_windows == nullptr)
    return;
  if (m_window == nullptr)
  {
    m_window.reset(m_windows->CreateEditorWindow(m_widget));
    if (m_window == nullptr)
      return;
    // A parked place wins over centring: the flag makes ApplyEditorPosition centre a new window,
    // and it is set only when no place was taken over. The exchange below empties m_parkedPlace,
    // so the place is used once.
    m_placeNewWindow = !m_parkedPlace.has_value();
    if (m_parkedPlace.has_value())
      m_window->SetPosition(*std::exchange(m_parkedPlace, std::nullopt));
    m_window->GetClosedEvent().AddListener(m_onWindowClosed);
    m_window->GetMovedEvent().AddListener(m_onWindowMoved);
  }
  // Hidden while the content, size and title change, and shown again by the last line, provided
  // that the action is alive.
  m_window->Show(false);
  // Placing new content may move the window, and such moves must not reach the position
  // parameters.
  ListenToMoves(false);
  Audio::Plugin::IPluginEditor* content = GetEditorContent(*plugin);
  if (content != nullptr && m_zoom != nullptr)
    content->SetScaleFactor(m_zoom->GetValue() / 100.0);
  // The scale factor was set just before, so the window receives content that already has its
  // final scale.
  m_window->SetEditor(content, &plugin->GetProductInfo(), m_widget);
  RaiseEditorWindow();
  ListenToMoves(true);
  ApplyEditorPosition();
  m_window->SetTitleParts(EditorTitlePrefix().c_str(), (" (" + std::string(plugin->GetTypeName()) + ")").c_str());
  m_window->Show(IsAlive());
}

// Leaves the position of a visible editor for a later action on the same widget, property and
// plug-in, which collects it with TakeParkedEditor. Only for skins without a show-editor
// parameter, since with one the parameter itself says whether to reopen.
void CLoadAudioPluginAction::ParkShownEditor()
{
  if (m_showEditor != nullptr || m_window == nullptr || !m_window->IsVisible() || m_plugin == nullptr ||
      m_widget == nullptr)
    return;
  CParkedEditorPlaces::Park({m_widget, m_config.pluginPropertyId, m_plugin}, m_window->GetPosition());
}

// The other half of ParkShownEditor, for an action that has neither a window nor a plug-in yet.
// The key must match in widget, property id and plug-in pointer. True tells the caller that an
// editor was open; the place waits in m_parkedPlace until OpenEditorWindow uses it.
bool CLoadAudioPluginAction::TakeParkedEditor(const void* plugin)
{
  if (m_showEditor != nullptr || m_window != nullptr || m_plugin != nullptr || plugin == nullptr ||
      m_widget == nullptr)
    return false;
  m_parkedPlace = CParkedEditorPlaces::Take({m_widget, m_config.pluginPropertyId, plugin});
  return m_parkedPlace.has_value();
}

// Only hides the window. The object, its listeners and its position stay for the next opening;
// DeleteEditorWindow is what ends them.
void CLoadAudioPluginAction::CloseEditorWindow()
{
  if (m_window != nullptr)
    m_window->Show(false);
}

void CLoadAudioPluginAction::DeleteEditorWindow()
{
  if (m_window == nullptr)
    return;
  // The listeners go before the window is hidden and deleted, so neither step can call back into
  // OnWindowClosed or OnWindowMoved and change parameters.
  m_window->GetClosedEvent().RemoveListener(&m_onWindowClosed);
  m_window->GetMovedEvent().RemoveListener(&m_onWindowMoved);
  m_window->Show(false);
  m_window.reset();
}

void CLoadAudioPluginAction::SetShowEditorParam(bool shown)
{
  if (m_showEditor == nullptr)
    return;
  // The flag keeps OnShowEditorChanged from opening or closing the window in answer to this
  // class's own write.
  m_editorParamReaction = false;
  SetCaptured(m_showEditor, shown ? 1.0 : 0.0);
  m_editorParamReaction = true;
}

// updateParameter also brings the parameter in line. A request to show without a held plug-in
// writes 0, so the parameter does not claim an editor that cannot open.
void CLoadAudioPluginAction::ShowEditor(bool show, bool updateParameter)
{
  if (GetHeldPlugin() != nullptr)
  {
    if (show)
      OpenEditorWindow();
    else
      CloseEditorWindow();
  }
  if (updateParameter)
    SetShowEditorParam(show && GetHeldPlugin() != nullptr);
}

void CLoadAudioPluginAction::Alert(const char* title, const std::string& text)
{
  if (Audio::PluginHost::IPluginHostDialogs* dialogs = Audio::PluginHost::GetPluginHostDialogs())
    dialogs->ShowCriticalAlert(title, text.c_str());
}

// Shows the editor or explains why there is none. An error is reported only if the cell holds a
// plug-in value, no plug-in came of it and no load is still running.
void CLoadAudioPluginAction::ShowEditorOrLoadError(bool show, bool updateParameter)
{
  ShowEditor(show, updateParameter);
  const auto* cell = m_mapping.bindings.cell;
  if (cell == nullptr || GetHeldPlugin() != nullptr)
    return;
  const auto* delayed = static_cast<const DataModel::Objects::IDelayLoadedPropertyValue*>(
      cell->GetValue().GetInterface(DataModel::Objects::IDelayLoadedPropertyValue::GetInterfaceId()));
  // Too early to call it a failure: OnDelayedLoadEnded calls this method again when the load ends.
  if (delayed != nullptr && delayed->IsLoading())
    return;
  const Audio::PluginHost::IAudioPluginPropertyValue* value = GetCellValue();
  // An empty cell has no plug-in value and is no error.
  if (value == nullptr)
    return;
  const std::string name = value->GetPluginName() != nullptr ? value->GetPluginName() : "";
  const std::string title = "Error Loading " + name;
  using Audio::PluginHost::CUnhostedPluginPropertyValue;
  // A plug-in of a format this program does not host says so; the VST2
  // format's value answers its own class id, which stored values name, and
  // its load error names the file and the VST folders.
  if (const auto* unhosted = static_cast<const CUnhostedPluginPropertyValue*>(
          value->GetInterface(CUnhostedPluginPropertyValue::GetClassId())))
    Alert(title.c_str(), "Could not load the following plug-in:\n" + name + "\n\n" + unhosted->GetReason());
  else if (value->GetInterface(Audio::PluginHost::kVSTPluginValueClassId) != nullptr)
    Alert(title.c_str(), "Could not load the following plug-in:\n" +
                             std::string(value->GetPluginPath() != nullptr ? value->GetPluginPath() : "") +
                             "\n\nPlease check that your VST plug-in is properly installed and 64-bit Intel "
                             "compatible.\n\nYou may also want to verify your VST plug-ins directory in the "
                             "preferences.");
  else
    Alert(title.c_str(), "Could not load the following plug-in:\n" + name +
                             "\n\nPlease check that your plug-in is properly installed and 64-bit Intel "
                             "compatible.\n");
}

void CLoadAudioPluginAction::ToggleMappingFromMenu(int paramIndex)
{
  if (m_mapping.bindings.mapping == nullptr)
    return;
  if (!m_mapping.LearnParameter(paramIndex))
    Alert("Parameter Mapping Failed", "Could not map parameter: all controls are already assigned.");
}

// Opens the editor first if needed; without a held plug-in there may still be no window
// afterwards. Unlike in ApplyEditorPosition, the move listener stays on, so a move the window
// reports for this centring is written to the position parameters.
void CLoadAudioPluginAction::CenterEditor()
{
  if (m_window == nullptr || !m_window->IsVisible())
    ShowEditor(true, true);
  if (m_window == nullptr)
    return;
  m_window->Center();
  RaiseEditorWindow();
}

// Moves the window to where the parameters say. It does nothing during OnWindowMoved, when the
// parameters are being written from the window.
void CLoadAudioPluginAction::ApplyEditorPosition()
{
  if (m_window == nullptr || !IsAlive() || m_writingPosition)
    return;
  // Without position parameters a new window opens centred once; later
  // openings keep where the user left it.
  if (m_editorLeft == nullptr && m_editorTop == nullptr)
  {
    // The exchange reads and clears the flag in one step, so centring happens once for each new
    // window.
    if (std::exchange(m_placeNewWindow, false))
      m_window->Center();
    return;
  }
  Core::C2DPoint position = m_window->GetPosition();
  // A skin may have only one of the two parameters; the other coordinate then stays where the
  // window is.
  const double left = m_editorLeft != nullptr ? m_editorLeft->GetValue() : position.GetX();
  const double top = m_editorTop != nullptr ? m_editorTop->GetValue() : position.GetY();
  // One coordinate without a position is enough to centre the window on both axes.
  const bool centred = left == kNoPosition || top == kNoPosition;
  const Core::C2DPoint wanted(RoundedCoordinate(left), RoundedCoordinate(top));
  // Compared after rounding: a parameter of 100.4 and a window at 100 count as equal, and no
  // needless move is made.
  if (!centred && wanted.GetX() == position.GetX() && wanted.GetY() == position.GetY())
    return;
  ListenToMoves(false);
  if (centred)
    m_window->Center();
  else
    m_window->SetPosition(wanted);
  ListenToMoves(true);
}

// Answers changes of the parameter from outside, such as a skin button or undo. It calls the
// window methods directly instead of ShowEditor, as the parameter already has its new value.
void CLoadAudioPluginAction::OnShowEditorChanged()
{
  if (!m_editorParamReaction || GetHeldPlugin() == nullptr || m_showEditor == nullptr)
    return;
  if (m_showEditor->GetValue() != 0.0)
    OpenEditorWindow();
  else
    CloseEditorWindow();
}

void CLoadAudioPluginAction::OnWindowClosed()
{
  if (m_showEditor == nullptr)
    return;
  // The skin's capture encloses the parameter's own, which makes the closing part of the skin's
  // step. Both ends test m_skinCapture, so the calls stay paired.
  if (m_skinCapture != nullptr)
    m_skinCapture->BeginCapture();
  SetShowEditorParam(false);
  if (m_skinCapture != nullptr)
    m_skinCapture->EndCapture();
}

// Calls with true and false must come in pairs on the same m_widget: if the widget is replaced in
// between, the old one keeps its listeners.
void CLoadAudioPluginAction::WatchSkinWidget(bool watch)
{
  if (m_widget == nullptr)
    return;
  if (watch)
  {
    m_widget->GetWindowChangedEvent().AddListener(m_onSkinWidgetWindowChanged);
    m_widget->GetCreatedEvent().AddListener(m_onSkinWidgetViewCreated);
    m_widget->GetDestroyedEvent().AddListener(m_onSkinWidgetViewDestroyed);
    return;
  }
  m_widget->GetWindowChangedEvent().RemoveListener(&m_onSkinWidgetWindowChanged);
  m_widget->GetCreatedEvent().RemoveListener(&m_onSkinWidgetViewCreated);
  m_widget->GetDestroyedEvent().RemoveListener(&m_onSkinWidgetViewDestroyed);
}

// The skin went into another window (a host's new parent): the editor
// window follows it there, raised as before.
void CLoadAudioPluginAction::OnSkinWidgetWindowChanged()
{
  // The parameter says shown but nothing is visible, so the editor is opened anew in the window
  // the skin is in now.
  if (IsEditorShown() && (m_window == nullptr || !m_window->IsVisible()))
  {
    ShowEditor(true, true);
    return;
  }
  // Without a parent window the widget is between two hosts, and there is nothing to follow yet.
  if (m_window == nullptr || !m_window->IsVisible() || m_widget == nullptr || m_widget->GetParentWindow() == nullptr)
    return;
  // Following the new owner may shift the window; that is not a move by the user. The position is
  // applied again afterwards from the parameters.
  ListenToMoves(false);
  m_window->FollowOwnerWindow(m_widget);
  RaiseEditorWindow();
  ListenToMoves(true);
  ApplyEditorPosition();
  m_window->Show(IsAlive());
}

// Reopens only an editor that had a window before, as m_window outlives the view. OpenEditorWindow
// then fills that same window again.
void CLoadAudioPluginAction::OnSkinWidgetViewCreated()
{
  if (m_window != nullptr && m_widget != nullptr && IsEditorShown())
    OpenEditorWindow();
}

// The skin's view goes (a host closed the editor): the editor windows go
// with it, and come back with the next view.
void CLoadAudioPluginAction::OnSkinWidgetViewDestroyed()
{
  if (m_window != nullptr)
    m_window->Close();
}

// Records a move in the parameters, left and then top.
void CLoadAudioPluginAction::OnWindowMoved()
{
  if (m_window == nullptr)
    return;
  const Core::C2DPoint position = m_window->GetPosition();
  // The position listeners must not move the window back meanwhile.
  m_writingPosition = true;
  // Between the two writes the parameters are half old. After a move from (10, 20) to (30, 40)
  // they read (30, 20) here, and without the flag ApplyEditorPosition would put the window there.
  SetCaptured(m_editorLeft, position.GetX());
  SetCaptured(m_editorTop, position.GetY());
  m_writingPosition = false;
}

} // namespace Korva::AppEngine::HostingActions
