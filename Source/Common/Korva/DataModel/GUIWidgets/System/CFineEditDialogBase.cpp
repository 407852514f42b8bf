/*
 * Runs one edit from the making of the window to its native destruction. CreateNative connects the
 * field, begins the edit, builds the content and only then starts listening; OnNativeDestroy stops
 * listening, takes the field down and ends the edit. A field that loses the focus or is entered
 * closes the window directly, while a window that loses the focus posts its close through the
 * gate.
 */
#include "Korva/DataModel/GUIWidgets/System/CFineEditDialogBase.h"

#include "Korva/GUI/Dialogs/CDialogBackground.h"

#include <algorithm>

namespace Korva::DataModel::GUIWidgets {
namespace NG = Platform::NativeGUI;

CFineEditDialogBase::CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& field) : m_field(field) {}

CFineEditDialogBase::~CFineEditDialogBase() { m_destroyGate.Close(); }

void CFineEditDialogBase::ShutDown()
{
  // A Destroy posted by a lost focus must not reach a deleted dialog.
  m_destroyGate.Close();
  StopListening();
  if (HasNativeWindow())
    CWindowBase::Close();
}

void CFineEditDialogBase::StopListening()
{
  m_field.GetFocusChangedEvent().RemoveListener(&m_fieldFocusListener);
  m_field.GetEnterEvent().RemoveListener(&m_enterListener);
  GetFocusChangedEvent().RemoveListener(&m_windowFocusListener);
}

bool CFineEditDialogBase::Open(NG::INativeWindow* parent, const Core::C2DPoint& screenPoint)
{
  // Hidden until it is placed, so the window does not appear first at another position.
  Show(false);
  if (!Create(parent))
    return false;
  SetPosition(screenPoint);
  ShowTopmost();
  Show(true);
  return true;
}

bool CFineEditDialogBase::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateUtilityPanel(parent))
    return false;
  ConnectField();
  SetCloseOnEscape(true);
  SetTitle(GetEditedName().c_str());
  BeginEdit();
  // Set before the content is made, so that a failure below still has its edit ended by
  // OnNativeDestroy.
  m_editing = true;
  const int height = std::max(1, m_field.GetSize().height);
  m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
  m_content->SetSize(Core::C2DSize(m_editWidth, height));
  GetNativeWindow()->SetContentSize({m_editWidth, height});
  if (!m_content->Create(static_cast<GUI::IWindow&>(*this)))
  {
    // No content to edit in: the window goes, with its capture.
    DisconnectField();
    Close();
    return false;
  }
  m_field.SetSize(Core::C2DSize(m_editWidth, height));
  m_field.SetPosition(Core::C2DPoint(0, 0));
  m_field.CreateIn(*m_content);
  m_field.SelectAll();
  m_field.SetFocus(true);
  // Listening starts after SetFocus, so focus changes during the set-up cannot close the window.
  // Removing first keeps a listener from being registered twice.
  StopListening();
  m_field.GetFocusChangedEvent().AddListener(m_fieldFocusListener);
  m_field.GetEnterEvent().AddListener(m_enterListener);
  GetFocusChangedEvent().AddListener(m_windowFocusListener);
  return true;
}

void CFineEditDialogBase::CloseUnlessClosing()
{
  if (!m_closing)
    Close();
}

void CFineEditDialogBase::OnNativeWindowClosed(NG::INativeWindow& window)
{
  m_closing = true;
  CWindow::OnNativeWindowClosed(window);
  m_closing = false;
}

void CFineEditDialogBase::OnFieldFocusChanged()
{
  if (!m_field.HasFocus())
    CloseUnlessClosing();
}

// After the event that took the focus away has been delivered.
void CFineEditDialogBase::OnWindowFocusChanged()
{
  if (!HasFocus())
    (void)m_destroyGate.Post(GetThreadInvoker(), m_destroyCommand);
}

void CFineEditDialogBase::OnNativeDestroy()
{
  // Destroying the field's view can move the focus, which must not ask for another close.
  StopListening();
  if (m_field.HasNativeView())
    m_field.DestroyNativeView();
  DisconnectField();
  if (m_editing)
  {
    // Cleared before EndEdit, so one BeginEdit gets one EndEdit even if the call leads back here.
    m_editing = false;
    EndEdit();
  }
  CWindow::OnNativeDestroy();
}
} // namespace Korva::DataModel::GUIWidgets
