#include "KorvaExt/StandAlonePlugin/CPluginEditorWindow.h"

#include "Korva/Audio/Plugin/IPluginEditor.h"
#include "Platform/NativeGUI/INativeView.h"
#include "Platform/NativeGUI/INativeWindow.h"
#include "Platform/NativeGUI/NativeGUITypes.h"

namespace KorvaExt::StandAlonePlugin {
namespace NG = Korva::Platform::NativeGUI;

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
  if (m_editor != nullptr && !m_editorOpen)
  {
    m_editorOpen = m_editor->Open(&GetNativeWindow()->GetContentView());
    const Korva::Core::C2DSize size = m_editor->GetSize();
    if (m_editorOpen && size.width > 0 && size.height > 0)
      SetSize(size);
  }
  return true;
}

bool CPluginEditorWindow::CreateNative(NG::INativeWindow* parent)
{
  if (GetStoredSize().width <= 0 || GetStoredSize().height <= 0)
    SetSize(kDefaultContentSize);
  return CreateNativeWindow(parent, NG::kWindowTitleBar | NG::kWindowCloseBox | NG::kWindowMinimiseBox);
}

// The editor lets go of the content view before the window takes it down.
void CPluginEditorWindow::OnNativeDestroy()
{
  if (m_editor != nullptr && m_editorOpen)
    m_editor->Close();
  m_editorOpen = false;
  CWindow::OnNativeDestroy();
}
} // namespace KorvaExt::StandAlonePlugin
