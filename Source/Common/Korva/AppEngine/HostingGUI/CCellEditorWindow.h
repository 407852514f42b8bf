#pragma once

#include "Korva/AppEngine/HostingActions/IPluginEditorWindow.h"
#include "Korva/AppEngine/HostingGUI/CPluginEditorWindow.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::Audio::PluginHost {

// A cell's editor window as the load-plug-in action drives it: the frame
// window of the plug-in's editor, child of the skin widget's window, telling
// the action when the user closed or moved it. Shown the first time, it
// steps aside (down and to the right) from where another cell's editor
// window stands or was put, so that an editor opened for a pasted cell
// never hides its source's. GUI thread only.
class CCellEditorWindow : public AppEngine::HostingActions::IPluginEditorWindow
{
public:
  // parent: the skin widget (may be null), which also receives the keys.
  explicit CCellEditorWindow(GUI::IWidget* parent, Core::IMessageLog* log = nullptr);
  CCellEditorWindow(const CCellEditorWindow&) = delete;
  CCellEditorWindow& operator=(const CCellEditorWindow&) = delete;
  ~CCellEditorWindow() override;

  Core::IEventProvider& GetClosedEvent() override { return m_closed; }
  Core::IEventProvider& GetMovedEvent() override { return m_moved; }
  void Show(bool show) override;
  bool IsVisible() const override;
  // Where the window stands with its desktop frame: the place to ask for to
  // have it back there, as the user left it, when it is made again.
  Core::C2DPoint GetPosition() const override;
  void SetPosition(const Core::C2DPoint& position) override;
  void Center() override;
  void BringToFront() override { m_window.BringToFront(); }
  void ShowTopmost() override { m_window.ShowTopmost(); }
  void SetEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* productInfo,
                 GUI::IWidget* owner) override;
  void SetTitleParts(const char* prefix, const char* suffix) override { m_window.SetTitleParts(prefix, suffix); }
  void FollowOwnerWindow(GUI::IWidget* owner) override;
  void Close() override { m_window.Close(); }

  CPluginEditorWindow& GetWindow() { return m_window; }

private:
  void OnClosedByUser() { m_closed.Notify(); }
  void OnMoved();
  void StepAsideFromOthers();
  bool StandsAt(const Core::C2DPoint& position) const;

  CPluginEditorWindow m_window;
  Core::CEventProvider m_closed;
  Core::CEventProvider m_moved;
  Core::TCommand<CCellEditorWindow> m_onClosedByUser{this, &CCellEditorWindow::OnClosedByUser};
  Core::TCommand<CCellEditorWindow> m_onMoved{this, &CCellEditorWindow::OnMoved};
  // Where the window stood (with its frame) when last seen, or was asked to
  // stand: where it comes back after its native window went.
  mutable Core::C2DPoint m_place{0, 0};
  // Whether the window was shown once, and where it was put then.
  bool m_placed = false;
  Core::C2DPoint m_placedAt{0, 0};
};

// Makes the cells' editor windows and the generic skin editors of plug-ins
// without an editor of their own. GUI thread only.
class CCellEditorWindowFactory : public AppEngine::HostingActions::IPluginEditorWindowFactory
{
public:
  // log (may be null, not owned) hears of editors that refuse to open.
  explicit CCellEditorWindowFactory(Core::IMessageLog* log = nullptr) : m_log(log) {}

  AppEngine::HostingActions::IPluginEditorWindow* CreateEditorWindow(GUI::IWidget* parent) override;
  AppEngine::HostingActions::IOwnedPluginEditor* CreateGenericEditor(Plugin::IAudioPlugin& plugin,
                                                                     const char* skinPath, double scale) override;

private:
  Core::IMessageLog* m_log;
};

} // namespace Korva::Audio::PluginHost
