#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"

#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/GUI/Interfaces/IWidget.h"

namespace Korva::Audio::PluginHost {
namespace {

// The generic skin editor of one plug-in, as the action owns it.
class CGenericPluginEditor : public AppEngine::HostingActions::IOwnedPluginEditor
{
public:
  CGenericPluginEditor(Plugin::IAudioPlugin& plugin, const char* skinPath, double scale) : m_editor(&plugin, scale)
  {
    m_editor.SetSkinFile(skinPath != nullptr ? skinPath : "");
  }
  Plugin::IPluginEditor& GetEditor() override { return *m_editor.GetEditor(); }

private:
  Plugin::CPluginSkinEditor m_editor;
};

} // namespace

CCellEditorWindow::CCellEditorWindow(GUI::IWidget* parent, Core::IMessageLog* log) : m_window(parent)
{
  m_window.SetMessageLog(log);
  m_window.GetClosedByUserEvent().AddListener(m_onClosedByUser);
  m_window.GetRectChangedEvent().AddListener(m_onMoved);
}

CCellEditorWindow::~CCellEditorWindow()
{
  m_window.GetClosedByUserEvent().RemoveListener(&m_onClosedByUser);
  m_window.GetRectChangedEvent().RemoveListener(&m_onMoved);
}

bool CCellEditorWindow::IsVisible() const
{
  return m_window.HasNativeWindow() && m_window.IsVisible();
}

// Over the window of the skin that opened it, where the user looks.
void CCellEditorWindow::Center()
{
  GUI::CenterWindowOn(m_window, m_window.GetParentWindow());
}

void CCellEditorWindow::SetEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* productInfo,
                                  GUI::IWidget* owner)
{
  m_window.SetOwner(owner);
  (void)m_window.SetEditorForOwner(editor, productInfo, owner);
}

void CCellEditorWindow::FollowOwnerWindow(GUI::IWidget* owner)
{
  m_window.SetOwner(owner);
  m_window.SetParentWindow(owner != nullptr ? owner->GetParentWindow() : nullptr);
}

AppEngine::HostingActions::IPluginEditorWindow* CCellEditorWindowFactory::CreateEditorWindow(GUI::IWidget* parent)
{
  return new CCellEditorWindow(parent, m_log);
}

AppEngine::HostingActions::IOwnedPluginEditor*
CCellEditorWindowFactory::CreateGenericEditor(Plugin::IAudioPlugin& plugin, const char* skinPath, double scale)
{
  return new CGenericPluginEditor(plugin, skinPath, scale);
}

} // namespace Korva::Audio::PluginHost
