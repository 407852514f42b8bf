#pragma once

#include "Korva/GUI/LightWidget/CLightWidgetInput.h"
#include "Korva/GUI/Native/CWidget.h"

namespace Korva::GUI {
class ILightWidget;

// The system widget that hosts one tree of light widgets in a native view
// (the skin editor, the light-widget dialogs): it keeps its size and
// enabled state equal to the root's, draws the root's tree graphics, and
// routes the view's input to the light widgets through the tree's input
// manager (CLightWidgetInput): the one under the mouse, the one holding the
// capture, the one with the focus, each in its own coordinates. GUI thread
// only.
class CLightWidgetAdapter : public CWidget, public virtual IWidgetEventsTarget
{
public:
  // Attaches the root (owned or not) and takes its size.
  CLightWidgetAdapter(ILightWidget* root, bool owned);
  ~CLightWidgetAdapter() override;

  ILightWidget* GetRoot() const { return m_root; }
  CLightWidgetInputManager& GetInputManager() { return m_input.GetInputManager(); }
  // Before content is rebuilt: input dropped, the root's children removed.
  void ReleaseInput() { m_input.ReleaseInput(); }

  bool AllowsFocusSteal() const override;
  void SetMouseSensitive(bool sensitive) override;
  bool IsMouseSensitive() const override;
  void SetCursor(const ICursor* cursor) override;
  ICursor* GetCursor() const override;
  bool IsPointInside(const Core::C2DPoint& point) override;
  void ResetMouseState() override;
  Graphics::I2DGraphics* GetLightWidgetHost() override;
  IWidgetEventsTarget& GetNativeEventsHandler() override { return *this; }
  IMouseTarget& GetMouseTarget() override { return m_input.GetMouseTarget(); }
  IKeyboardTarget& GetKeyboardTarget() override { return m_input.GetKeyboardTarget(); }

  // IWidgetEventsTarget
  void OnResized(const ISizeEvent& event) override;
  void OnMoved(const IPositionEvent&) override {}
  void OnEnable(const IEnableEvent& event) override;
  void OnOtherEvent(const IEvent&) override {}
  bool OnCreate(const IWindowCreateEvent&) override { return true; }
  void OnDestroy(const IEvent& event) override;
  void OnNativeEvent(const IEvent&) override {}

protected:
  bool CreateNative(IWidget& parent) override;

private:
  void OnRootSizeChanged();
  void OnRootEnabledChanged();

  ILightWidget* m_root;
  bool m_owned;
  CLightWidgetInput m_input;
  Core::TCommand<CLightWidgetAdapter> m_sizeListener{this, &CLightWidgetAdapter::OnRootSizeChanged};
  Core::TCommand<CLightWidgetAdapter> m_enabledListener{this, &CLightWidgetAdapter::OnRootEnabledChanged};
};

} // namespace Korva::GUI
