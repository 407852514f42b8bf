#include "Korva/AppEngine/HostingGUI/CCellEditorWindow.h"

#include "Korva/AppEngine/PluginEditor/CPluginSkinEditor.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Platform/NativeGUI/INativeGUI.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The cells' editor windows alive (GUI thread only), for a new one to step
// aside from.
std::vector<const CCellEditorWindow*>& LiveWindows()
{
  static std::vector<const CCellEditorWindow*> windows;
  return windows;
}

// How far a window steps aside, and how near another one counts as the same
// place (a window manager puts a frame's top-left where a window was asked
// to stand, so the window itself lies a title bar lower).
constexpr int kCascadeStep = 30;
constexpr int kSamePlace = 8;

bool Near(const Core::C2DPoint& a, const Core::C2DPoint& b)
{
  return std::abs(a.GetX() - b.GetX()) < kSamePlace && std::abs(a.GetY() - b.GetY()) < kSamePlace;
}

} // namespace

CCellEditorWindow::CCellEditorWindow(GUI::IWidget* parent, Core::IMessageLog* log) : m_window(parent)
{
  m_window.SetMessageLog(log);
  m_window.GetClosedByUserEvent().AddListener(m_onClosedByUser);
  m_window.GetRectChangedEvent().AddListener(m_onMoved);
  LiveWindows().push_back(this);
}

CCellEditorWindow::~CCellEditorWindow()
{
  auto& live = LiveWindows();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_window.GetClosedByUserEvent().RemoveListener(&m_onClosedByUser);
  m_window.GetRectChangedEvent().RemoveListener(&m_onMoved);
}

Core::C2DPoint CCellEditorWindow::GetPosition() const
{
  if (const Platform::NativeGUI::INativeWindow* native = m_window.GetNativeWindow(); native != nullptr)
    m_place = GUI::NativeUtilities::FromNative(native->GetOuterOrigin());
  return m_place;
}

void CCellEditorWindow::SetPosition(const Core::C2DPoint& position)
{
  m_place = position;
  m_window.SetPosition(position);
}

void CCellEditorWindow::OnMoved()
{
  (void)GetPosition();
  m_moved.Notify();
}

void CCellEditorWindow::Show(bool show)
{
  if (show && !m_placed && m_window.HasNativeWindow())
  {
    StepAsideFromOthers();
    m_placed = true;
    m_placedAt = GetPosition();
  }
  m_window.Show(show);
}

// Another shown window stands, or was put, where this one is.
bool CCellEditorWindow::StandsAt(const Core::C2DPoint& position) const
{
  for (const CCellEditorWindow* other : LiveWindows())
    if (other != this && other->m_placed && other->IsVisible() &&
        (Near(other->m_placedAt, position) || Near(other->GetPosition(), position)))
      return true;
  return false;
}

// Down and to the right while the place is taken; past the screen's edge
// the steps start again from its top-left corner.
void CCellEditorWindow::StepAsideFromOthers()
{
  const Platform::NativeGUI::SRect screen = Platform::NativeGUI::GetNativeGUI().GetPrimaryScreenFrame();
  const Core::C2DSize size = m_window.GetSize();
  const Core::C2DPoint start = GetPosition();
  Core::C2DPoint position = start;
  constexpr int kMostSteps = 64;
  for (int step = 1; step <= kMostSteps && StandsAt(position); ++step)
  {
    position = Core::C2DPoint(position.GetX() + kCascadeStep, position.GetY() + kCascadeStep);
    if (position.GetX() + size.width > screen.x + screen.width || position.GetY() + size.height > screen.y + screen.height)
      position = Core::C2DPoint(screen.x + (step % 8) * kCascadeStep / 2, screen.y + (step % 8) * kCascadeStep / 2);
  }
  if (!(position == start))
    SetPosition(position);
}

bool CCellEditorWindow::IsVisible() const
{
  return m_window.HasNativeWindow() && m_window.IsVisible();
}

// Over the window of the skin that opened it, where the user looks.
void CCellEditorWindow::Center()
{
  GUI::CenterWindowOn(m_window, m_window.GetParentWindow());
  // Asked for now; the desktop's frame stands there once it answers.
  m_place = m_window.GetPosition();
}

void CCellEditorWindow::SetEditor(Plugin::IPluginEditor* editor, const DataModel::IConstObjectInfo* productInfo,
                                  GUI::IWidget* owner)
{
  m_window.SetOwner(owner);
  // A new native window stands where the last one stood with its frame, not
  // where its content was: made at its content's corner, a window manager
  // would put it a title bar lower at every reopening.
  const Core::C2DPoint place = GetPosition();
  if (m_window.HasNativeWindow())
    m_window.Close();
  m_window.SetPosition(place);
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
