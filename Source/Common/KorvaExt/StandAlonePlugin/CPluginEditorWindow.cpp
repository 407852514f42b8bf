#include "KorvaExt/StandAlonePlugin/CPluginEditorWindow.h"

#include "Korva/Audio/Plugin/IPluginEditor.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;
using Korva::Core::C2DPoint;
using Korva::Core::C2DSize;

CPluginEditorWindow::~CPluginEditorWindow()
{
  Close();
}

bool CPluginEditorWindow::SetEditor(Korva::Audio::Plugin::IPluginEditor* editor, const char* title)
{
  m_editor = editor;
  SetTitle(title != nullptr ? title : "");
  if (!HasNativeWindow() && !Create(static_cast<NG::INativeWindow*>(nullptr)))
    return false;
  if (m_editor != nullptr && !m_editorOpen && m_editorHost.GetNativeView() != nullptr)
  {
    m_editorOpen = m_editor->Open(m_editorHost.GetNativeView());
    const C2DSize size = m_editor->GetSize();
    if (m_editorOpen && size.width > 0 && size.height > 0)
      LayOutContent(size);
  }
  return true;
}

void CPluginEditorWindow::SetMenuBar(Korva::GUI::IMenu* menu, const char* applicationName)
{
  m_menuBar.SetMenu(menu, applicationName);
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
  if (!m_menuBar.HandleKeyEquivalent(event))
    CWindow::OnNativeKeyEvent(event);
}

// The editor lets go of its view before the window takes it down.
void CPluginEditorWindow::OnNativeDestroy()
{
  if (m_editor != nullptr && m_editorOpen)
    m_editor->Close();
  m_editorOpen = false;
  CWindow::OnNativeDestroy();
}
} // namespace KorvaExt::StandAlonePlugin
