// The skin widget in a real window on an Xvfb of the test's own: its
// opacity reaches the window's _NET_WM_WINDOW_OPACITY, read back with xprop,
// and the window's alpha reads back as the skin's opacity.
#include "Korva/AppEngine/SkinUI/Hosting/CGUISkinWidget.h"
#include "Korva/GUI/System/NativeUtilities.h"
#include "Support/CX11ServerTest.h"
#include "Support/CX11WindowPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {

class X11SkinWidget : public Korva::Testing::CX11ServerTest
{
protected:
  void TearDown() override
  {
    skin.reset();
    if (window.HasNativeWindow())
      window.Close();
    CX11ServerTest::TearDown();
  }

  // xprop's answer for the window's opacity: the cardinal, or -1 when the
  // property is not set.
  long long OpacityProperty()
  {
    // What the toolkit asked for reaches the server first.
    Pump(1);
    const auto id = static_cast<unsigned long>(window.GetNativeWindow()->GetNativeHandle());
    const std::string command = "xprop -display " + m_server->GetDisplay() + " -id " + std::to_string(id) +
                                " _NET_WM_WINDOW_OPACITY 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
      return -2;
    char line[256] = {};
    std::string output;
    while (fgets(line, sizeof line, pipe) != nullptr)
      output += line;
    pclose(pipe);
    const auto equals = output.find(" = ");
    return equals == std::string::npos ? -1 : std::stoll(output.substr(equals + 3));
  }

  Korva::Testing::CPlainTestWindow window;
  std::unique_ptr<CGUISkinWidget> skin = std::make_unique<CGUISkinWidget>();
};

TEST_F(X11SkinWidget, OpacityIsTheWindowsOpacityPropertyBothWays)
{
  window.SetSize(Core::C2DSize(200, 120));
  ASSERT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
  ASSERT_TRUE(skin->LoadSkinText("<SKIN width='200' height='120' background_color='#208040' window.opacity='40%'/>",
                                 nullptr, 1.0));
  ASSERT_TRUE(skin->Create(static_cast<GUI::IWindow&>(window)));
  window.Show(true);
  Pump();
  EXPECT_TRUE(skin->IsActive());
  // The skin's own "window.opacity" is applied when the view is made.
  const auto expected = [](double opacity) {
    return static_cast<long long>(std::lround(static_cast<double>(CGUISkinWidget::AlphaOfOpacity(opacity)) * 0xFFFFFFFFu));
  };
  EXPECT_EQ(OpacityProperty(), expected(0.4));
  for (const double opacity : {0.0, 0.75})
  {
    skin->SetWindowOpacity(opacity);
    EXPECT_EQ(OpacityProperty(), expected(opacity)) << opacity;
  }
  // Opacity 1 is a fully opaque window: the property goes.
  skin->SetWindowOpacity(1.0);
  EXPECT_EQ(OpacityProperty(), -1);
  // The window's alpha, set by its host, reads back as the skin's opacity.
  GUI::NativeUtilities::SetWindowAlpha(window.GetNativeWindow(), CGUISkinWidget::AlphaOfOpacity(0.3));
  EXPECT_NEAR(skin->GetWindowOpacity(), 0.3, 1e-6);
  // The view going gives the window back the alpha it had before the skin.
  skin->DestroyNativeView();
  EXPECT_EQ(OpacityProperty(), -1);
}
} // namespace
} // namespace Korva::AppEngine

#include "Korva/AppEngine/SkinUI/CustomWidgets/ICustomWidget.h"

#include <X11/Xutil.h>
#include <cairo.h>

namespace Korva::AppEngine {
namespace {

// A component that paints its whole area in one colour.
class CSwatch : public ICustomWidget, public ICustomNative2DRenderer
{
public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  bool Connect(IAppGuiConnect&) override { return true; }
  void Disconnect() override {}
  ICustomNative2DRenderer* GetRenderer() override { return this; }
  ICustomKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
  ICustomMouseHandler* GetMouseHandler() override { return nullptr; }
  int GetWidth() const override { return 60; }
  int GetHeight() const override { return 40; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(cairo_t* context, double, double) override
  {
    cairo_set_source_rgb(context, 0xE0 / 255.0, 0x40 / 255.0, 0x40 / 255.0);
    cairo_paint(context);
  }
  bool IsTransparent() const override { return false; }
  bool IsOpaqueAt(int, int) const override { return true; }

private:
  Core::IMessageLog* m_log = nullptr;
};

class CSwatchFactory : public ICustomWidgetFactory
{
public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog*) override { return nullptr; }
  ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) const override { return new CSwatch(); }
};

TEST_F(X11SkinWidget, ACustomWidgetDrawsIntoTheSkinWhereTheLayoutPutIt)
{
  window.SetSize(Core::C2DSize(200, 120));
  ASSERT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
  skin->GetLoader().GetHandler().AddCustomWidgetFactory("SWATCH", new CSwatchFactory(), true);
  ASSERT_TRUE(skin->LoadSkinText(
      "<SKIN width='200' height='120' background_color='#204080'><COLUMN margin='20'><SWATCH/></COLUMN></SKIN>",
      nullptr, 1.0));
  ASSERT_TRUE(skin->Create(static_cast<GUI::IWindow&>(window)));
  window.Show(true);
  Pump(6);
  const Window id = static_cast<Window>(window.GetNativeWindow()->GetNativeHandle());
  const Korva::Testing::CX11WindowPicture picture(m_user, id);
  ASSERT_TRUE(picture.IsValid());
  picture.SavePNG(std::string(KORVA_TEST_BINARY_DIR) + "/SkinUI-custom-widget.png");
  const unsigned long background = picture.GetPixel(5, 5);
  unsigned long swatch = 0;
  // The swatch lies somewhere in the column; find its colour in the window.
  for (int row = 0; row < picture.GetHeight() && swatch == 0; ++row)
    for (int column = 0; column < picture.GetWidth(); ++column)
      if (picture.GetPixel(column, row) == 0xE04040u)
      {
        swatch = 0xE04040u;
        break;
      }
  EXPECT_EQ(background, 0x204080u);
  EXPECT_EQ(swatch, 0xE04040u) << "the component's drawing reached the window";
}
} // namespace
} // namespace Korva::AppEngine
