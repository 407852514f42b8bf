#pragma once

namespace Korva::Platform::NativeGUI {
class INativeView;
class INativeWindow;
} // namespace Korva::Platform::NativeGUI

namespace Korva::GUI {

// A hidden window of the plug-in's own that an editor is opened into when
// a host asks for the editor's size before it hands over its window: the
// editor then exists and knows its size, and opening it in the host's
// window later moves it there. Made at the first GetView, never shown,
// closed with this object. The GUI thread (the host's editor thread) only.
class CEditorPlaceholder
{
public:
  CEditorPlaceholder() = default;
  CEditorPlaceholder(const CEditorPlaceholder&) = delete;
  CEditorPlaceholder& operator=(const CEditorPlaceholder&) = delete;
  ~CEditorPlaceholder();

  // The hidden window's content view; null when no display can be had.
  Platform::NativeGUI::INativeView* GetView();

private:
  Platform::NativeGUI::INativeWindow* m_window = nullptr;
};

} // namespace Korva::GUI
