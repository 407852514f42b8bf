// Sliders and linear meters: the track-and-thumb geometry with its worked
// values, the minimal redraws, the jump of a press beside the thumb; image
// meters and momentary toggle switches.
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamLinearMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Linear/CSkinLinearParamSlider.h"

#include "../../Graphics/RedrawRecorder.h"
#include "HostedWidget.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
using Core::C2DDoublePoint;
using Core::C2DRectangle;
namespace Keys = GUI::Keys;

// Track images blue (normal) and red (selected), the thumb green, in every
// slot of the graphics.
template <typename TGraphics>
void FillImages(TGraphics& graphics, int slots, C2DSize track, C2DSize thumb, bool horizontal, int before, int after)
{
  // Slot 0 holds the disabled look; callers pass the number of slots their widget has, four for
  // the slider and two for the meter. A thumb of width 0 means no thumb, and its slots are left
  // without images.
  CMultiBitmapLinearDrawer& drawer = graphics.GetTrack();
  drawer.SetHorizontal(horizontal);
  drawer.SetMarginBefore(before);
  drawer.SetMarginAfter(after);
  for (int slot = 0; slot < slots; ++slot)
  {
    const unsigned char dim = slot == 0 ? 100 : 255; // the disabled look is darker
    drawer.GetNormalImages().SetImage(slot, Solid(track, CColor(0, 0, dim)), nullptr);
    drawer.GetSelectedImages().SetImage(slot, Solid(track, CColor(dim, 0, 0)), nullptr);
    if (thumb.width > 0)
      graphics.GetThumb().GetCatalog().SetImage(slot, Solid(thumb, CColor(0, dim, 0)), nullptr);
  }
  drawer.SizeToImages();
  graphics.GetThumb().SizeToImages();
  // Comes last because the widget's size is computed from the track and the thumb, which take
  // their own sizes from the images in the two calls before.
  graphics.SetSize(graphics.ComputeSize());
}

TEST(CSkinLinearParamSlider, PlacesTrackAndThumbAsWorkedOut)
{
  CRecordedParam param;
  CSkinLinearParamSlider slider(&param.param, nullptr);
  slider.SetHorizontal(true);
  CSkinParamLinearSliderGraphics& graphics = slider.GetSliderGraphics();
  FillImages(graphics, 4, C2DSize(200, 20), C2DSize(21, 31), true, 10, 10);
  slider.GetControl().SetPositionsCount(-1);
  // The thumb is 31 high and the track 20, so the track is moved down to lie along the thumb's
  // middle. Half the difference is 5.5, and the offset is 6.
  EXPECT_EQ(graphics.GetTrackOffset(), C2DDoublePoint(0, 6));
  EXPECT_EQ(graphics.ComputeSize(), C2DSize(200, 31));
  EXPECT_EQ(slider.GetSize(), C2DSize(200, 31));
  EXPECT_EQ(graphics.GetTrack().GetSize(), C2DSize(200, 20)) << "SetSize(ComputeSize) keeps the track";
  slider.GetControl().SetPosition(0.5);
  // The margins leave 200 - 10 - 10 = 180 pixels for the value. At 0.5 the thumb's centre is at 10
  // + 90 = 100, and as the thumb is 21 wide its left edge is 10 less. With the same 180 as the
  // pixel range of a drag, the thumb keeps up with the pointer.
  EXPECT_EQ(graphics.GetThumbPosition(), C2DDoublePoint(90, 0));
  EXPECT_EQ(slider.GetMouseControl().GetPixelRange(), 180) << "the track's value length";
  EXPECT_TRUE(graphics.IsTransparent()) << "the thumb sticks out";

  CRendering picture(C2DSize(200, 31));
  picture.Draw(graphics);
  EXPECT_EQ(picture.At(100, 15), CColor(0, 255, 0)) << "the thumb's centre at x = 100";
  EXPECT_EQ(picture.At(50, 15), CColor(255, 0, 0));
  EXPECT_EQ(picture.At(150, 15), CColor(0, 0, 255));
  EXPECT_FALSE(graphics.IsOpaqueAt(C2DPoint(50, 2))) << "above the track, beside the thumb";

  slider.GetControl().SetReverse(true); // the selected look runs from the thumb to the far end
  slider.GetControl().SetPosition(0.75);
  CRendering reversed(C2DSize(200, 31));
  reversed.Draw(graphics);
  EXPECT_EQ(reversed.At(20, 15), CColor(0, 0, 255));
  EXPECT_EQ(reversed.At(180, 15), CColor(255, 0, 0));
}

TEST(CSkinLinearParamSlider, APressBesideTheThumbJumpsThenDragsInTheSameCapture)
{
  CRecordedParam param;
  CSkinLinearParamSlider slider(&param.param, nullptr);
  slider.SetHorizontal(true);
  FillImages(slider.GetSliderGraphics(), 4, C2DSize(200, 20), C2DSize(21, 31), true, 10, 10);
  slider.GetControl().SetPositionsCount(-1);
  slider.GetControl().SetPosition(0.5);
  param.Take();
  GUI::IMouseTarget& mouse = *slider.GetMouseTarget();

  // The thumb covers 90 to 110, so 60 is beside it and the value jumps to (60 - 10) / 180. The
  // drag then goes on from there: 18 pixels more add 18 / 180 = 0.1, with no second capture.
  mouse.OnLeftButtonDown(CMouse({60, 15}));
  EXPECT_NEAR(param.Value(), 50.0 / 180, 1e-9);
  (void)mouse.OnDragDetect(CMouse({78, 15}));
  mouse.OnLeftButtonUp(CMouse({78, 15}));
  EXPECT_NEAR(param.Value(), 50.0 / 180 + 18.0 / 180, 1e-9);
  EXPECT_EQ(param.Take(), "BE");

  // Setting the position from code records no capture, so the "BEBE" at the end comes from the two
  // clicks alone.
  slider.GetControl().SetPosition(0.5);
  mouse.OnLeftButtonDown(CMouse({95, 15})); // on the thumb
  EXPECT_NEAR(param.Value(), 0.5, 1e-9) << "no jump";
  mouse.OnLeftButtonUp(CMouse({95, 15}));
  // The same point as the first press, but the reset modifier is looked at before the jump: the
  // value goes to the default, 0, and not to 50 / 180.
  mouse.OnLeftButtonDown(CMouse({60, 15}, {Keys::kModifierAlt}));
  EXPECT_NEAR(param.Value(), 0.0, 1e-9) << "a reset, not a jump";
  mouse.OnLeftButtonUp(CMouse({60, 15}));
  EXPECT_EQ(param.Take(), "BEBE");
}

TEST(CGUIImageParamLinearMeter, RedrawsOnlyWhatAValueChangeMoves)
{
  CRecordedParam param;
  CGUIImageParamLinearMeter meter(&param.param);
  meter.GetViewer().SetPositionsCount(-1);
  CGUIImageParamLinearMeterGraphics& graphics = meter.GetMeterGraphics();
  FillImages(graphics, 2, C2DSize(100, 8), C2DSize(), true, 0, 0);
  // Set before the recorder listens, so only the step from 0.2 to 0.3 is recorded. On a track 100
  // wide without margins the fill's end moves from 20 to 30, and just those 10 columns need
  // drawing.
  param.param.SetValue(0.2);
  Graphics::Testing::CRedrawRecorder redraws;
  graphics.GetRedrawEvent().AddListener(redraws);
  param.param.SetValue(0.3);
  std::vector<C2DRectangle> drawn;
  // Empty areas are passed over; they cost no drawing, and the test is about what is really
  // repainted.
  for (const C2DRectangle& area : redraws.areas)
    if (!area.IsEmpty())
      drawn.push_back(area);
  EXPECT_EQ(drawn, std::vector<C2DRectangle>{C2DRectangle(20, 0, 10, 8)}) << "the strip between the fill ends";
  // The recorder is destroyed before the meter, which is declared first, so it may not stay
  // registered.
  graphics.GetRedrawEvent().RemoveListener(&redraws);

  EXPECT_FALSE(meter.IsMouseSensitive());
  meter.SetEnabled(false);
  CRendering disabled(C2DSize(100, 8));
  disabled.Draw(graphics);
  EXPECT_EQ(disabled.At(10, 4), CColor(100, 0, 0)) << "the inactive images";
  meter.SetEnabled(true);
  CRendering enabled(C2DSize(100, 8));
  enabled.Draw(graphics);
  EXPECT_EQ(enabled.At(10, 4), CColor(255, 0, 0));
}

TEST(CGUIImageParamLinearMeter, AVerticalThumbTravelsFromTheBottomMarginToTheTopMargin)
{
  CRecordedParam param;
  CGUIImageParamLinearMeter meter(&param.param);
  meter.GetViewer().SetPositionsCount(-1);
  CGUIImageParamLinearMeterGraphics& graphics = meter.GetMeterGraphics();
  FillImages(graphics, 2, C2DSize(10, 100), C2DSize(10, 5), false, 10, 10);
  const double centre = 2; // (5 - 1) / 2
  param.param.SetValue(1);
  // The thumb's position is its top edge in the widget, so adding its centre and taking off the
  // track's offset gives the row on the track. The track is 100 high with margins of 10, hence
  // rows 10 for the value 1 and 100 - 10 - 1 = 89 for 0.
  EXPECT_EQ(graphics.GetThumbPosition().y + centre - graphics.GetTrackOffset().y, 10) << "at the top margin";
  param.param.SetValue(0);
  EXPECT_EQ(graphics.GetThumbPosition().y + centre - graphics.GetTrackOffset().y, 89)
      << "one pixel above the bottom margin";
}

TEST(CGUIImageParamMeter, ShowsTheFrameOfThePositionFromTheStripOfItsState)
{
  CRecordedParam param;
  CGUIImageParamMeter meter(&param.param);
  CGUIImageParamMeterGraphics& graphics = meter.GetMeterGraphics();
  graphics.SetImagesCount(32);
  // Slot 1 is the enabled look and slot 0 the disabled one. Grey against pure red tells which
  // strip a pixel came from, and the shade tells the frame.
  graphics.SetImage(1, new CStripImage(C2DSize(6, 6), 32, FrameGrey), nullptr);
  graphics.SetImage(0, new CStripImage(C2DSize(6, 6), 32, [](int f) { return CColor(f, 0, 0); }), nullptr);
  graphics.SizeToImages();
  param.param.SetValue(0.5);
  // With 32 frames the last index is 31: 0.5 * 31 = 15.5 is shown as 16, and below 0.25 * 31 =
  // 7.75 as 8.
  EXPECT_EQ(graphics.GetStrip().GetFrame(), 16);
  CRendering active(C2DSize(6, 6));
  active.Draw(graphics);
  EXPECT_EQ(active.At(3, 3), FrameGrey(16));
  meter.SetEnabled(false);
  CRendering inactive(C2DSize(6, 6));
  inactive.Draw(graphics);
  EXPECT_EQ(inactive.At(3, 3), CColor(16, 0, 0)) << "the same frame of the inactive strip";
  param.param.SetValue(0.25);
  CRendering moved(C2DSize(6, 6));
  moved.Draw(graphics);
  EXPECT_EQ(moved.At(3, 3), CColor(8, 0, 0)) << "a new value keeps the strip of the state";
  EXPECT_FALSE(meter.IsMouseSensitive());
}

// The switch in a hosted tree, so that leaving and entering with the button
// held come from the toolkit's routing.
struct CSwitchRig
{
  CSwitchRig() : toggle(new CGUIImageParamToggleSwitch(&param.param)), hosted(toggle)
  {
    // Every state gets an image, since hit tests go by the image of the current state. The size of
    // 20 x 20 also decides the points used in the tests: (5, 5) is on the switch and (40, 5) off
    // it.
    for (int state = 0; state < PushableWidget::kStatesCount; ++state)
      toggle->GetImages().SetImage(state, Solid(C2DSize(20, 20), CColor(state * 60, 0, 0)), nullptr);
    toggle->GetImages().SizeToImages();
    param.Take();
  }
  // The order matters: the switch is made from the parameter's address and the host from the
  // switch, and members are initialised in the order they are declared.
  CRecordedParam param;
  CGUIImageParamToggleSwitch* toggle;
  CHostedWidget hosted;
};

TEST(CGUIImageParamToggleSwitch, IsAtOneExactlyWhileHeld)
{
  CSwitchRig rig;
  rig.hosted.Move(5, 5);
  rig.hosted.Press(5, 5);
  EXPECT_EQ(rig.param.Value(), 1.0);
  EXPECT_EQ(rig.toggle->GetPushableState().GetValue(), PushableWidget::kPushed);
  rig.hosted.Release(5, 5);
  EXPECT_EQ(rig.param.Value(), 0.0);
  EXPECT_EQ(rig.toggle->GetPushableState().GetValue(), PushableWidget::kHovered);
  EXPECT_EQ(rig.param.Take(), "BE");

  // Out and back in with the button held: 1, 0, 1, and 0 at the release.
  rig.hosted.Press(5, 5);
  // Leaving with the button down lets the switch go and ends the capture; coming back starts a new
  // one. That is why one press and release gives "BEBE".
  rig.hosted.Move(40, 5, true);
  EXPECT_EQ(rig.param.Value(), 0.0);
  rig.hosted.Move(6, 5, true);
  EXPECT_EQ(rig.param.Value(), 1.0);
  rig.hosted.Release(6, 5);
  EXPECT_EQ(rig.param.Value(), 0.0);
  EXPECT_EQ(rig.param.Take(), "BEBE");

  // Released outside, then moved back in: it stays up.
  rig.hosted.Press(5, 5);
  rig.hosted.Move(40, 5, true);
  rig.hosted.Release(40, 5);
  // The button is no longer down, so entering is only hovering and must not press the switch
  // again.
  rig.hosted.Move(5, 5);
  EXPECT_EQ(rig.param.Value(), 0.0);
  EXPECT_EQ(rig.param.Take(), "BE");
}

TEST(CGUIImageParamToggleSwitch, KeysHoldItAndTheFocusGoingReleasesAKeysHold)
{
  CRecordedParam param;
  CGUIImageParamToggleSwitch toggle(&param.param);
  GUI::IKeyboardTarget& keys = *toggle.GetKeyboardTarget();
  EXPECT_FALSE(keys.HandlesKey(CKey('x')));
  for (const Keys::EVirtualKey key : {Keys::kKeyEnter, Keys::kKeyArrowUp, Keys::kKeyPageDown})
  {
    ASSERT_TRUE(keys.HandlesKey(CKey(key)));
    keys.OnKeyDown(CKey(key));
    // Holding a key sends repeated key downs. If each began a capture, the record below would hold
    // more than one "BE" for each of the three keys.
    keys.OnKeyDown(CKey(key)); // repeat: nothing more
    EXPECT_EQ(param.Value(), 1.0) << key;
    keys.OnKeyUp(CKey(key));
    EXPECT_EQ(param.Value(), 0.0) << key;
  }
  EXPECT_EQ(param.Take(), "BEBEBE");

  keys.OnKeyDown(CKey(Keys::kKeyEnter));
  keys.OnFocusLost(CNoEvent());
  EXPECT_EQ(param.Value(), 0.0) << "the key's release will go elsewhere";
  EXPECT_EQ(param.Take(), "BE");

  // Losing the keyboard focus ends only a hold that a key began. The mouse button's release still
  // reaches the switch, so its capture stays open until then.
  toggle.GetMouseTarget()->OnLeftButtonDown(CMouse({1, 1}));
  keys.OnFocusLost(CNoEvent());
  EXPECT_EQ(param.Value(), 1.0) << "a mouse hold waits for the button";
  toggle.GetMouseTarget()->OnLeftButtonUp(CMouse({1, 1}));
  EXPECT_EQ(param.Take(), "BE");

  toggle.GetUserControl().GetKeysSwitch().SetEnabled(false);
  EXPECT_FALSE(keys.HandlesKey(CKey(Keys::kKeyEnter)));
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
