#include "KorvaExt/VSTPlugin/CVSTPlugEditor.h"

#include "Korva/Audio/Plugin/Editor/ICustomPluginGUI.h"
#include "Korva/Core/Events/IEventProvider.h"
#include "Korva/GUI/Application/PluginHostGUI.h"
#include "Platform/NativeGUI/INativeView.h"

#include <algorithm>

namespace KorvaExt::VSTPlugin {
namespace {
int16_t ToRectField(int value)
{
  return static_cast<int16_t>(std::clamp(value, 0, 32767));
}
} // namespace

CVSTPlugEditor::CVSTPlugEditor(VST2::AEffect* effect, VST2::HostCallback host,
                               Korva::Audio::Plugin::ICustomPluginGUI& editor)
    : m_effect(effect), m_host(host), m_editor(editor)
{
  m_editor.GetSizeChangedEvent().AddListener(&m_sizeChanged);
}

CVSTPlugEditor::~CVSTPlugEditor()
{
  if (m_open || m_inPlaceholder)
    Close();
  m_editor.GetSizeChangedEvent().RemoveListener(&m_sizeChanged);
}

VST2::ERect* CVSTPlugEditor::GetRect()
{
  // Before the host's window the editor opens where it can learn its size.
  if (!m_open && !m_inPlaceholder)
    OpenInPlaceholder();
  // Opened nowhere (no display to be had), the editor has no size to tell.
  if (!m_open && !m_inPlaceholder)
    return nullptr;
  const Korva::Core::C2DSize size = m_editor.GetSize();
  m_reportedSize = size;
  m_rect = VST2::ERect{0, 0, ToRectField(static_cast<int>(size.height)), ToRectField(static_cast<int>(size.width))};
  return &m_rect;
}

void CVSTPlugEditor::OpenInPlaceholder()
{
  Korva::Platform::NativeGUI::INativeView* view = m_placeholder.GetView();
  m_inPlaceholder = view != nullptr && m_editor.Open(view);
}

bool CVSTPlugEditor::Open(void* parentWindow)
{
  if (parentWindow == nullptr || !Korva::GUI::EnsurePluginHostGUI())
    return false;
  if (m_open)
    Close();
  if (!m_parentView.Adopt(reinterpret_cast<uintptr_t>(parentWindow)) || !m_editor.Open(m_parentView.GetView()))
  {
    if (m_inPlaceholder)
      Close();
    ReleaseParentView();
    return false;
  }
  m_inPlaceholder = false;
  m_editor.Show(true);
  m_open = true;
  // A host that did not ask for the size first, or asked before the editor
  // could know it, learns it now.
  if (m_editor.GetSize() != m_reportedSize)
    OnSizeChanged();
  return true;
}

void CVSTPlugEditor::Close()
{
  m_editor.Close();
  ReleaseParentView();
  m_open = false;
  m_inPlaceholder = false;
}

void CVSTPlugEditor::Idle()
{
  if (m_open)
    Korva::GUI::DispatchPluginHostGUI();
}

void CVSTPlugEditor::ReleaseParentView()
{
  m_parentView.Release();
  Korva::GUI::FlushPluginHostGUI();
}

void CVSTPlugEditor::OnSizeChanged()
{
  if (!m_open || m_host == nullptr)
    return;
  const Korva::Core::C2DSize size = m_editor.GetSize();
  m_reportedSize = size;
  m_host(m_effect, VST2::audioMasterSizeWindow, static_cast<int32_t>(size.width),
         static_cast<intptr_t>(size.height), nullptr, 0.0f);
}

} // namespace KorvaExt::VSTPlugin
