// The XY zoom selector: a dragged rectangle becomes zoom and offset values.
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelector.h"

#include "../../Graphics/RedrawRecorder.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;

// Binds six recorded parameters to a pad of 100 by 100 pixels, so a test can play mouse input and
// read back what was written. Pixels run from 0 to 99, hence the fractions of 99 in the expected
// values.
struct CZoomPad
{
  CZoomPad()
  {
    pad.GetXControl().ConnectControlled(&x.param);
    pad.GetYControl().ConnectControlled(&y.param);
    pad.GetXZoomControl().ConnectControlled(&xZoom.param);
    pad.GetYZoomControl().ConnectControlled(&yZoom.param);
    pad.GetXOffsetControl().ConnectControlled(&xOffset.param);
    pad.GetYOffsetControl().ConnectControlled(&yOffset.param);
    pad.SetSize(C2DSize(100, 100));
  }
  // Plays one gesture from press to release. Passing the same point twice gives an empty
  // rectangle, which the tests use as a click.
  void Drag(C2DPoint from, C2DPoint to)
  {
    GUI::IMouseTarget& mouse = *pad.GetMouseTarget();
    mouse.OnLeftButtonDown(CMouse(from));
    mouse.OnMouseDrag(CMouse(to));
    mouse.OnDragDetect(CMouse(to));
    mouse.OnLeftButtonUp(CMouse(to));
  }
  // The parameters stand before pad because members are destroyed in reverse order: pad goes
  // first, while the parameters its controls are connected to still exist.
  CRecordedParam x, y;
  CRecordedParam xZoom{Objects::kReal, 1, 100, 1}, yZoom{Objects::kReal, 1, 100, 1};
  CRecordedParam xOffset{Objects::kReal, 0, 1, 0}, yOffset{Objects::kReal, 0, 1, 0};
  CGUIXYZoomSelector pad;
};

TEST(ZoomSelector, ASelectionOfHalfTheViewZoomsByTwoAroundItsCentre)
{
  CZoomPad z;
  z.Drag(C2DPoint(25, 25), C2DPoint(75, 75));
  EXPECT_DOUBLE_EQ(z.xZoom.Value(), 2);
  EXPECT_DOUBLE_EQ(z.yZoom.Value(), 2);
  // The selection's centre, pixel 50, has the coordinate 50/99. At zoom 2 the offset that puts it
  // in the middle is (50/99 * 2 - 0.5) / (2 - 1) = 101/198.
  EXPECT_DOUBLE_EQ(z.xOffset.Value(), 101.0 / 198);
  // Rows count downwards but y grows upwards, so the same centre is 1 - 50/99 = 49/99 here, and
  // 49/99 * 2 - 0.5 = 97/198.
  EXPECT_DOUBLE_EQ(z.yOffset.Value(), 97.0 / 198);
  for (CRecordedParam* p : {&z.xZoom, &z.yZoom, &z.xOffset, &z.yOffset})
    EXPECT_EQ(p->Take(), "BE") << "one capture from press to release";
  EXPECT_DOUBLE_EQ(z.x.Value(), 75.0 / 99) << "the pointer is written as coordinates";
  EXPECT_EQ(z.pad.GetSelectorGraphics().GetSelection().size, C2DSize(0, 0)) << "hidden after the release";
}

TEST(ZoomSelector, AClickKeepsTheZoomAndCentresAZoomedView)
{
  CZoomPad z;
  z.Drag(C2DPoint(40, 40), C2DPoint(40, 40));
  EXPECT_DOUBLE_EQ(z.xZoom.Value(), 1);
  EXPECT_DOUBLE_EQ(z.xOffset.Value(), 0) << "unzoomed, nothing moves";
  // The coordinate controls and the zoom parameters both get 4, so the view and the stored values
  // agree before the click.
  z.pad.GetXControl().SetZoom(4);
  z.pad.GetYControl().SetZoom(4);
  z.xZoom.param.SetValue(4);
  z.yZoom.param.SetValue(4);
  z.Drag(C2DPoint(99, 0), C2DPoint(99, 0));
  EXPECT_DOUBLE_EQ(z.xZoom.Value(), 4);
  // The top right corner of the view at offset 0 lies at 1 on the zoomed
  // content's scale (zoom - 1 = 3 views beyond): the offset that brings it
  // to the middle at the same zoom is (1 * 4 / 4 - 0.5) / 3.
  EXPECT_DOUBLE_EQ(z.xOffset.Value(), 0.5 / 3);
  // Row 0 is the top edge, which is y = 1, so y gives the same result as x at pixel 99.
  EXPECT_DOUBLE_EQ(z.yOffset.Value(), 0.5 / 3);
}

TEST(ZoomSelector, RightClickAndTheResetKeyRestoreTheDefaults)
{
  CZoomPad z;
  z.Drag(C2DPoint(10, 10), C2DPoint(30, 60));
  EXPECT_NE(z.xZoom.Value(), 1);
  GUI::IMouseTarget& mouse = *z.pad.GetMouseTarget();
  mouse.OnRightButtonDown(CMouse(C2DPoint(5, 5)));
  mouse.OnRightButtonUp(CMouse(C2DPoint(5, 5)));
  for (CRecordedParam* p : {&z.xZoom, &z.yZoom, &z.xOffset, &z.yOffset})
  {
    // The two zooms rest at 1 and the two offsets at 0; the pointer comparison tells them apart.
    EXPECT_DOUBLE_EQ(p->Value(), p == &z.xZoom || p == &z.yZoom ? 1 : 0);
    (void)p->Take();
  }
  z.Drag(C2DPoint(10, 10), C2DPoint(30, 60));
  z.pad.GetSelectorMouseControl().SetResetModifierKey(GUI::Keys::kModifierCtrl);
  // An ordinary click would keep the zoom, as the test above shows; with the modifier held, the
  // same press and release resets it.
  mouse.OnLeftButtonDown(CMouse(C2DPoint(5, 5), {GUI::Keys::kModifierCtrl}));
  mouse.OnLeftButtonUp(CMouse(C2DPoint(5, 5), {GUI::Keys::kModifierCtrl}));
  EXPECT_DOUBLE_EQ(z.xZoom.Value(), 1);
  EXPECT_DOUBLE_EQ(z.yOffset.Value(), 0);
}

TEST(ZoomSelector, UnboundControlsAreSkippedAndTheSelectionRedrawsOldAndNew)
{
  CZoomPad z;
  z.pad.GetXZoomControl().Disconnect();
  z.pad.GetYOffsetControl().Disconnect();
  z.Drag(C2DPoint(25, 25), C2DPoint(75, 75));
  EXPECT_DOUBLE_EQ(z.xOffset.Value(), 101.0 / 198) << "the computed zoom still places the offset";
  EXPECT_DOUBLE_EQ(z.yZoom.Value(), 2);
  // The unbound offset control writes nothing, so the parameter keeps its starting value.
  EXPECT_DOUBLE_EQ(z.yOffset.Value(), 0);
  CGUIXYZoomSelectorGraphics& g = z.pad.GetSelectorGraphics();
  Graphics::Testing::CRedrawRecorder redraws;
  g.GetRedrawEvent().AddListener(redraws);
  g.SetSelection(Core::C2DRectangle(10, 10, 20, 20));
  g.SetSelection(Core::C2DRectangle(10, 10, 20, 20));
  g.SetSelection(Core::C2DRectangle(12, 10, -5, 20));
  // The last call accounts for two areas, its old and its new rectangle, so the first two calls
  // together add just two: setting the same rectangle again asks for no redraw.
  ASSERT_EQ(redraws.areas.size(), 4u);
  EXPECT_EQ(redraws.areas[2], Core::C2DRectangle(10, 10, 20, 20));
  // The negative width is stored as 0 and does not turn the rectangle round.
  EXPECT_EQ(redraws.areas[3], Core::C2DRectangle(12, 10, 0, 20));
  g.GetRedrawEvent().RemoveListener(&redraws);
  g.SetSelection(Core::C2DRectangle(2, 1, 4, 3));
  CRendering drawn(C2DSize(8, 6));
  drawn.Draw(g);
  bool opaque = false;
  EXPECT_EQ(drawn.At(2, 1, &opaque), CColor(255, 255, 255));
  EXPECT_TRUE(opaque);
  // The rectangle covers columns 2 to 5 and rows 1 to 3, so (2, 1) is its corner and (3, 2) lies
  // inside the one pixel wide outline.
  drawn.At(3, 2, &opaque);
  EXPECT_FALSE(opaque) << "an outline only";
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
