#pragma once

#include "Korva/Core/Geometry/C2DSize.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/GUI/Application/CEditorPlaceholder.h"
#include "Korva/GUI/Application/CHostParentView.h"
#include "Platform/VST2/VST2Interface.h"

namespace Korva::Audio::Plugin {
class ICustomPluginGUI;
} // namespace Korva::Audio::Plugin

namespace Korva::Platform::NativeGUI {
class INativeView;
} // namespace Korva::Platform::NativeGUI

namespace KorvaExt::VSTPlugin {

// The effect's editor: the plug-in's skin editor opened into the X11
// window the host gives with effEditOpen (a foreign view of our toolkit
// over it, on the display our toolkit opens for the first editor), its size
// answered to effEditGetRect and its size changes passed on as
// audioMasterSizeWindow. A size asked before effEditOpen opens the editor
// in a hidden window of our own first, so that the answer is its real size;
// effEditOpen moves it into the host's window. effEditIdle turns our run loop: the editor's X
// events, timers and posted work. Main thread (the host's editor thread). The editor is not owned (the plug-in internals own it) and
// must outlive this object.
class CVSTPlugEditor
{
public:
  CVSTPlugEditor(VST2::AEffect* effect, VST2::HostCallback host, Korva::Audio::Plugin::ICustomPluginGUI& editor);
  CVSTPlugEditor(const CVSTPlugEditor&) = delete;
  CVSTPlugEditor& operator=(const CVSTPlugEditor&) = delete;
  ~CVSTPlugEditor();

  // The editor's size; top and left are 0. The record stays valid until
  // the next call. Null when the editor cannot open (no display), as
  // effEditOpen then fails.
  VST2::ERect* GetRect();
  bool Open(void* parentWindow);
  void Close();
  bool IsOpen() const { return m_open; }
  // effEditIdle.
  void Idle();

private:
  void OnSizeChanged();
  void OpenInPlaceholder();
  void ReleaseParentView();

  VST2::AEffect* m_effect;
  VST2::HostCallback m_host;
  Korva::Audio::Plugin::ICustomPluginGUI& m_editor;
  bool m_open = false;
  // Opened in the placeholder for a size asked before effEditOpen.
  bool m_inPlaceholder = false;
  Korva::GUI::CEditorPlaceholder m_placeholder;
  // The size the host last got (answered or sent).
  Korva::Core::C2DSize m_reportedSize{0, 0};
  // Our view over the host's window while open (gone with the window when
  // the host destroys it first).
  Korva::GUI::CHostParentView m_parentView;
  VST2::ERect m_rect{};
  Korva::Core::TCommand<CVSTPlugEditor> m_sizeChanged{this, &CVSTPlugEditor::OnSizeChanged};
};

} // namespace KorvaExt::VSTPlugin
