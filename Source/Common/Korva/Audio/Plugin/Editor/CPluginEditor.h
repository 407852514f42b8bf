#pragma once

#include "Korva/Audio/Plugin/Editor/IPluginEditor.h"

namespace Korva::Audio::Plugin {

class ICustomPluginGUI;

// The skin editor of a plug-in (not owned: the plug-in's internals own it)
// where a host expects a plug-in editor.
class CPluginEditor : public virtual IPluginEditor
{
public:
  explicit CPluginEditor(ICustomPluginGUI& editor) : m_editor(editor) {}
  CPluginEditor(const CPluginEditor&) = delete;
  CPluginEditor& operator=(const CPluginEditor&) = delete;

  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override;
  ~CPluginEditor() override = default;
  // Opens the editor in parentView and shows it.
  bool Open(void* parentView) override;
  void Close() override;
  bool SetScaleFactor(double factor) override;
  // The skin editor runs its own timers.
  void Idle() override {}

private:
  ICustomPluginGUI& m_editor;
};

} // namespace Korva::Audio::Plugin
