/*
 * Binds a skin editor to a hosted plug-in by filling m_connections with pointers into the plug-in
 * and connecting the editor to that struct. The constructor settles the zoom behaviour before the
 * first connection, and the destructor disconnects through the same SetPlugin.
 */
#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"

#include "Korva/AppEngine/PluginEditor/CSkinWidgetEditorHost.h"
#include "Korva/Audio/Plugin/Processing/IAudioPlugin.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"

namespace Korva::Audio::Plugin {
namespace {

std::unique_ptr<IEditorSkinHost> HostOrWidget(std::unique_ptr<IEditorSkinHost> host)
{
  return host != nullptr ? std::move(host) : std::make_unique<CSkinWidgetEditorHost>();
}

} // namespace

CPluginSkinEditor::CPluginSkinEditor(IAudioPlugin* plugin, double hostZoom, std::unique_ptr<IEditorSkinHost> host)
    : m_editor(HostOrWidget(std::move(host))), m_facet(m_editor)
{
  m_editor.SetEmbedded(true);
  m_editor.SetHostZoom(hostZoom);
  m_editor.SetAlwaysApplyHostZoom(true);
  SetPlugin(plugin);
}

CPluginSkinEditor::~CPluginSkinEditor()
{
  // Disconnects while m_connections still exists: it is declared after m_editor, so it is
  // destroyed before the editor.
  SetPlugin(nullptr);
}

void CPluginSkinEditor::SetPlugin(IAudioPlugin* plugin)
{
  // m_plugin starts as null, so constructing with a null plug-in makes no Connect call.
  if (plugin == m_plugin)
    return;
  m_plugin = plugin;
  if (plugin == nullptr)
  {
    m_editor.Connect(nullptr);
    return;
  }
  m_connections.Reset();
  m_connections.productInfo = &plugin->GetProductInfo();
  m_connections.processInfo = &plugin->GetAudioProcessor().GetProcessInfo();
  // The skin's "dsp.input<n>" are the processor's parameters, its Bypass
  // first: without them a generic skin has nothing to show or to move.
  m_connections.inputParams = &plugin->GetAudioProcessor().GetParameters();
  m_editor.Connect(&m_connections);
}

} // namespace Korva::Audio::Plugin
