/*
 * Keeps a layout cell and its widget in step in both directions. Downwards, UpdateSize takes the
 * widget's size for the dimensions that no setter fixed, and Arrange shows, moves and sizes the
 * widget and arranges the nested cells inside it. Upwards, an active cell hears that its widget
 * changed size and adopts the new one. m_resizingWidget tells the two apart, so that a size the
 * cell sets itself is not taken for a resize from outside. Cells reckon in unscaled units and
 * widgets in scaled ones, hence the conversions between them.
 */
#include "Korva/GUI/CWidgetLayoutCell.h"

#include "Korva/Layout/LayoutArithmetic.h"

#include <algorithm>

namespace Korva::GUI {
using Layout::Round;
using Layout::ScaledSize;
using Layout::UnscaledSize;

namespace {
Core::C2DSize GraphicsSize(ILightWidget& widget)
{
  Graphics::I2DGraphics* graphics = widget.GetGraphics();
  return graphics != nullptr ? graphics->GetSize() : Core::C2DSize(0, 0);
}
} // namespace

// The explicit flags stay false here: the size passed in is only a start, which the widget may
// replace until a setter fixes a dimension.
CWidgetCellBase::CWidgetCellBase(IObject& widget, const Core::C2DSize& explicitSize, int hMargin, int vMargin,
                                 int spacing, Layout::ELayoutType type)
  : CGroupLayoutCell(explicitSize, hMargin, vMargin, spacing, type), m_widget(widget), m_visible(widget.IsVisible())
{
  SetAutoSize(false);
}

CWidgetCellBase::~CWidgetCellBase()
{
  // A cell destroyed while active still has its listener on the widget, so the widget must outlive
  // the cell.
  if (m_sizeListener != nullptr)
  {
    Core::ICommand* listener = m_sizeListener;
    m_widget.GetSizeChangedEvent().RemoveListener(listener);
    delete m_sizeListener;
  }
}

void CWidgetCellBase::SetExplicitSize(const Core::C2DSize& size)
{
  CGroupLayoutCell::SetExplicitSize(size);
  m_explicitWidthSet = true;
  m_explicitHeightSet = true;
}

void CWidgetCellBase::SetExplicitWidth(int width)
{
  CGroupLayoutCell::SetExplicitWidth(width);
  m_explicitWidthSet = true;
}

void CWidgetCellBase::SetExplicitHeight(int height)
{
  CGroupLayoutCell::SetExplicitHeight(height);
  m_explicitHeightSet = true;
}

// The cell listens to its widget only while active, so building a tree does
// not react to the widgets' initial sizes.
void CWidgetCellBase::SetActive(bool active, bool layoutNow)
{
  if (active && m_sizeListener == nullptr)
  {
    m_sizeListener = new Core::TCommand<CWidgetCellBase>(this, &CWidgetCellBase::OnWidgetSizeChanged);
    m_widget.GetSizeChangedEvent().AddListener(m_sizeListener);
  }
  else if (!active && m_sizeListener != nullptr)
  {
    m_widget.GetSizeChangedEvent().RemoveListener(static_cast<Core::ICommand*>(m_sizeListener));
    delete m_sizeListener;
    m_sizeListener = nullptr;
  }
  CGroupLayoutCell::SetActive(active, layoutNow);
}

void CWidgetCellBase::SetVisible(bool visible)
{
  m_visible = visible;
  if (ControlsVisibility())
    m_widget.Show(visible && IsDisplayedInHierarchy());
}

void CWidgetCellBase::UpdateShown(bool parentShown)
{
  const bool shown = parentShown && IsDisplayed();
  // m_visible hides this widget alone; the nested cells are told only whether the branch is shown.
  if (ControlsVisibility())
    m_widget.Show(m_visible && shown);
  CGroupLayoutCell::UpdateShown(shown);
}

void CWidgetCellBase::UpdateExplicitFromWidget()
{
  if (m_explicitWidthSet && m_explicitHeightSet)
    return;
  // With only the width fixed at 100 and a widget showing 140 by 30 at scale 1, the explicit size
  // becomes 100 by 30.
  const Core::C2DSize unscaled = UnscaledSize(GetWidgetContentSize(), GetAbsoluteScaling());
  Core::C2DSize explicitSize = GetExplicitSize();
  if (!m_explicitWidthSet)
    explicitSize.width = unscaled.width;
  if (!m_explicitHeightSet)
    explicitSize.height = unscaled.height;
  StoreExplicitSize(explicitSize);
}

Core::C2DSize CWidgetCellBase::ScaledCellSize() const
{
  const Core::C2DSize size = GetSize();
  return ScaledSize(Core::C2DSize(std::max(size.width, 0), std::max(size.height, 0)), GetAbsoluteScaling());
}

void CWidgetCellBase::SetWidgetSizeQuietly(const Core::C2DSize& size)
{
  // Covers only size events raised inside SetSize, since the flag falls right after it.
  m_resizingWidget = true;
  m_widget.SetSize(size);
  m_resizingWidget = false;
}

void CWidgetCellBase::Arrange(const Core::C2DDoublePoint& origin, const Core::C2DPoint& position)
{
  const bool shown = IsDisplayedInHierarchy();
  if (HidesWithBranch())
    m_widget.Show(shown && m_visible);
  else if (ControlsVisibility())
    m_widget.Show(shown && m_visible);
  if (!shown)
  {
    // A hidden branch is still arranged, at zero, but this widget keeps its place and size.
    CGroupLayoutCell::Arrange(Core::C2DDoublePoint(), Core::C2DPoint());
    return;
  }
  SetPositionAndClear(position);
  const double scaling = GetAbsoluteScaling();
  // Takes the cell's own scaling out of the absolute one before it is applied to the offset:
  // absolute 3 and own 1.5 give 2, so an offset of 10 moves the widget by 20. An own scaling of
  // zero cannot be divided by and counts as k = 1.
  const double k = GetScaling() == 0.0 ? 1.0 : scaling / GetScaling();
  const Core::C2DVector offset = GetOffset();
  if (MovesWidget())
    m_widget.SetPosition(Core::C2DPoint(Round(origin.x + k * offset.x), Round(origin.y + k * offset.y)));
  SetWidgetSizeQuietly(ScaledCellSize());
  // The nested cells get origins relative to the widget; the offset already
  // moved the widget and is taken back out.
  CGroupLayoutCell::Arrange(Core::C2DDoublePoint(-(k * offset.x), -(k * offset.y)), GetPosition());
  StoreOrigin(origin);
}

void CWidgetCellBase::OnWidgetSizeChanged()
{
  if (m_explicitWidthSet && m_explicitHeightSet && !m_resizeEnabled)
    return;
  const double scaling = GetAbsoluteScaling();
  if (m_resizeEnabled)
  {
    if (m_resizingWidget)
      return;
    SetFixedSize(UnscaledSize(m_widget.GetSize(), scaling));
    // The widget is put back to the clamped size.
    if (ScaledCellSize() != m_widget.GetSize())
      SetWidgetSizeQuietly(ScaledCellSize());
    return;
  }
  const Core::C2DSize widgetSize = UnscaledSize(m_widget.GetSize(), scaling);
  Core::C2DSize merged = widgetSize;
  const Core::C2DSize explicitSize = GetExplicitSize();
  if (m_explicitWidthSet)
    merged.width = explicitSize.width;
  if (m_explicitHeightSet)
    merged.height = explicitSize.height;
  if (m_resizingWidget)
  {
    OnResizingWidgetSize(widgetSize, merged);
    return;
  }
  // Calls the base setter directly: the override would mark both dimensions as fixed, and the cell
  // would stop following its widget.
  CGroupLayoutCell::SetExplicitSize(merged);
  const Layout::ILayoutOptions* own = GetOwnOptions();
  if (IsLayoutDirty() && (own == nullptr || own->GetFlex() == 0.0))
    UpdateSize();
  AfterExplicitSizeFollowed();
}

// The widget is dereferenced at once, so it must not be null.
CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type)
  : CWidgetCellBase(*widget, widget->GetSize(), hMargin, vMargin, spacing, type), m_systemWidget(*widget)
{
}

// An automatically sized widget is made as large as its content plus the
// part of the widget outside its client area.
void CWidgetLayoutCell::UpdateSize()
{
  UpdateExplicitFromWidget();
  CGroupLayoutCell::UpdateSize();
  const double scaling = GetAbsoluteScaling();
  const Core::C2DRectangle client = m_systemWidget.GetClientRect();
  const Core::C2DSize widgetSize = m_systemWidget.GetSize();
  const Core::C2DSize cell = ScaledSize(GetSize(), scaling);
  // For a widget 200 wide whose client area starts at 4 and is 180 wide, 200 - 184 leaves 16
  // beyond the client's far edge, so a cell of 150 gives 166. Without automatic width the cell's
  // own width stands.
  const int width = IsAutoWidth() ? widgetSize.width - (client.position.x + client.size.width) + cell.width : cell.width;
  const int height =
    IsAutoHeight() ? widgetSize.height - (client.position.y + client.size.height) + cell.height : cell.height;
  if (Core::C2DSize(width, height) == cell)
    return;
  SetSize(UnscaledSize(Core::C2DSize(width, height), scaling));
  ClearLayoutDirty();
}

void CWidgetLayoutCell::OnResizingWidgetSize(const Core::C2DSize& widgetSize, const Core::C2DSize&)
{
  StoreExplicitSize(widgetSize);
}

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               Layout::ELayoutType type)
  : CWidgetCellBase(*widget, GraphicsSize(*widget), hMargin, vMargin, spacing, type), m_lightWidget(*widget)
{
}

Core::C2DSize CLightWidgetLayoutCell::GetWidgetContentSize() const
{
  return GraphicsSize(m_lightWidget);
}

void CLightWidgetLayoutCell::UpdateSize()
{
  UpdateExplicitFromWidget();
  CGroupLayoutCell::UpdateSize();
}

void CLightWidgetLayoutCell::OnResizingWidgetSize(const Core::C2DSize&, const Core::C2DSize& merged)
{
  // Keeps a dimension that a setter fixed, where the system widget's cell takes the widget's size
  // whole.
  StoreExplicitSize(merged);
}

void CLightWidgetLayoutCell::AfterExplicitSizeFollowed()
{
  // A fixed dimension can leave the cell at another size than the widget was given from outside;
  // the widget is then put back, quietly, so that its answer is not followed again.
  if (ScaledCellSize() != Widget().GetSize())
    SetWidgetSizeQuietly(ScaledCellSize());
}

} // namespace Korva::GUI
