#pragma once

#include "Korva/AppEngine/SkinUI/Hosting/CWidgetOpenList.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/IDisconnect.h"
#include "Korva/Core/Events/TCommand.h"

namespace Korva::GUI {
class IWindow;
} // namespace Korva::GUI

namespace Korva::AppEngine {

// Ties a skin window to the skin's open cycle: the window is created when
// its parent opens, shown and placed once it exists, and the elements
// inside it open when it is first shown (its own open list). It keeps the
// window's visibility, modality and screen position as the skin's objects
// see them.
//
// Positions are in screen pixels and may be negative (a screen left of or
// above the primary one); kNotSet means "let the system centre it". Both
// are kept as given and only rounded, half away from zero, when the window
// is placed.
//
// The window is not owned (the skin UI owns it); Disconnect lets go of it.
// GUI thread only.
class CWindowController : public virtual Core::IDisconnect
{
public:
  static constexpr double kNotSet = 9007199254740992.0; // 2^53

  explicit CWindowController(GUI::IWindow* window);
  CWindowController(const CWindowController&) = delete;
  CWindowController& operator=(const CWindowController&) = delete;
  ~CWindowController() override;

  CWidgetOpenList& GetOpenList() { return m_openList; }
  GUI::IWindow* GetWindow() const { return m_window; }

  void SetVisible(bool show);
  bool IsVisible() const;
  void SetModal(bool modal);
  bool IsModal() const { return m_modal; }
  void SetHPosition(double x);
  void SetVPosition(double y);
  double GetHPosition() const { return m_x; }
  double GetVPosition() const { return m_y; }
  void SetResetPositionOnClose(bool reset) { m_resetPositionOnClose = reset; }
  // Moves the window to its positions when it is open and shown; true when
  // it did.
  bool ApplyPosition();
  // Run by the parent's open list: true once the native window exists.
  bool OnParentOpened();
  bool HasParentOpened() const { return m_parentOpen; }

  Core::IEventProvider& GetHPositionChangedEvent() { return m_hChanged; }
  Core::IEventProvider& GetVPositionChangedEvent() { return m_vChanged; }
  Core::IEventProvider& GetVisibilityChangedEvent() { return m_visibilityChanged; }

  void Disconnect() override;

private:
  bool HasNativeWindow() const;
  void PlaceWindow();
  void ForgetPositions();
  void OnNativeWindowDestroyed();
  void OnVisibilityChanged();
  void OnWindowMoved();

  CWidgetOpenList m_openList{false};
  bool m_resetPositionOnClose = false;
  Core::CEventProvider m_hChanged;
  Core::CEventProvider m_vChanged;
  Core::CEventProvider m_visibilityChanged;
  bool m_modal = false;
  GUI::IWindow* m_window; // not owned; null once disconnected
  Core::TCommand<CWindowController> m_destroyedListener{this, &CWindowController::OnNativeWindowDestroyed};
  Core::TCommand<CWindowController> m_visibilityListener{this, &CWindowController::OnVisibilityChanged};
  Core::TCommand<CWindowController> m_movedListener{this, &CWindowController::OnWindowMoved};
  bool m_parentOpen = false;
  double m_x = kNotSet;
  double m_y = kNotSet;
  bool m_positioned = false;
  bool m_notifyVisibility = true;
};
} // namespace Korva::AppEngine
