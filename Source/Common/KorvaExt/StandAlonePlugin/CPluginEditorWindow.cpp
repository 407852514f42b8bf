/*
 * Shows a plug-in editor in a native window, with a menu bar above it when there is a menu.
 * SetEditor creates the window if needed and opens the editor in the host view. Sizes then flow
 * from the editor to the window: OpenEditor and the editor's size event both end in LayOutContent,
 * which records the size in m_editorSize. The fit ratio, menu changes and window creation work
 * from that recorded size.
 */
#include "KorvaExt/StandAlonePlugin/CPluginEditorWindow.h"

#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

#include <algorithm>

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

namespace {
// Room left for the frame a window manager puts around the window (its
// title bar above all), in units.
constexpr int kFrameAllowanceWidth = 8;
constexpr int kFrameAllowanceHeight = 40;
} // namespace

// The editor is used here, so it must still be alive. CPluginApplication declares m_plugin before
// m_mainWindow, so the window is destroyed first.
CPluginEditorWindow::~CPluginEditorWindow()
{
  if (m_editor != nullptr)
    m_editor->GetSizeChangedEvent().RemoveListener(&m_editorSizeChanged);
  // Called in this body because virtual calls made from the base destructor no longer reach this
  // class's OnNativeDestroy.
  Close();
}

bool CPluginEditorWindow::SetEditor(Korva::Audio::Plugin::IPluginEditor* editor, const char* title)
{
  // Setting the same editor again must not add the listener twice.
  if (m_editor != editor)
  {
    if (m_editor != nullptr)
      m_editor->GetSizeChangedEvent().RemoveListener(&m_editorSizeChanged);
    m_editor = editor;
    if (m_editor != nullptr)
      m_editor->GetSizeChangedEvent().AddListener(&m_editorSizeChanged);
  }
  SetTitle(title != nullptr ? title : "");
  if (!HasNativeWindow() && !Create(static_cast<NG::INativeWindow*>(nullptr)))
    return false;
  OpenEditor();
  return true;
}

void CPluginEditorWindow::OpenEditor()
{
  // An editor already open is left alone, so repeated calls do no harm.
  if (m_editor == nullptr || m_editorOpen || m_editorHost.GetNativeView() == nullptr)
    return;
  m_editorOpen = m_editor->Open(m_editorHost.GetNativeView());
  const C2DSize size = m_editor->GetSize();
  if (m_editorOpen && size.width > 0 && size.height > 0)
    LayOutContent(size);
}

// m_editorSize stays as it was; the next OpenEditor takes the editor's new size.
void CPluginEditorWindow::CloseEditor()
{
  if (m_editor != nullptr && m_editorOpen)
    m_editor->Close();
  m_editorOpen = false;
}

// The menu bar keeps its height whatever the editor's size.
C2DSize CPluginEditorWindow::GetRoomForEditor() const
{
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  // Without a menu bar, a screen of 800 x 500 units leaves 792 x 460.
  return C2DSize(std::max(0, screen.width - kFrameAllowanceWidth),
                 std::max(0, screen.height - kFrameAllowanceHeight - GetMenuBarHeight()));
}

double CPluginEditorWindow::GetScreenFitRatio() const
{
  const C2DSize room = GetRoomForEditor();
  // At least 1, so an empty size never divides by zero. A room of 792 x 460 and an editor of 990 x
  // 500 give min(0.8, 0.92) = 0.8; below 1 the editor does not fit.
  const double width = std::max(1, m_editorSize.width);
  const double height = std::max(1, m_editorSize.height);
  return std::min(room.width / width, room.height / height);
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
  const C2DSize size = m_editor != nullptr ? m_editor->GetSize() : C2DSize(0, 0);
  if (!m_editorOpen || size.width <= 0 || size.height <= 0 || size == m_editorSize)
    return;
  LayOutContent(size);
  // Comes after the layout, because it checks the frame the new size produced.
  KeepOnScreen();
}

// A window grown past the screen's right or bottom edge moves back, never
// past the screen's left or top edge: its title bar and menu stay in reach.
void CPluginEditorWindow::KeepOnScreen()
{
  NG::INativeWindow* native = GetNativeWindow();
  if (native == nullptr)
    return;
  const NG::SRect screen = NG::GetNativeGUI().GetPrimaryScreenFrame();
  NG::SRect frame = native->GetFrame();
  const int right = screen.x + screen.width - kFrameAllowanceWidth;
  const int bottom = screen.y + screen.height - kFrameAllowanceHeight;
  // With a right limit of 792, a frame 600 wide at 300 moves to 192; one 900 wide would land at
  // -108, and the outer max holds it at the screen's left edge.
  const int x = std::max(screen.x, std::min(frame.x, right - frame.width));
  const int y = std::max(screen.y, std::min(frame.y, bottom - frame.height));
  if (x == frame.x && y == frame.y)
    return;
  frame.x = x;
  frame.y = y;
  native->SetFrame(frame);
}

void CPluginEditorWindow::SetMenuBar(Korva::GUI::IMenu* menu, const char* applicationName)
{
  m_menuBar.SetMenu(menu, applicationName);
  // The bar's height may have changed; before creation, CreateNative accounts for it.
  if (HasNativeWindow())
    LayOutContent(m_editorSize);
}

bool CPluginEditorWindow::CreateNative(NG::INativeWindow* parent)
{
  SetSize(C2DSize(m_editorSize.width, m_editorSize.height + GetMenuBarHeight()));
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowMinimiseBox) &&
         CreateContent();
}

bool CPluginEditorWindow::CreateContent()
{
  if (!m_menuBar.Create(static_cast<Korva::GUI::IWindow&>(*this)) ||
      !m_editorHost.Create(static_cast<Korva::GUI::IWindow&>(*this)))
    return false;
  LayOutContent(m_editorSize);
  return true;
}

// The bar across the top (hidden without a menu), the editor under it; the
// window takes both.
void CPluginEditorWindow::LayOutContent(const C2DSize& editorSize)
{
  // Recorded first, so a size event during the layout would find no change and stop.
  m_editorSize = editorSize;
  const int bar = GetMenuBarHeight();
  m_menuBar.SetPosition(C2DPoint(0, 0));
  m_menuBar.SetSize(C2DSize(editorSize.width, Korva::GUI::CMenuBarWidget::kHeight));
  m_menuBar.Show(bar > 0);
  m_editorHost.SetPosition(C2DPoint(0, bar));
  m_editorHost.SetSize(editorSize);
  SetSize(C2DSize(editorSize.width, editorSize.height + bar));
}

void CPluginEditorWindow::OnNativeKeyEvent(const NG::SKeyEvent& event)
{
  if (!m_menuBar.HandleMenuKey(event) && !m_menuBar.HandleKeyEquivalent(event))
    CWindow::OnNativeKeyEvent(event);
}

// The editor lets go of its view before the window takes it down.
void CPluginEditorWindow::OnNativeDestroy()
{
  if (m_editor != nullptr && m_editorOpen)
    m_editor->Close();
  // Lets OpenEditor work again if the window is recreated.
  m_editorOpen = false;
  CWindow::OnNativeDestroy();
}
} // namespace KorvaExt::StandAlonePlugin
