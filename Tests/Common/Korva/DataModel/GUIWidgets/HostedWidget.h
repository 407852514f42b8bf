#pragma once

// A widget under test inside a real light-widget tree: an off-screen key
// window holding a host whose root is 300 x 200, the widget at (20, 20).
// Pointer input goes through the host's routing as a user's would.

#include "../../GUI/LightWidgetTestSupport.h"
#include "../../GUI/OffscreenWidgets.h"

namespace Korva::DataModel::GUIWidgets::Testing {
namespace NG = Platform::NativeGUI;

class CHostedWidget
{
public:
  explicit CHostedWidget(GUI::CLightWidget* widget)
      : window(NG::GetNativeGUI().CreateWindow({0, 100, 400, 300}, 0)),
        host(new GUI::Testing::CTestLight(Core::C2DPoint(0, 0), Core::C2DSize(300, 200))), widget(*widget)
  {
    host.Create(&window->GetContentView());
    window->Show(true);
    window->MakeKey();
    host.Root().InsertChild(widget, true, nullptr);
    widget->SetPosition(Core::C2DPoint(20, 20));
  }
  ~CHostedWidget() { window->Close(); }
  CHostedWidget(const CHostedWidget&) = delete;
  CHostedWidget& operator=(const CHostedWidget&) = delete;

  // At a point of the widget.
  void Send(NG::EMouseEventKind kind, int x, int y, uint32_t buttons = 0, int button = 0)
  {
    host.View()->DispatchMouse(GUI::Testing::MouseAt(kind, x + 20, y + 20, buttons, button));
  }
  void Press(int x, int y) { Send(NG::EMouseEventKind::kButtonDown, x, y, NG::ButtonBit(0), 0); }
  void Release(int x, int y) { Send(NG::EMouseEventKind::kButtonUp, x, y, 0, 0); }
  void Move(int x, int y, bool held = false) { Send(NG::EMouseEventKind::kMove, x, y, held ? NG::ButtonBit(0) : 0); }

  NG::INativeWindow* window;
  GUI::Testing::CTestLightHost host;
  GUI::CLightWidget& widget;
};
} // namespace Korva::DataModel::GUIWidgets::Testing
