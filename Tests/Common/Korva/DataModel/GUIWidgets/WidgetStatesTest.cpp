// The state values of pressable and display-only widgets, and the two image
// drawers that turn a state (and a value) into pixels.
#include "Korva/DataModel/GUIWidgets/States/CInactiveWidgetState.h"
#include "Korva/DataModel/GUIWidgets/States/CMultiBitmapLinearDrawer.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableImageWidgetGraphics.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"

#include "../../Graphics/RedrawRecorder.h"
#include "HostedWidget.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
using PushableWidget::EStateValue;

// Checks which state a pressable or inactive widget reports, and how two drawers turn a state, or
// a state and a value, into pixels, sizes, hits and redraw events. The first test drives a hosted
// light and reads the states built on it. The later ones skip the widget: they set a plain state
// value or the drawer itself, render into an image surface and compare colours. CTrack builds the
// linear drawer for its three tests. Redraw recorders are added after the first setup, so they see
// just the changes under test, and must be removed before they go out of scope.
TEST(CPushableWidgetState, DisabledWinsOverPushedAndPushedOverHoverAndFocus)
{
  auto* light = new GUI::Testing::CTestLight(C2DPoint(0, 0), C2DSize(40, 40));
  CHostedWidget hosted(light);
  CPushableWidgetState state(*light);
  CInactiveWidgetState inactive(*light);
  GUI::Testing::CCount pushedEvents(state.GetPushedChangedEvent());
  EXPECT_EQ(state.GetValue(), PushableWidget::kNormal);

  light->SetFocus(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::kFocused);
  hosted.Move(5, 5);
  EXPECT_EQ(state.GetValue(), PushableWidget::kHovered) << "hover over focus";
  state.SetPushed(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::kPushed);
  // Disabling only masks the push: nothing calls SetPushed(false) here, so the pushed state has to
  // come back once the light is enabled.
  light->SetEnabled(false);
  EXPECT_EQ(state.GetValue(), PushableWidget::kDisabled) << "disabled while held";
  EXPECT_EQ(inactive.GetValue(), InactiveWidget::kInactive);
  light->SetEnabled(true);
  EXPECT_EQ(state.GetValue(), PushableWidget::kPushed) << "still pushed when enabled again";
  EXPECT_EQ(inactive.GetValue(), InactiveWidget::kActive);
  // A repeated push raises no event. The single count belongs to the first SetPushed(true);
  // disabling and enabling in between must add none.
  state.SetPushed(true);
  EXPECT_EQ(pushedEvents.Take(), 1);
  // The mouse is still at (5, 5) and the focus is still set, so the release falls back to hovered,
  // not to focused or normal.
  state.SetPushed(false);
  EXPECT_EQ(state.GetValue(), PushableWidget::kHovered);
}

TEST(CPushableImageWidgetGraphics, ShowsTheImageOfTheStateAndRedrawsOnlyOnAChange)
{
  // Declared before graphics, so it is destroyed after the object built on it.
  Core::TValue<EStateValue> state;
  state.SetValue(PushableWidget::kNormal);
  CPushableImageWidgetGraphics graphics(state);
  for (int slot = 0; slot < PushableWidget::kStatesCount; ++slot)
    graphics.SetImage(slot, Solid(C2DSize(10, 8 + slot), CColor(slot * 50, 0, 0)), nullptr);
  // An image stored here would show up in the size below, which must be 10 by 12: the height comes
  // from the tallest valid slot, 8 + 4.
  graphics.SetImage(5, Solid(C2DSize(99, 99), CColor(0, 0, 0)), nullptr); // past the last: ignored
  graphics.SizeToImages();
  EXPECT_EQ(graphics.GetSize(), C2DSize(10, 12));

  Graphics::Testing::CRedrawRecorder redraws;
  graphics.GetRedrawEvent().AddListener(redraws);
  state.SetValue(PushableWidget::kNormal);
  EXPECT_TRUE(redraws.areas.empty());
  // Two real changes give two redraws. Each slot has its own height, yet the area checked is the
  // full 10 by 12, not the 10 by 8 of the normal image.
  state.SetValue(PushableWidget::kPushed);
  state.SetValue(PushableWidget::kNormal);
  // An assertion that stops the test, because the next line indexes the first area.
  ASSERT_EQ(redraws.areas.size(), 2u);
  EXPECT_EQ(redraws.areas[0], Core::C2DRectangle(0, 0, 10, 12));

  state.SetValue(PushableWidget::kPushed);
  CRendering picture(C2DSize(10, 12));
  picture.Draw(graphics);
  // The red level identifies the slot: 200 is 4 * 50, the image put in slot 4.
  EXPECT_EQ(picture.At(5, 5), CColor(200, 0, 0));
  // The recorder is destroyed before graphics, so leaving it registered would keep a dangling
  // listener in the event.
  graphics.GetRedrawEvent().RemoveListener(&redraws);
}

// The track under test: normal images blue, selected red, 4 state slots.
struct CTrack
{
  // Fills slot 0 alone of the four, which is enough while the state is left at its initial value.
  // With opaqueNormal false the normal image still paints blue but its mask refuses hits, so a hit
  // can only come from the selected image.
  CTrack(C2DSize size, bool horizontal, int before, int after, bool opaqueNormal = true)
  {
    drawer.GetNormalImages().SetCount(4);
    drawer.GetSelectedImages().SetCount(4);
    drawer.GetNormalImages().SetImage(0, Solid(size, CColor(0, 0, 255)),
                                      opaqueNormal ? nullptr : new CNoHitsMask);
    drawer.GetSelectedImages().SetImage(0, Solid(size, CColor(255, 0, 0)), nullptr);
    drawer.SizeToImages();
    drawer.SetHorizontal(horizontal);
    drawer.SetMarginBefore(before);
    drawer.SetMarginAfter(after);
  }
  // One letter per pixel along the axis: 's' selected (red), 'n' normal.
  std::string Along()
  {
    const C2DSize size = drawer.GetSize();
    CRendering picture(size);
    picture.Draw(drawer);
    std::string letters;
    const int length = drawer.IsHorizontal() ? size.width : size.height;
    for (int i = 0; i < length; ++i)
    {
      // Samples the middle of the cross axis. Any other colour, such as an unpainted or blended
      // pixel, becomes '?' and makes the comparison fail.
      const CColor colour = drawer.IsHorizontal() ? picture.At(i, size.height / 2) : picture.At(size.width / 2, i);
      letters += colour == CColor(255, 0, 0) ? 's' : colour == CColor(0, 0, 255) ? 'n' : '?';
    }
    return letters;
  }
  CMultiBitmapLinearDrawer drawer;
};

std::string Pixels(int count, char letter) { return std::string(static_cast<size_t>(count), letter); }

TEST(CMultiBitmapLinearDrawer, SplitsTheTrackAtTheValueWithItsMargins)
{
  struct CCase
  {
    const char* name;
    bool horizontal;
    bool reverse;
    float value;
    std::string along;            // left to right, or top to bottom
    Core::C2DRectangle selected;  // GetSelectedRect
  };
  // Margins of 10 at both ends leave 80 of the 100 pixels for the value: 0.5 gives 10 + 40 = 50,
  // and 0.25 gives 10 + 20 = 30, counted from the bottom when vertical, so the split is at y = 70.
  // Values 0 and 1 ignore the margins and select nothing or the whole track. Reverse keeps the
  // split and swaps the two sides.
  const CCase cases[] = {
      {"horizontal half", true, false, 0.5f, Pixels(50, 's') + Pixels(50, 'n'), {0, 0, 50, 6}},
      {"horizontal zero", true, false, 0.0f, Pixels(100, 'n'), {0, 0, 0, 6}},
      {"horizontal full", true, false, 1.0f, Pixels(100, 's'), {0, 0, 100, 6}},
      {"horizontal reverse", true, true, 0.5f, Pixels(50, 'n') + Pixels(50, 's'), {50, 0, 50, 6}},
      {"vertical quarter", false, false, 0.25f, Pixels(70, 'n') + Pixels(30, 's'), {0, 70, 6, 30}},
      {"vertical zero", false, false, 0.0f, Pixels(100, 'n'), {0, 100, 6, 0}},
      {"vertical reverse", false, true, 0.25f, Pixels(70, 's') + Pixels(30, 'n'), {0, 0, 6, 70}},
  };
  for (const CCase& c : cases)
  {
    CTrack track(c.horizontal ? C2DSize(100, 6) : C2DSize(6, 100), c.horizontal, 10, 10);
    track.drawer.SetReverse(c.reverse);
    track.drawer.SetValue(c.value);
    EXPECT_EQ(track.Along(), c.along) << c.name;
    EXPECT_EQ(track.drawer.GetSelectedRect(), c.selected) << c.name;
  }
}

TEST(CMultiBitmapLinearDrawer, RoundsTheFillHalfAwayFromZeroAndRedrawsOnlyOnChanges)
{
  // An odd length without margins puts the half at 40.5. Truncation or rounding to even would give
  // 40, so 41 pins down the rounding.
  CTrack track(C2DSize(81, 4), true, 0, 0);
  track.drawer.SetValue(0.5f);
  EXPECT_EQ(track.drawer.GetSelectedRect().GetWidth(), 41);

  Graphics::Testing::CRedrawRecorder redraws;
  track.drawer.GetRedrawEvent().AddListener(redraws);
  // These four calls repeat what is already set, reverse being off from the start, so none may
  // redraw.
  track.drawer.SetValue(0.5f);
  track.drawer.SetHorizontal(true);
  track.drawer.SetMarginBefore(0);
  track.drawer.SetReverse(false);
  EXPECT_TRUE(redraws.areas.empty());
  track.drawer.SetState(1);
  EXPECT_EQ(redraws.areas.size(), 1u);
  track.drawer.GetRedrawEvent().RemoveListener(&redraws);
}

// The hit test asks the image drawn at the point: on a vertical track the
// selected part lies at the bottom.
TEST(CMultiBitmapLinearDrawer, HitsTheImageDrawnAtThePoint)
{
  // A quarter of 100 pixels selects the bottom 25 rows, 75 to 99. Rows 74 and 75 test both sides
  // of the split.
  CTrack vertical(C2DSize(6, 100), false, 0, 0, /*opaqueNormal=*/false);
  vertical.drawer.SetValue(0.25f);
  EXPECT_TRUE(vertical.drawer.IsOpaqueAt(C2DPoint(3, 90)));
  EXPECT_FALSE(vertical.drawer.IsOpaqueAt(C2DPoint(3, 10)));
  EXPECT_FALSE(vertical.drawer.IsOpaqueAt(C2DPoint(3, 74)));
  EXPECT_TRUE(vertical.drawer.IsOpaqueAt(C2DPoint(3, 75)));

  // Horizontally the selected part starts at the left and covers columns 0 to 24, so 25 is the
  // first column of the normal image.
  CTrack horizontal(C2DSize(100, 6), true, 0, 0, false);
  horizontal.drawer.SetValue(0.25f);
  EXPECT_TRUE(horizontal.drawer.IsOpaqueAt(C2DPoint(24, 3)));
  EXPECT_FALSE(horizontal.drawer.IsOpaqueAt(C2DPoint(25, 3)));
  EXPECT_FALSE(horizontal.drawer.IsOpaqueAt(C2DPoint(100, 3))) << "outside";
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
