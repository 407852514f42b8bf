// Tooltips of a skin shown in a real window on an Xvfb of the test's own:
// the widgets of one native view share one tooltip object, each showing its
// own text over its own area, once the skin opens.
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Korva/AppEngine/SkinUI/CSkinWidget.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/GUI/Interfaces/ILightWidget.h"
#include "Korva/AppEngine/SkinUI/CSkinTooltip.h"
#include "Support/CX11ServerTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace Korva::AppEngine {
namespace {

class X11Tooltips : public Korva::Testing::CX11ServerTest
{
protected:
  void SetUp() override
  {
    CX11ServerTest::SetUp();
    if (HasFatalFailure())
      return;
    window.SetSize(Core::C2DSize(320, 200));
    ASSERT_TRUE(window.Create(static_cast<Platform::NativeGUI::INativeWindow*>(nullptr)));
    host.SetSize(Core::C2DSize(320, 200));
    ASSERT_TRUE(host.Create(static_cast<GUI::IWindow&>(window)));
    window.Show(true);
    Pump();
  }
  void TearDown() override
  {
    loader.reset();
    skin.reset();
    if (window.HasNativeWindow())
      window.Close();
    CX11ServerTest::TearDown();
  }

  CoreUtilities::CMemMessageLog log;
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget host;
  CSkinParser parser{&log};
  std::unique_ptr<CSkinWidget> skin;
  std::unique_ptr<CSkinUIFactory> loader;
};

TEST_F(X11Tooltips, WidgetsOfOneViewShareOneTooltipWithTheirOwnTexts)
{
  skin = std::make_unique<CSkinWidget>(nullptr, &host, nullptr, nullptr, &log);
  loader = std::make_unique<CSkinUIFactory>(&log, &parser, skin.get(), nullptr, nullptr);
  ASSERT_TRUE(loader->LoadString("<SKIN width='320' height='200'><STRING id='s' default='from a string'/>"
                                 "<ROW><INVISIBLE_PARAM_KNOB width='40' height='40'><TOOLTIP text='first'/>"
                                 "</INVISIBLE_PARAM_KNOB>"
                                 "<INVISIBLE_PARAM_KNOB width='40' height='40'><TOOLTIP string_id='s'/>"
                                 "</INVISIBLE_PARAM_KNOB></ROW></SKIN>",
                                 nullptr));
  ASSERT_TRUE(skin->GetSkin().OpenWidgets());
  Pump(4);
  const auto& tooltips = loader->GetHandler().GetTooltips();
  ASSERT_EQ(tooltips.size(), 1u) << "shared by the level of the view";
  CSkinTooltip& tooltip = *tooltips[0];
  ASSERT_NE(tooltip.GetAttachedWidget(), nullptr);
  EXPECT_EQ(tooltip.GetPendingCount(), 0) << "every text has its area once opened";
  // Where the layout put the two knobs, side by side: each shows its own
  // text over 40 pixels, the rest of the view none.
  int first = 0, second = 0, lastFirst = -1, firstSecond = 1 << 20;
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 320; x += 2)
    {
      const std::string text = tooltip.GetTextAt(Core::C2DPoint(x, y));
      if (text == "first")
        ++first, lastFirst = std::max(lastFirst, x);
      else if (text == "from a string")
        ++second, firstSecond = std::min(firstSecond, x);
      else
        EXPECT_EQ(text, "") << x << "," << y;
    }
  EXPECT_EQ(first, 20 * 20);
  EXPECT_EQ(second, 20 * 20);
  EXPECT_LT(lastFirst, firstSecond) << "the first knob is on the left";
  EXPECT_EQ(tooltip.GetTextAt(Core::C2DPoint(1, 1)), "");
}
} // namespace
} // namespace Korva::AppEngine
