/*
 * Runs a frame window around one plug-in editor. SetEditor detaches the old editor, then makes a
 * native window, whose create event opens the new editor in the content view and starts the idle
 * timer. The editor's size event leads to FitToEditor, and closing or destroying the window closes
 * the editor. m_editorOpen is shared by these paths and lets the editor be closed once, whichever
 * comes first. Key events take their own way, to the view of the owner widget.
 */
#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"

#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/Core/IMessageLog.h"
#include "Korva/DataModel/IConstObjectInfo.h"
#include "Korva/GUI/INativeEvent.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/System/GUISystemFunctions.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Platform/NativeGUI/GUIThread.h"
#include "Platform/NativeGUI/INativeView.h"

#include <string>

namespace Korva::Audio::PluginHost {
namespace NG = Platform::NativeGUI;

namespace {
bool IsEmpty(const Core::C2DSize& size)
{
  return size.width <= 0 || size.height <= 0;
}
} // namespace

CPluginEditorWindow::CPluginEditorWindow(GUI::IWidget* owner)
{
  m_keyEvents.SetOwner(owner);
  SetCloseOnEscape(true);
}

CPluginEditorWindow::~CPluginEditorWindow()
{
  // Removed before the editor closes, so that a size event sent while closing cannot resize the
  // content.
  if (m_editor != nullptr)
    m_editor->GetSizeChangedEvent().RemoveListener(&m_sizeChanged);
  CloseEditor();
  m_windowEvents.StopIdle();
  m_editor = nullptr;
  // The native window goes while the editor pointer is gone: its destroy
  // notification finds nothing left to close.
  Close();
}

void CPluginEditorWindow::DetachEditor()
{
  if (m_editor == nullptr)
    return;
  m_editor->GetSizeChangedEvent().RemoveListener(&m_sizeChanged);
  // An existing native window goes together with the editor, because SetEditor makes a new one for
  // the next editor.
  if (HasNativeWindow())
    Close();
  else
    CloseEditor();
}

bool CPluginEditorWindow::SetEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* info,
                                    NG::INativeWindow* parent)
{
  KORVA_ASSERT_GUI_THREAD("CPluginEditorWindow::SetEditor");
  DetachEditor();
  m_editor = editor;
  if (editor == nullptr)
    return false;
  const bool wasVisible = IsVisible();
  // Kept hidden while the editor is exchanged, so that the temporary title and the resizing are
  // not seen.
  Show(false);
  editor->GetSizeChangedEvent().AddListener(m_sizeChanged);
  SetTitle("Loading...");
  const char* name = info != nullptr ? info->GetName() : nullptr;
  m_pluginName = name != nullptr && *name != '\0' ? name : "Plug-In";
  // The editor opens during this call, so m_editor, the size listener and m_pluginName have to be
  // set before it. The name is also used in the message about a refused editor.
  const bool created = CreateNative(parent);
  UpdateTitle();
  Show(wasVisible);
  return created;
}

bool CPluginEditorWindow::SetEditorForOwner(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* info,
                                            GUI::IWidget* owner)
{
  DetachEditor();
  NG::INativeWindow* parent = nullptr;
  NG::INativeView* host = nullptr;
  if (owner != nullptr)
  {
    parent = owner->GetParentWindow();
    // The product as a plug-in: its skin lies in the host's window, no
    // window of ours, and the hosted editor stands in a top-level window
    // that stays above the host's, as it stays above the skin's own window.
    host = parent == nullptr ? GUI::NativeUtilities::GetEnclosingForeignView(owner->GetNativeView()) : nullptr;
    if (parent == nullptr && host == nullptr)
      return false;
  }
  const bool created = SetEditor(editor, info, parent);
  // Possible only now, as the owner is set on the native window that SetEditor has just made.
  if (created && host != nullptr && GetNativeWindow() != nullptr)
    GetNativeWindow()->SetForeignOwner(*host);
  return created;
}

void CPluginEditorWindow::Close()
{
  CloseEditor();
  CWindow::Close();
}

bool CPluginEditorWindow::OnNativeWindowShouldClose(NG::INativeWindow& window)
{
  // When the base class refuses, the window stays and so must its editor.
  if (!CWindow::OnNativeWindowShouldClose(window))
    return false;
  CloseEditor();
  return true;
}

bool CPluginEditorWindow::CreateNative(NG::INativeWindow* parent)
{
  return CreateNativeWindow(parent, kStyle);
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
  if (m_titlePrefix == (prefix != nullptr ? prefix : ""))
    return;
  m_titlePrefix = prefix != nullptr ? prefix : "";
  UpdateTitle();
}

void CPluginEditorWindow::SetTitleParts(const char* prefix, const char* suffix)
{
  bool changed = false;
  // Null counts as empty text. The title is rebuilt once even when both parts differ, and not at
  // all when neither does.
  for (auto [part, text] : {std::pair{&m_titlePrefix, prefix}, std::pair{&m_titleSuffix, suffix}})
  {
    if (*part == (text != nullptr ? text : ""))
      continue;
    *part = text != nullptr ? text : "";
    changed = true;
  }
  if (changed)
    UpdateTitle();
}

void CPluginEditorWindow::UpdateTitle()
{
  // Example: prefix "A1: ", name "Delay" and suffix " (2)" give "A1: Delay (2)".
  const std::string title =
      std::string(m_titlePrefix.GetString()) + m_pluginName.GetString() + m_titleSuffix.GetString();
  SetTitle(title.c_str());
}

void CPluginEditorWindow::FitToEditor()
{
  NG::INativeView* view = m_content.GetNativeView();
  if (view == nullptr || m_editor == nullptr)
    return;
  const Core::C2DSize size = m_editor->GetSize();
  // An editor without a usable size, such as 0 x 200, leaves the content as it is.
  if (IsEmpty(size) || size == GUI::GetNativeViewFrameSize(view))
    return;
  m_content.SetSize(size);
}

void CPluginEditorWindow::Idle()
{
  if (m_editor != nullptr && m_editorOpen)
    m_editor->Idle();
}

bool CPluginEditorWindow::OpenEditorInContent()
{
  if (m_content.GetNativeView() == nullptr)
  {
    // The size a refused editor leaves behind; FitToEditor replaces it once an editor has opened.
    m_content.SetSize(kEmptySize);
    if (!m_content.Create(static_cast<GUI::IWindow&>(*this)))
      return false;
  }
  if (m_editor == nullptr)
    return false;
  // Idle and CloseEditor go by this result, so an editor that refused is neither idled nor closed.
  m_editorOpen = m_editor->Open(m_content.GetNativeView());
  if (!m_editorOpen)
  {
    ReportRefusedEditor();
    return false;
  }
  FitToEditor();
  return true;
}

void CPluginEditorWindow::CloseEditor()
{
  if (m_editor == nullptr || !m_editorOpen)
    return;
  // Cleared before the call: the destroy event may follow a Close, and a nested call must not
  // close the editor twice.
  m_editorOpen = false;
  m_editor->Close();
}

void CPluginEditorWindow::ReportRefusedEditor() const
{
  if (m_log == nullptr)
    return;
  const std::string text = std::string(m_pluginName.IsEmpty() ? "Plug-In" : m_pluginName.GetString()) +
                           ": the plug-in's editor did not open; its window stays empty.";
  m_log->AddMessage(0, text.c_str(), 0);
}

// The window stays when its editor refuses to open: empty, with the
// refusal in the log, rather than vanishing without a word.
bool CPluginEditorWindow::CWindowEvents::OnCreate(const GUI::IWindowCreateEvent&)
{
  (void)m_window.OpenEditorInContent();
  // A second create event without a destroy in between must not add the timer again.
  if (!m_idling)
  {
    m_window.GetTimerProvider().AddTimer(kIdlePeriodMs, &m_idle);
    m_idling = true;
  }
  // Only a missing content view counts as failure here, not a refused editor.
  return m_window.m_content.GetNativeView() != nullptr;
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const GUI::IEvent&)
{
  m_window.CloseEditor();
  StopIdle();
}

void CPluginEditorWindow::CWindowEvents::StopIdle()
{
  if (!m_idling)
    return;
  m_window.GetTimerProvider().RemoveTimer(&m_idle, false);
  m_idling = false;
}

void CPluginEditorWindow::CWindowKeyEvents::Forward(const GUI::IKeyEvent& event, int& depth)
{
  // Depth 0 and 1 let a key through and 2 stops it, so a key sent back by the owner is forwarded
  // once more and then dropped.
  if (m_owner == nullptr || depth > 1)
    return;
  NG::INativeView* view = m_owner->GetNativeView();
  const GUI::INativeEvent* native = event.GetNativeEvent();
  const NG::SKeyEvent* key = native != nullptr ? native->GetKeyData() : nullptr;
  if (view == nullptr || view->GetClient() == nullptr || key == nullptr)
    return;
  // Copied because the handler may destroy the window, and the event's data need not outlive that.
  const NG::SKeyEvent copy = *key;
  // A local share of the flag, still readable after this object is gone.
  const std::shared_ptr<bool> alive = m_alive;
  ++depth;
  view->GetClient()->OnNativeKey(*view, copy);
  // depth refers to a member of this object, so it may be touched only if the object survived the
  // call.
  if (*alive)
    --depth;
}

} // namespace Korva::Audio::PluginHost
