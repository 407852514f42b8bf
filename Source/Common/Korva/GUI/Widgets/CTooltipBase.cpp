/*
 * Shows a small pop-up text once the pointer has rested over an area of the attached widget. Moves
 * from the attached widget, and those passed on by the listeners of covered widgets, meet in
 * OnMousePosition, which restarts a run loop timer; when that fires, OnRest calls ShowAt with the
 * last point. Points travel between these methods in the attached widget's coordinates. Detach
 * drops the pop-up, the timer and the listeners but keeps the areas, and Attach builds the
 * listeners again from them.
 */
#include "Korva/GUI/Widgets/CTooltipBase.h"

#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Native/CWindowBase.h"
#include "Korva/GUI/Widgets/ControlPainter.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"
#include "Platform/NativeGUI/INativeGUI.h"
#include "Platform/NativeGUI/RunLoop/CRunLoop.h"

namespace Korva::GUI::Widgets {
namespace CP = ControlPainter;
namespace NG = Platform::NativeGUI;

namespace {
constexpr int kPadding = 4;

class CTipView : public CWidget
{
public:
  explicit CTipView(std::string text) : m_text(std::move(text)) {}

protected:
  bool CreateNative(IWidget& parent) override { return CreateNativeView(parent); }
  void DrawNative(cairo_t* context, const NG::SRect&) override
  {
    Graphics::CairoDrawSurface surface(context);
    const Core::C2DSize size = GetSize();
    const Core::C2DRectangle area(0, 0, size.width, size.height);
    CP::FillRect(surface, area, Core::CColor(255, 255, 225));
    CP::StrokeRect(surface, area, Core::CColor(120, 120, 120));
    CP::DrawText(surface, m_text.c_str(), Core::C2DRectangle(kPadding, 0, size.width, size.height), CP::EAlign::kLeft,
                 Core::CColor(0, 0, 0));
  }

private:
  std::string m_text;
};
} // namespace

// An override-redirect window that never takes the keys or the pointer.
class CTooltipBase::CTipWindow : public CWindow
{
public:
  CTipWindow(const std::string& text, const Core::C2DPoint& screen) : m_view(text)
  {
    // The measured width is rounded to a whole number, then gets the padding of both sides and 2
    // more: a text 50.3 wide gives 50 + 8 + 2 = 60. The height does not follow the text.
    const Core::C2DSize size(static_cast<int>(CP::MeasureTextWidth(text.c_str()) + 0.5) + 2 * kPadding + 2, 20);
    SetPosition(screen);
    SetSize(size);
    m_view.SetSize(size);
  }
  bool Open()
  {
    // The cast picks the overload of Create that takes a native parent. The view is created only
    // if the window was, since it needs the window as its parent.
    if (!Create(static_cast<NG::INativeWindow*>(nullptr)) || !m_view.Create(static_cast<IWindow&>(*this)))
      return false;
    GetNativeWindow()->SetLevel(1000);
    GetNativeWindow()->Show(true);
    return true;
  }

protected:
  bool CreateNative(NG::INativeWindow* parent) override
  {
    return CreateNativeWindow(parent, NG::kWindowPopUp | NG::kWindowBorderless);
  }

private:
  CTipView m_view;
};

// Subscribed for as long as the listener lives; the destructor takes the same three commands off
// again, so the widget has to outlive this object.
CTooltipBase::CWidgetListener::CWidgetListener(CTooltipBase& tooltip, IWidget& widget)
    : m_tooltip(tooltip), m_widget(widget)
{
  widget.GetMousePositionEvent().AddListener(&m_position);
  widget.GetMouseOverChangedEvent().AddListener(&m_over);
  widget.GetMouseButtonEvent().AddListener(&m_button);
}

CTooltipBase::CWidgetListener::~CWidgetListener()
{
  m_widget.GetMousePositionEvent().RemoveListener(&m_position);
  m_widget.GetMouseOverChangedEvent().RemoveListener(&m_over);
  m_widget.GetMouseButtonEvent().RemoveListener(&m_button);
}

void CTooltipBase::CWidgetListener::OnPosition(const Core::C2DPoint& point)
{
  if (m_tooltip.m_attached == nullptr)
    return;
  // Both origins are in window coordinates, so their difference moves the point into the attached
  // widget: (5, 5) in a widget at (110, 40), with the attached one at (100, 20), becomes (15, 25).
  const Core::C2DPoint origin = m_widget.GetPositionInWindow();
  const Core::C2DPoint base = m_tooltip.m_attached->GetPositionInWindow();
  m_tooltip.OnMousePosition(Core::C2DPoint(point.x + origin.x - base.x, point.y + origin.y - base.y));
}

// Only system widgets (with views of their own) need their own listener;
// light widgets' pointer reaches their host.
void CTooltipBase::ListenTo(IWidgetBase* covered)
{
  // The cast gives null for a covered object that is no IWidget, and for the null of an area over
  // the whole attached widget. The attached widget itself is left out because Attach subscribes to
  // it directly, and the loop below keeps a widget with several areas from reporting each event
  // twice.
  auto* widget = dynamic_cast<IWidget*>(covered);
  if (m_attached == nullptr || widget == nullptr || widget == m_attached)
    return;
  for (const std::unique_ptr<CWidgetListener>& listener : m_listeners)
    if (&listener->GetWidget() == widget)
      return;
  m_listeners.push_back(std::make_unique<CWidgetListener>(*this, *widget));
}

bool CTooltipBase::IsPointerOver() const
{
  if (m_attached != nullptr && m_attached->IsMouseOver())
    return true;
  for (const std::unique_ptr<CWidgetListener>& listener : m_listeners)
    if (listener->GetWidget().IsMouseOver())
      return true;
  return false;
}

CTooltipBase::CTooltipBase(CText* defaultText, bool owned)
    : m_defaultText(defaultText, owned ? Core::TOwnership<CText>::Owned : Core::TOwnership<CText>::Borrowed)
{
}

CTooltipBase::~CTooltipBase()
{
  Detach();
}

// An area with no covered widget spans the whole attached one, so it counts for whichever widget
// is asked about.
bool CTooltipBase::HasAreaFor(const IWidgetBase* covered) const
{
  for (const std::unique_ptr<SArea>& area : m_areas)
    if (area->covered == covered || area->covered == nullptr)
      return true;
  return false;
}

// The area is stored before the parent is looked up, so it stays for a later attachment even when
// a widget without a parent makes this return false. Its text is borrowed, as m_defaultText keeps
// whatever ownership there is.
bool CTooltipBase::Create(IWidget& widget)
{
  widget.SetMouseSensitive(true);
  if (!HasAreaFor(&widget))
  {
    auto area = std::make_unique<SArea>();
    area->text.Set(m_defaultText.Get(), Core::TOwnership<CText>::Borrowed);
    area->covered = &widget;
    m_areas.push_back(std::move(area));
  }
  IWidget* host = widget.GetParentWidget();
  return host != nullptr && Attach(*host);
}

bool CTooltipBase::CreateIn(IWidget& parent)
{
  parent.SetMouseSensitive(true);
  if (!HasAreaFor(&parent))
  {
    // The area's covered pointer stays null, which Covers takes as the whole attached widget.
    auto area = std::make_unique<SArea>();
    area->text.Set(m_defaultText.Get(), Core::TOwnership<CText>::Borrowed);
    m_areas.push_back(std::move(area));
  }
  return Attach(parent);
}

bool CTooltipBase::Create(IWindow& window)
{
  IWidget* content = window.GetContent();
  return content != nullptr && CreateIn(*content);
}

bool CTooltipBase::AddArea(IWidgetBase& covered, CText* text, bool owned)
{
  covered.SetMouseSensitive(true);
  auto area = std::make_unique<SArea>();
  area->text.Set(text, owned ? Core::TOwnership<CText>::Owned : Core::TOwnership<CText>::Borrowed);
  area->covered = &covered;
  m_areas.push_back(std::move(area));
  // Has no effect before an attachment; Attach goes through the stored areas and listens to their
  // widgets then.
  ListenTo(&covered);
  return true;
}

// Detaching first keeps the commands from being registered twice when the same widget is attached
// again. m_attached must be set before the loop, because ListenTo returns at once while it is
// null.
bool CTooltipBase::Attach(IWidget& widget)
{
  Detach();
  m_attached = &widget;
  widget.GetMousePositionEvent().AddListener(&m_positionListener);
  widget.GetMouseOverChangedEvent().AddListener(&m_overListener);
  widget.GetMouseButtonEvent().AddListener(&m_buttonListener);
  for (const std::unique_ptr<SArea>& area : m_areas)
    ListenTo(area->covered);
  return true;
}

// The timer's callback holds this object's address, so the destructor relies on the cancelling
// done here. Clearing the listeners unsubscribes them, which touches their widgets.
void CTooltipBase::Detach()
{
  Hide();
  CancelTimer();
  m_listeners.clear();
  if (m_attached == nullptr)
    return;
  m_attached->GetMousePositionEvent().RemoveListener(&m_positionListener);
  m_attached->GetMouseOverChangedEvent().RemoveListener(&m_overListener);
  m_attached->GetMouseButtonEvent().RemoveListener(&m_buttonListener);
  m_attached = nullptr;
}

// A covered widget's rectangle in the attached widget, visible and taking
// the point; the whole attached widget otherwise.
bool CTooltipBase::Covers(const SArea& area, const Core::C2DPoint& point) const
{
  if (m_attached == nullptr)
    return false;
  if (area.covered == nullptr)
    return m_attached->IsVisibleOnScreen() && m_attached->HitTest(point);
  // Takes the point into the covered widget by way of the window: with the attached widget at (10,
  // 10) and the covered one at (60, 30), the point (55, 25) becomes (5, 5). The right and bottom
  // edges are outside.
  const Core::C2DPoint origin = area.covered->GetPositionInWindow();
  const Core::C2DPoint base = m_attached->GetPositionInWindow();
  const Core::C2DPoint local(point.x + base.x - origin.x, point.y + base.y - origin.y);
  const Core::C2DSize size = area.covered->GetSize();
  return local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height &&
         area.covered->IsVisibleOnScreen() && area.covered->HitTest(local);
}

// The latest area added wins where areas overlap.
const CTooltipBase::SArea* CTooltipBase::AreaAt(const Core::C2DPoint& point) const
{
  for (auto area = m_areas.rbegin(); area != m_areas.rend(); ++area)
    if (Covers(**area, point))
      return area->get();
  return nullptr;
}

std::string CTooltipBase::GetTextAt(const Core::C2DPoint& point) const
{
  const SArea* area = AreaAt(point);
  if (area == nullptr)
    return {};
  // An area without a text object falls back to the default one, but an area whose own text is
  // empty or null shows nothing.
  const CText* text = area->text.Get() != nullptr ? area->text.Get() : m_defaultText.Get();
  const char* value = text != nullptr ? text->GetValue() : nullptr;
  return value != nullptr ? value : "";
}

NG::INativeWindow* CTooltipBase::GetShownWindow() const
{
  return m_window ? m_window->GetNativeWindow() : nullptr;
}

bool CTooltipBase::ShowAt(const Core::C2DPoint& point)
{
  Hide();
  const std::string text = GetTextAt(point);
  NG::INativeView* view = m_attached != nullptr ? m_attached->GetNativeView() : nullptr;
  if (text.empty() || view == nullptr)
    return false;
  const NG::SPoint screen = view->ConvertToScreen({point.x + 12, point.y + 18});
  m_window = std::make_unique<CTipWindow>(text, Core::C2DPoint(screen.x, screen.y));
  if (!m_window->Open())
  {
    m_window.reset();
    return false;
  }
  // Each area is allocated on its own, so this address stays good when AddArea makes the vector
  // grow.
  m_shownArea = AreaAt(point);
  return true;
}

void CTooltipBase::Hide()
{
  if (m_window)
    m_window->Close();
  m_window.reset();
  m_shownArea = nullptr;
}

void CTooltipBase::CancelTimer()
{
  if (m_timer != 0)
    NG::CRunLoop::GetMain().RemoveTimer(m_timer);
  m_timer = 0;
}

// The pointer rests where it last moved: each move starts the wait again.
void CTooltipBase::OnMousePosition(const Core::C2DPoint& point)
{
  m_lastPoint = point;
  // Within the shown area the tip stays where it opened and no timer starts. Crossing into another
  // area, or off them all, hides it and goes on to a fresh wait.
  if (m_window && AreaAt(point) != m_shownArea)
    Hide();
  if (m_window)
    return;
  CancelTimer();
  m_timer = NG::CRunLoop::GetMain().AddTimer([this] { OnRest(); }, NG::CRunLoop::NowMs() + kDelayMs, 0,
                                             NG::kRunLoopCommonModes);
}

void CTooltipBase::OnRest()
{
  // The timer has fired, so its id is forgotten before a later CancelTimer could pass it to
  // RemoveTimer. The pointer may have left during the wait, hence the check that follows.
  m_timer = 0;
  if (IsPointerOver())
    (void)ShowAt(m_lastPoint);
}

// The pointer can leave the attached widget for a covered one with a view of its own, so the tip
// goes only when none of the followed widgets has the pointer.
void CTooltipBase::OnMouseOverChanged()
{
  if (m_attached == nullptr || IsPointerOver())
    return;
  CancelTimer();
  Hide();
}

// Cancelling the wait as well keeps a tip from opening after a click until the pointer moves
// again.
void CTooltipBase::OnMouseButton(const IMouseEvent&)
{
  CancelTimer();
  Hide();
}

} // namespace Korva::GUI::Widgets
