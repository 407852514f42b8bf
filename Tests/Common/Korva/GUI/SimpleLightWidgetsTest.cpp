/*
 * Checks that the text, graphics and bitmap widgets take their size from what they show, and that
 * changes of size, colour or opacity reach those who depend on them. Where repainting matters, the
 * widget is put under a root inside a host with an off-screen view, whose recorded invalidations
 * are then compared. The other widgets are tested on their own, without a host.
 */
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"
#include "LightWidgetTestSupport.h"
#include "OffscreenWidgets.h"

#include <gtest/gtest.h>

#include <vector>

namespace Korva::GUI::LightWidgets {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
namespace NG = Platform::NativeGUI;

TEST(TextLightWidget, TakesTheSystemColoursAndFollowsItsTextWhenAutoSized)
{
  Testing::Offscreen().SetSystemColor(0, 0x302010);   // text: r 0x10, g 0x20, b 0x30
  Testing::Offscreen().SetSystemColor(3, 0xF0E0D0);   // control background
  // Made after both system colours are set, so that its text drawer can pick them up. Their low
  // byte is red, so 0xF0E0D0 reads as 0xD0, 0xE0, 0xF0.
  auto* label = new CTextLightWidget(/*transparent=*/false, /*autoSize=*/true);
  EXPECT_EQ(label->GetTextDrawer().GetTextColor(), Core::CColor(0x10, 0x20, 0x30));
  EXPECT_EQ(label->GetTextDrawer().GetBackgroundColor(), Core::CColor(0xD0, 0xE0, 0xF0));
  // The off-screen back end is shared, so the unusual colours are replaced before anything else
  // uses them.
  Testing::Offscreen().SetSystemColor(0, 0x000000);
  Testing::Offscreen().SetSystemColor(3, 0xFFFFFF);

  // Hosted, so that its invalidations reach a view.
  auto* root = new Testing::CTestLight(C2DPoint(0, 0), C2DSize(400, 100));
  root->InsertChild(label, true, nullptr);
  Testing::CTestLightHost host(root);
  host.Create(nullptr);
  label->SetPosition(C2DPoint(10, 10));
  label->GetText().SetValue("A");
  const C2DSize small = label->GetSize();
  (void)host.View()->TakeInvalidations();
  // Growing must invalidate the old and the new area, both in view coordinates and so offset by
  // the label's 10, 10.
  label->GetText().SetValue("A much longer label");
  const C2DSize large = label->GetSize();
  EXPECT_GT(large.width, small.width);
  std::vector<NG::SRect> invalidated = host.View()->TakeInvalidations();
  EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), NG::SRect{10, 10, small.width, small.height}),
            invalidated.end())
      << "the old area";
  EXPECT_NE(std::find(invalidated.begin(), invalidated.end(), NG::SRect{10, 10, large.width, large.height}),
            invalidated.end())
      << "the new area";
  label->GetText().SetValue("A");
  EXPECT_EQ(label->GetSize(), small) << "it shrinks back";
}

TEST(OpacityTextLightWidget, IsDrawnAtHalfOpacityWhileDisabled)
{
  COpacityTextLightWidget label(true, true);
  Testing::CCount changes(label.GetOpacityChangedEvent());
  label.SetEnabled(false);
  EXPECT_EQ(label.GetOpacity(), 0.5f);
  label.SetEnabled(false); // re-applied: no change
  EXPECT_EQ(changes.count, 1);
  label.SetEnabled(true);
  EXPECT_EQ(label.GetOpacity(), 1.0f);
}

TEST(GraphicsLightWidget, LeavesAGraphicsItDoesNotOwnAlive)
{
  // Declared outside the block so that it outlives the widget that borrows it.
  Testing::CTestGraphics graphics(C2DSize(12, 8), Core::CColor(1, 2, 3));
  {
    CGraphicsLightWidget widget(&graphics, false);
    EXPECT_EQ(widget.GetSize(), C2DSize(12, 8));
    widget.SetSize(C2DSize(20, 10));
    EXPECT_EQ(graphics.GetSize(), C2DSize(20, 10)) << "the widget's size is its graphics'";
  }
  graphics.SetColour(Core::CColor(4, 5, 6)); // its redraw event has no listener of the gone widget
  EXPECT_EQ(graphics.GetSize(), C2DSize(20, 10));
}

TEST(BitmapLightWidget, ShowsItsImageGraphics)
{
  CBitmapLightWidget widget;
  EXPECT_EQ(widget.GetSize(), C2DSize(0, 0));
  widget.GetImageGraphics().SetSize(C2DSize(30, 20));
  EXPECT_EQ(widget.GetSize(), C2DSize(30, 20));
  // The point lies within the 30 x 20 size, so it is the absent image that makes the test miss.
  EXPECT_FALSE(widget.HitTest(C2DPoint(5, 5))) << "no image: nothing is opaque";
}

} // namespace
} // namespace Korva::GUI::LightWidgets
