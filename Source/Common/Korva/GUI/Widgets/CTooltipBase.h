#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/Interfaces/ISystemObject.h"
#include "Korva/GUI/Interfaces/IWidget.h"
#include "Korva/GUI/Native/CWidget.h"
#include "Platform/NativeGUI/RunLoop/RunLoopTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Korva::GUI::Widgets {

// Tooltips of a widget and of the widgets and light widgets inside it:
// areas, each a widget it covers (or the whole attached widget) with a
// text of its own or the tooltip's default one. While attached to a
// widget, a pointer that rests over an area for kDelayMs shows its text in
// a pop-up window drawn by the toolkit beside the pointer; moving off the
// area, a button or leaving the widget hides it. Areas stay across Detach
// for a later attachment. The attached and covered widgets must stay alive
// while attached (Detach before destroying them). GUI thread only.
class CTooltipBase : public virtual IChildCreate, public virtual ISystemObjectDestroy
{
public:
  static constexpr double kDelayMs = 600;
  using CText = Core::TIConstValue<const char*>;

  CTooltipBase(CText* defaultText, bool owned);
  ~CTooltipBase() override;
  CTooltipBase(const CTooltipBase&) = delete;
  CTooltipBase& operator=(const CTooltipBase&) = delete;

  // In a widget: an area for it (when none covers it yet) on its host.
  bool Create(IWidget& widget) override;
  // In a window: the window's content, whole.
  bool Create(IWindow& window) override;
  // The whole parent widget.
  bool CreateIn(IWidget& parent) override;
  // An area for a widget or light widget of the attached one.
  bool AddArea(IWidgetBase& covered, CText* text, bool owned);
  virtual void Detach();
  void DestroyNative() override { Detach(); }

  IWidget* GetAttachedWidget() const { return m_attached; }
  // The text shown at a point of the attached widget; empty for none.
  std::string GetTextAt(const Core::C2DPoint& point) const;
  // Shows the text of the point now (what the rest of the pointer does);
  // false when there is none.
  bool ShowAt(const Core::C2DPoint& point);
  void Hide();
  // The window of the tooltip on show, null while hidden.
  Platform::NativeGUI::INativeWindow* GetShownWindow() const;

private:
  struct SArea
  {
    Core::TOwnership<CText> text;
    IWidgetBase* covered = nullptr;
  };
  class CTipWindow;
  // The pointer over a system widget of an area goes to that widget's own
  // view, not to the attached one: its events are followed too, in the
  // attached widget's coordinates.
  class CWidgetListener
  {
  public:
    CWidgetListener(CTooltipBase& tooltip, IWidget& widget);
    ~CWidgetListener();
    CWidgetListener(const CWidgetListener&) = delete;
    CWidgetListener& operator=(const CWidgetListener&) = delete;
    IWidget& GetWidget() const { return m_widget; }

  private:
    void OnPosition(const Core::C2DPoint& point);
    void OnButton(const IMouseEvent& event) { m_tooltip.OnMouseButton(event); }
    void OnOver() { m_tooltip.OnMouseOverChanged(); }
    CTooltipBase& m_tooltip;
    IWidget& m_widget;
    Core::TArgCommand<CWidgetListener, const Core::C2DPoint&> m_position{this, &CWidgetListener::OnPosition};
    Core::TCommand<CWidgetListener> m_over{this, &CWidgetListener::OnOver};
    Core::TArgCommand<CWidgetListener, const IMouseEvent&> m_button{this, &CWidgetListener::OnButton};
  };
  void ListenTo(IWidgetBase* covered);
  bool IsPointerOver() const;

  bool Attach(IWidget& widget);
  bool Covers(const SArea& area, const Core::C2DPoint& point) const;
  const SArea* AreaAt(const Core::C2DPoint& point) const;
  bool HasAreaFor(const IWidgetBase* covered) const;
  void OnMousePosition(const Core::C2DPoint& point);
  void OnMouseOverChanged();
  void OnMouseButton(const IMouseEvent& event);
  void OnRest();
  void CancelTimer();

  Core::TOwnership<CText> m_defaultText;
  IWidget* m_attached = nullptr;
  std::vector<std::unique_ptr<SArea>> m_areas;
  std::unique_ptr<CTipWindow> m_window;
  std::vector<std::unique_ptr<CWidgetListener>> m_listeners;
  const SArea* m_shownArea = nullptr;
  Core::C2DPoint m_lastPoint;
  Platform::NativeGUI::RunLoopTimerId m_timer = 0;
  Core::TArgCommand<CTooltipBase, const Core::C2DPoint&> m_positionListener{this, &CTooltipBase::OnMousePosition};
  Core::TCommand<CTooltipBase> m_overListener{this, &CTooltipBase::OnMouseOverChanged};
  Core::TArgCommand<CTooltipBase, const IMouseEvent&> m_buttonListener{this, &CTooltipBase::OnMouseButton};
};

} // namespace Korva::GUI::Widgets
