/*
 * Applies a window's visibility, modality and stored position once its native window exists, and
 * follows changes made on the window itself. OnParentOpened replays the window's visibility
 * through SetVisible, which runs the inner open list and places the window before showing it. From
 * then on m_positioned lets OnWindowMoved write moves back into the stored position. When the
 * native window is destroyed, the controller waits for the parent to open again but keeps that
 * position.
 */
#include "Korva/AppEngine/SkinUI/CWindowController.h"

#include "Korva/AppEngine/SkinUI/SkinExposure.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CWindowBase.h"

#include <cmath>

namespace Korva::AppEngine {
namespace {
bool IsSet(double position)
{
  return position != CWindowController::kNotSet && !std::isnan(position);
}
} // namespace

CWindowController::CWindowController(GUI::IWindow* window) : m_window(window)
{
  m_openList.SetEnabled(false);
  if (m_window == nullptr)
    return;
  m_window->GetDestroyedEvent().AddListener(m_destroyedListener);
  m_window->GetVisibilityChangedEvent().AddListener(m_visibilityListener);
  m_window->GetRectChangedEvent().AddListener(m_movedListener);
}

CWindowController::~CWindowController()
{
  Disconnect();
}

void CWindowController::Disconnect()
{
  if (m_window == nullptr)
    return;
  m_window->GetDestroyedEvent().RemoveListener(&m_destroyedListener);
  m_window->GetVisibilityChangedEvent().RemoveListener(&m_visibilityListener);
  m_window->GetRectChangedEvent().RemoveListener(&m_movedListener);
  m_window = nullptr;
}

bool CWindowController::HasNativeWindow() const
{
  return m_window != nullptr && m_window->GetNativeWindow() != nullptr;
}

bool CWindowController::IsVisible() const
{
  return m_window != nullptr && m_window->IsVisible();
}

void CWindowController::PlaceWindow()
{
  // One missing coordinate is enough to centre the window; the given one then replaces its half.
  // With x 100.5 and y not set, a centred position of (400, 300) ends at (101, 300). Callers make
  // sure that m_window is not null.
  if (!IsSet(m_x) || !IsSet(m_y))
    GUI::CenterWindow(*m_window);
  Core::C2DPoint position = m_window->GetPosition();
  if (IsSet(m_x))
    position.SetX(RoundHalfAway(m_x));
  if (IsSet(m_y))
    position.SetY(RoundHalfAway(m_y));
  m_window->SetPosition(position);
}

void CWindowController::SetVisible(bool show)
{
  if (m_window == nullptr)
    return;
  const bool wasVisible = m_window->IsVisible();
  if (show && m_parentOpen)
  {
    if (!HasNativeWindow())
    {
      // Hidden once, silently, so that the show below is a change.
      m_notifyVisibility = false;
      m_window->Show(false);
      m_notifyVisibility = true;
    }
    // If there is still no native window after this step, the rest is not run and nothing is
    // placed; a later call can try again.
    m_openList.SetEnabled(true);
    (void)m_openList.ExecuteNext();
    if (HasNativeWindow())
    {
      (void)m_openList.Execute();
      PlaceWindow();
      m_positioned = true;
    }
  }
  if (HasNativeWindow())
    m_window->SetModalFromAnyThread(show && m_modal);
  // Also reached before the parent has opened: the window is told at once, and OnParentOpened
  // reads the wish back through IsVisible.
  m_window->Show(show);
  // Only a close forgets the positions, not the hide of a window that was
  // never shown (the skin opening).
  if (!show && wasVisible && m_resetPositionOnClose)
    ForgetPositions();
}

void CWindowController::SetModal(bool modal)
{
  if (modal == m_modal)
    return;
  m_modal = modal;
  // A hidden window is not made modal here; SetVisible applies m_modal at the next show.
  if (HasNativeWindow())
    m_window->SetModalFromAnyThread(m_window->IsVisible() && modal);
}

void CWindowController::SetHPosition(double x)
{
  if (x == m_x && !std::isnan(x))
    return;
  m_x = x;
  if (!ApplyPosition())
    m_hChanged.Notify();
}

void CWindowController::SetVPosition(double y)
{
  if (y == m_y && !std::isnan(y))
    return;
  m_y = y;
  if (!ApplyPosition())
    m_vChanged.Notify();
}

bool CWindowController::ApplyPosition()
{
  if (m_window == nullptr || !m_parentOpen || !m_window->IsVisible() || !HasNativeWindow())
    return false;
  const Core::C2DPoint before = m_window->GetPosition();
  // The moves of the placing itself (a centring first) are not the user's.
  m_positioned = false;
  PlaceWindow();
  m_positioned = true;
  // A move reaches the listeners through the window's moved event; a place
  // that changed nothing moved nothing.
  return m_window->GetPosition() != before;
}

bool CWindowController::OnParentOpened()
{
  m_parentOpen = true;
  if (m_window == nullptr)
    return true;
  SetVisible(m_window->IsVisible());
  // False keeps the entry in the parent's open list pending, so the opening is tried again.
  // Without a window there is nothing to wait for, hence true above.
  return HasNativeWindow();
}

void CWindowController::ForgetPositions()
{
  if (m_x != kNotSet)
  {
    // Stored before notifying, so listeners read kNotSet. A second call finds nothing set and
    // stays silent, which matters because one close can come here from both OnVisibilityChanged
    // and SetVisible.
    m_x = kNotSet;
    m_hChanged.Notify();
  }
  if (m_y != kNotSet)
  {
    m_y = kNotSet;
    m_vChanged.Notify();
  }
}

void CWindowController::OnNativeWindowDestroyed()
{
  m_openList.Reset();
  m_openList.SetEnabled(false);
  m_parentOpen = false;
  m_positioned = false;
}

void CWindowController::OnVisibilityChanged()
{
  // Covers a close made on the window itself, which does not pass through SetVisible.
  if (m_window != nullptr && !m_window->IsVisible() && m_resetPositionOnClose)
    ForgetPositions();
  if (m_notifyVisibility)
    m_visibilityChanged.Notify();
}

void CWindowController::OnWindowMoved()
{
  if (!m_positioned || m_window == nullptr)
    return;
  const Core::C2DPoint position = m_window->GetPosition();
  const double x = position.GetX();
  const double y = position.GetY();
  // Each event fires only for its own coordinate: a move from (10, 20) to (10, 35) notifies
  // m_vChanged alone.
  if (x != m_x)
  {
    m_x = x;
    m_hChanged.Notify();
  }
  if (y != m_y)
  {
    m_y = y;
    m_vChanged.Notify();
  }
}
} // namespace Korva::AppEngine
