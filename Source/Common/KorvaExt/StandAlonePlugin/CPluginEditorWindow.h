#pragma once

#include "Korva/Core/C2DSize.h"
#include "Korva/GUI/Native/CWindowBase.h"

namespace Korva::Audio::Plugin {
class IPluginEditor;
} // namespace Korva::Audio::Plugin

namespace KorvaExt::StandAlonePlugin {
// The standalone program's main window: a titled window that shows the
// plug-in's editor in its content view. A plug-in without an editor gets an
// empty content of the default size. GUI thread only.
class CPluginEditorWindow : public Korva::GUI::CWindow
{
public:
  static constexpr Korva::Core::C2DSize kDefaultContentSize{800, 600};

  CPluginEditorWindow() = default;
  ~CPluginEditorWindow() override;

  // Creates the native window at top level (once), titled, sized to the
  // editor, and opens the editor (null: none) in it. False when the native
  // window could not be made.
  bool SetEditor(Korva::Audio::Plugin::IPluginEditor* editor, const char* title);
  Korva::Audio::Plugin::IPluginEditor* GetEditor() const { return m_editor; }

protected:
  bool CreateNative(Korva::Platform::NativeGUI::INativeWindow* parent) override;
  void OnNativeDestroy() override;

private:
  Korva::Audio::Plugin::IPluginEditor* m_editor = nullptr;
  bool m_editorOpen = false;
};
} // namespace KorvaExt::StandAlonePlugin
