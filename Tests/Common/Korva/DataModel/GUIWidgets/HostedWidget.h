#pragma once

// A widget under test inside a real light-widget tree: an off-screen key
// window holding the toolkit's light-widget adapter, whose root is 300 x 200,
// the widget at (20, 20). Pointer input goes through the native widget's and
// the tree's routing as a user's would (moves with a button held reach the
// drag detection).

#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"

#include "../../GUI/LightWidgetTestSupport.h"
#include "../../GUI/OffscreenWidgets.h"

namespace Korva::DataModel::GUIWidgets::Testing {
namespace NG = Platform::NativeGUI;

class CHostedWidget
{
public:
  explicit CHostedWidget(GUI::CLightWidget* widget)
      : window(NG::GetNativeGUI().CreateWindow({0, 100, 400, 300}, 0)),
        root(new GUI::Testing::CTestLight(Core::C2DPoint(0, 0), Core::C2DSize(300, 200))), adapter(root, true),
        widget(*widget)
  {
    host.Create(&window->GetContentView());
    host.SetSize(Core::C2DSize(300, 200));
    window->Show(true);
    window->MakeKey();
    root->InsertChild(widget, true, nullptr);
    widget->SetPosition(Core::C2DPoint(20, 20));
    (void)adapter.CreateIn(host);
  }
  ~CHostedWidget() { window->Close(); }
  CHostedWidget(const CHostedWidget&) = delete;
  CHostedWidget& operator=(const CHostedWidget&) = delete;

  NG::COffscreenView& View() { return *static_cast<NG::COffscreenView*>(adapter.GetNativeView()); }
  // At a point of the widget.
  void Send(NG::EMouseEventKind kind, int x, int y, uint32_t buttons = 0, int button = 0, int clicks = 0)
  {
    NG::SMouseEvent event = GUI::Testing::MouseAt(kind, x + 20, y + 20, buttons, button);
    event.clickCount = clicks;
    View().DispatchMouse(event);
  }
  // A first click's press and release (clicks 2 for a double click's).
  void Press(int x, int y, int clicks = 1) { Send(NG::EMouseEventKind::kButtonDown, x, y, NG::ButtonBit(0), 0, clicks); }
  void Release(int x, int y, int clicks = 1) { Send(NG::EMouseEventKind::kButtonUp, x, y, 0, 0, clicks); }
  void Move(int x, int y, bool held = false) { Send(NG::EMouseEventKind::kMove, x, y, held ? NG::ButtonBit(0) : 0); }

  NG::INativeWindow* window;
  GUI::Testing::CTestWidget host;
  GUI::Testing::CTestLight* root;
  GUI::CLightWidgetAdapter adapter;
  GUI::CLightWidget& widget;
};
} // namespace Korva::DataModel::GUIWidgets::Testing
