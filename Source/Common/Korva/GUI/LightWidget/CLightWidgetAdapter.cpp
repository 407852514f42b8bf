/*
 * Ties one tree of light widgets to a native view by passing state both ways. Changes of the
 * root's size or enabled flag arrive through two listeners and are applied to the system widget,
 * while the view's resize and enable events are written back to the root. The root must not be
 * null, and even an unowned one must outlive the adapter, whose destructor still calls it.
 */
#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"

#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/GUI/LightWidget/LightWidgetSearches.h"

namespace Korva::GUI {

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, bool owned)
    : m_root(root), m_owned(owned), m_input(*this, *root)
{
  // The view keeps what it drew from one display to the next.
  SetRefreshPriority(2);
  m_root->Attach(this, &m_input.GetInputManager());
  m_root->GetEnabledChangedEvent().AddListener(m_enabledListener);
  if (Graphics::I2DGraphics* graphics = m_root->GetTreeGraphics(); graphics != nullptr)
    graphics->GetSizeChangedEvent().AddListener(m_sizeListener);
  // The listeners report only later changes, so both handlers run once by hand to take over the
  // root's present state.
  OnRootEnabledChanged();
  OnRootSizeChanged();
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
  // Both listeners are members, so they leave the root's events first; an unowned root lives on
  // and would otherwise notify a destroyed adapter.
  m_root->GetEnabledChangedEvent().RemoveListener(&m_enabledListener);
  if (Graphics::I2DGraphics* graphics = m_root->GetTreeGraphics(); graphics != nullptr)
    graphics->GetSizeChangedEvent().RemoveListener(&m_sizeListener);
  if (HasNativeView())
    DestroyNativeView();
  m_root->SetParent(nullptr, true, nullptr);
  if (m_owned)
    delete m_root;
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
  if (Graphics::I2DGraphics* graphics = m_root->GetTreeGraphics(); graphics != nullptr)
    CWidget::SetSize(graphics->GetSize());
}

void CLightWidgetAdapter::OnRootEnabledChanged()
{
  SetEnabled(m_root->IsEnabled());
}

bool CLightWidgetAdapter::CreateNative(IWidget& parent)
{
  return CreateNativeView(parent);
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetLightWidgetHost()
{
  return m_root->GetTreeGraphics();
}

bool CLightWidgetAdapter::AllowsFocusSteal() const
{
  if (!CWidget::AllowsFocusSteal())
    return false;
  // A yes needs both the adapter and the focused light widget; with no focus in the tree the
  // adapter's own answer stands.
  const ILightWidget* focus = m_input.GetInputManager().GetFocus();
  return focus == nullptr || focus->AllowsFocusSteal();
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
  m_root->SetMouseSensitive(sensitive);
  CWidget::SetMouseSensitive(sensitive);
}

bool CLightWidgetAdapter::IsMouseSensitive() const
{
  // This can stay true after SetMouseSensitive(false), since a sensitive widget found in the tree
  // is enough.
  return CWidget::IsMouseSensitive() || LightWidgetSearches::HasMouseSensitiveWidget(*m_root);
}

void CLightWidgetAdapter::SetCursor(const ICursor* cursor)
{
  m_root->SetCursor(cursor);
}

ICursor* CLightWidgetAdapter::GetCursor() const
{
  // Answers for the hovered widget, not for the root that SetCursor writes to, so the two can
  // differ.
  ILightWidget* hovered = const_cast<CLightWidgetInput&>(m_input).GetMouseRouter().GetHovered();
  return hovered != nullptr ? hovered->GetCursor() : nullptr;
}

bool CLightWidgetAdapter::IsPointInside(const Core::C2DPoint& point)
{
  return IsMouseSensitive() && const_cast<CLightWidgetInput&>(m_input).GetMouseRouter().FindTargetAt(point) != nullptr;
}

void CLightWidgetAdapter::ResetMouseState()
{
  CWidget::ResetMouseState();
  m_input.ResetMouseState();
}

void CLightWidgetAdapter::OnResized(const ISizeEvent& event)
{
  if (Graphics::I2DGraphics* graphics = m_root->GetTreeGraphics(); graphics != nullptr)
    graphics->SetSize(event.GetSize());
}

void CLightWidgetAdapter::OnEnable(const IEnableEvent& event)
{
  m_root->SetEnabled(event.IsEnabled());
}

void CLightWidgetAdapter::OnDestroy(const IEvent&)
{
  m_input.OnDestroy();
}

} // namespace Korva::GUI
