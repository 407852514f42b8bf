#pragma once

#include "Korva/AppEngine/PluginEditor/CAudioPluginSkinGUI.h"
#include "Korva/Audio/Plugin/Editor/CGUIConnections.h"
#include "Korva/Audio/Plugin/Editor/CPluginEditor.h"

#include <memory>

namespace Korva::Audio::Plugin {

class IAudioPlugin;

// The skin editor of a hosted plug-in that has no editor of its own: a skin
// editor bound to the plug-in's product and processing information and to
// its processor's parameters, whose zoom always follows its host's, shown
// through an IPluginEditor facet.
// The plug-in is not owned and must outlive its binding.
class CPluginSkinEditor
{
public:
  // hostZoom: the host's zoom percentage x 0.01, or 1. host null: the skin
  // widget.
  CPluginSkinEditor(IAudioPlugin* plugin, double hostZoom, std::unique_ptr<IEditorSkinHost> host = nullptr);
  CPluginSkinEditor(const CPluginSkinEditor&) = delete;
  CPluginSkinEditor& operator=(const CPluginSkinEditor&) = delete;
  ~CPluginSkinEditor();

  // Nothing when unchanged; null disconnects.
  void SetPlugin(IAudioPlugin* plugin);
  IAudioPlugin* GetPlugin() const { return m_plugin; }
  void SetSkinFile(const char* path) { m_editor.SetSkinFile(path); }
  IPluginEditor* GetEditor() { return &m_facet; }
  CAudioPluginSkinGUI& GetSkinEditor() { return m_editor; }

private:
  CAudioPluginSkinGUI m_editor;
  CPluginEditor m_facet;
  CGUIConnections m_connections;
  IAudioPlugin* m_plugin = nullptr;
};

} // namespace Korva::Audio::Plugin
