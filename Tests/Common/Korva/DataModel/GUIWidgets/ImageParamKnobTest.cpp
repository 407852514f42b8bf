// The knob's gestures against a real parameter control: each is one
// capture, with the worked values of the drag, fine drag, wheel and keys.
#include "Korva/DataModel/GUIWidgets/Knobs/CFineEditDialogSlot.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/Graphics/Resources/CGraphicResourcesManager.h"

#include "HostedWidget.h"
#include "Support/TestFolder.h"
#include "WidgetTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
using GUI::Keys::kModifierAlt;
using GUI::Keys::kModifierCtrl;
using GUI::Keys::kModifierShift;
namespace Keys = GUI::Keys;

// A knob over a real parameter, driven through its own targets with
// synthetic events.
struct CKnobRig
{
  // The default of 0.1 is neither end of the range nor a start value of the gestures, so a reset
  // cannot be mistaken for a value clamped at 0 or left unchanged.
  explicit CKnobRig(Objects::EParamType type = Objects::kReal, double min = 0, double max = 1,
                    double defaultValue = 0.1)
      : param(type, min, max, defaultValue), knob(&param.param, &timers)
  {
  }
  GUI::IMouseTarget& Mouse() { return *knob.GetMouseTarget(); }
  GUI::IKeyboardTarget& Keys() { return *knob.GetKeyboardTarget(); }
  void Down(int x, int y, std::vector<int> modifiers = {}) { Mouse().OnLeftButtonDown(CMouse({x, y}, modifiers)); }
  void Drag(int x, int y, std::vector<int> modifiers = {}) { (void)Mouse().OnDragDetect(CMouse({x, y}, modifiers)); }
  void Up(int x, int y) { Mouse().OnLeftButtonUp(CMouse({x, y})); }
  // Asks HandlesKey first and drops the key if the answer is no. That is how the case with the
  // keys switched off ends with no capture at all.
  void Key(const CKey& key)
  {
    if (Keys().HandlesKey(key))
      Keys().OnKeyDown(key);
  }
  void KeyUp(const CKey& key)
  {
    if (Keys().HandlesKey(key))
      Keys().OnKeyUp(key);
  }
  void Press(const CKey& key)
  {
    Key(key);
    KeyUp(key);
  }

  // The knob holds on to both the timers and the parameter, and its destructor may still end a
  // capture and cancel a timer. Members are destroyed in reverse order, so the knob has to stay
  // last.
  CManualTimers timers;
  CRecordedParam param;
  CGUIImageParamKnob knob;
};

// One row of a gesture table: the value before, the events, the value after and the captures
// recorded on the way. In captures, B is a capture's begin and E its end, so "BE" is exactly one
// complete gesture.
struct CGesture
{
  const char* name;
  double start;
  std::function<void(CKnobRig&)> run;
  double expected;
  const char* captures;
};

// Runs each gesture on a rig of its own, so no capture, timer or setting carries over to the next
// row. A positions count of -1 makes the knob continuous.
void RunGestures(const std::vector<CGesture>& gestures, int positions)
{
  for (const CGesture& gesture : gestures)
  {
    CKnobRig rig;
    rig.knob.GetControl().SetPositionsCount(positions);
    rig.param.param.SetValue(gesture.start);
    // Empties the record, so that whatever the setup left there is not counted with the gesture.
    rig.param.Take();
    gesture.run(rig);
    // A wheel gesture ends only when its timer runs out, 200 ms after the last notch by default.
    // Going 1000 ms on closes it before the captures are read; gestures that have already ended
    // are unaffected.
    rig.timers.Advance(1000);
    EXPECT_NEAR(rig.param.Value(), gesture.expected, 1e-9) << gesture.name;
    EXPECT_EQ(rig.param.Take(), gesture.captures) << gesture.name;
    EXPECT_FALSE(rig.knob.GetControl().IsCapturing()) << gesture.name;
  }
}

TEST(CGUIImageParamKnob, ContinuousGesturesAreOneCaptureEach)
{
  // The whole range takes 60 pixels, or 600 with shift. Up 30 pixels is 30 / 60 = 0.5, so 0.25
  // becomes 0.75; with shift it is 30 / 600 = 0.05, giving 0.3. Three wheel notches count as three
  // pixels, 3 / 60 = 0.05. In the last row the press takes over the wheel's open capture: 0.25 + 3
  // / 60 + 6 / 60 = 0.4, still with a single "BE".
  RunGestures(
      {
          {"drag up 30 of 60 pixels", 0.25, [](CKnobRig& r) { r.Down(5, 100), r.Drag(5, 85), r.Drag(5, 70), r.Up(5, 70); },
           0.75, "BE"},
          {"dragged past the top stays at 1", 0.25, [](CKnobRig& r) { r.Down(5, 100), r.Drag(5, 0), r.Up(5, 0); }, 1.0,
           "BE"},
          {"shift drag is ten times finer", 0.25,
           [](CKnobRig& r) { r.Down(5, 100, {kModifierShift}), r.Drag(5, 70, {kModifierShift}), r.Up(5, 70); }, 0.3,
           "BE"},
          {"shift pressed halfway goes on without a jump", 0.25,
           [](CKnobRig& r) {
             r.Down(5, 100), r.Drag(5, 85);                      // 0.5
             // Shift changes the scale while the pointer stays put. Measured from the press at the
             // fine scale, the value would drop to 0.25 + 15 / 600 = 0.275; the drag starts afresh
             // from 0.5 at this point instead.
             r.Drag(5, 85, {kModifierShift});                    // re-anchored, unchanged
             r.Drag(5, 55, {kModifierShift}), r.Up(5, 55);       // + 30 / 600
           },
           0.55, "BE"},
          {"horizontal drag", 0.25,
           [](CKnobRig& r) { r.knob.SetHorizontalDrag(true), r.Down(10, 5), r.Drag(40, 5), r.Up(40, 5); }, 0.75,
           "BE"},
          {"a pixel range of 0 drags nothing", 0.25,
           [](CKnobRig& r) { r.knob.SetPixelRange(0), r.Down(5, 100), r.Drag(5, 70), r.Up(5, 70); }, 0.25, "BE"},
          {"right click resets", 0.6,
           [](CKnobRig& r) {
             // The reset goes to the parameter's default, 0.1 in this rig, not to the lower end of
             // the range. It is a capture of its own, closed by the time the button is up.
             r.Mouse().OnRightButtonDown(CMouse({1, 1}));
             r.Mouse().OnRightButtonUp(CMouse({1, 1}));
           },
           0.1, "BE"},
          {"option click resets and starts no drag", 0.6,
           [](CKnobRig& r) { r.Down(5, 100, {kModifierAlt}), r.Drag(5, 50), r.Up(5, 50); }, 0.1, "BE"},
          {"control click with the control reset modifier", 0.6,
           [](CKnobRig& r) { r.knob.GetMouseControl().SetResetModifierKey(kModifierCtrl), r.Down(5, 5, {kModifierCtrl}), r.Up(5, 5); },
           0.1, "BE"},
          {"then an option click drags", 0.25,
           [](CKnobRig& r) {
             // There is one reset modifier at a time. Once it is control, option no longer resets,
             // and the press starts a drag at the normal scale: 30 / 60 on top of 0.25.
             r.knob.GetMouseControl().SetResetModifierKey(kModifierCtrl);
             r.Down(5, 100, {kModifierAlt}), r.Drag(5, 70, {kModifierAlt}), r.Up(5, 70);
           },
           0.75, "BE"},
          {"one wheel notch is one pixel", 0.25, [](CKnobRig& r) { r.Mouse().OnMouseWheel(CWheel(3)); }, 0.3, "BE"},
          {"reverse wheel", 0.25,
           [](CKnobRig& r) { r.knob.GetMouseControl().SetReverseMouseWheel(true), r.Mouse().OnMouseWheel(CWheel(3)); },
           0.2, "BE"},
          {"up arrow held then released", 0.25,
           [](CKnobRig& r) { r.Key(CKey(Keys::kKeyArrowUp)), r.Key(CKey(Keys::kKeyArrowUp)), r.KeyUp(CKey(Keys::kKeyArrowUp)); },
           0.25 + 2.0 / 60, "BE"},
          {"a key's capture ends with the focus", 0.25,
           [](CKnobRig& r) { r.Key(CKey(Keys::kKeyArrowDown)), r.Keys().OnFocusLost(CNoEvent()); }, 0.25 - 1.0 / 60,
           "BE"},
          {"d resets", 0.6, [](CKnobRig& r) { r.Key(CKey('d')), r.KeyUp(CKey('d')); }, 0.1, "BE"},
          {"keys off: nothing", 0.25,
           [](CKnobRig& r) { r.knob.GetKeyboardControl().SetEnabled(false), r.Press(CKey(Keys::kKeyArrowUp)); }, 0.25,
           ""},
          {"a wheel burst taken over by a press", 0.25,
           [](CKnobRig& r) { r.Mouse().OnMouseWheel(CWheel(3)), r.Down(5, 100), r.Drag(5, 94), r.Up(5, 94); },
           0.4, "BE"},
      },
      -1);
}

TEST(CGUIImageParamKnob, SteppedGesturesMoveOnePositionEach)
{
  // Five positions over 0..1 are 0.25 apart, so one step from 0.5 gives 0.75 or 0.25, and five
  // steps up stop at 1. On a reversed configuration the two kinds of key part ways: plus and minus
  // follow the value, the arrows follow the position.
  RunGestures(
      {
          {"wheel notch", 0.5, [](CKnobRig& r) { r.Mouse().OnMouseWheel(CWheel(1)); }, 0.75, "BE"},
          {"up arrow", 0.5, [](CKnobRig& r) { r.Press(CKey(Keys::kKeyArrowUp)); }, 0.75, "BE"},
          {"page up is five steps, clamped", 0.5, [](CKnobRig& r) { r.Press(CKey(Keys::kKeyPageUp)); }, 1.0, "BE"},
          {"minus", 0.5, [](CKnobRig& r) { r.Press(CKey('-')); }, 0.25, "BE"},
          {"plus on a reversed configuration steps the position down, the value up", 0.5,
           [](CKnobRig& r) { r.knob.GetControl().SetReverse(true), r.Press(CKey('+')); }, 0.75, "BE"},
          {"up arrow on a reversed configuration steps the position up, the value down", 0.5,
           [](CKnobRig& r) { r.knob.GetControl().SetReverse(true), r.Press(CKey(Keys::kKeyArrowUp)); }, 0.25, "BE"},
      },
      5);
}

// One position: nothing to step to, and no division by zero on the way.
TEST(CGUIImageParamKnob, ASinglePositionStepsNowhere)
{
  // The value has nowhere to go, yet the gesture still begins and ends a capture, hence "BE"
  // rather than an empty record.
  RunGestures(
      {
          {"wheel", 0.0, [](CKnobRig& r) { r.Mouse().OnMouseWheel(CWheel(4)); }, 0.0, "BE"},
          {"arrow", 0.0, [](CKnobRig& r) { r.Press(CKey(Keys::kKeyArrowUp)); }, 0.0, "BE"},
      },
      1);
  CKnobRig rig;
  // A count of 0 is taken as 1, the smallest stepped count. The notch that follows must leave a
  // real number for the position, although there are no steps between positions to divide by.
  rig.knob.GetControl().SetPositionsCount(0);
  EXPECT_EQ(rig.knob.GetControl().GetPositionsCount(), 1);
  rig.Mouse().OnMouseWheel(CWheel(1));
  EXPECT_FALSE(std::isnan(rig.knob.GetControl().GetPosition()));
}

TEST(CGUIImageParamKnob, AWheelBurstIsOneCaptureEndedAfterItsLastNotch)
{
  CKnobRig rig;
  rig.knob.GetControl().SetPositionsCount(-1);
  rig.param.param.SetValue(0.25);
  rig.param.Take();
  // Three turns of six notches, 50 ms apart, add up to 18 / 60 = 0.3, which takes 0.25 to 0.55.
  // The clock does not move after the last turn, so the 199 ms below count from that turn.
  for (int notch = 0; notch < 3; ++notch)
  {
    rig.Mouse().OnMouseWheel(CWheel(6));
    rig.timers.Advance(notch < 2 ? 50 : 0);
  }
  EXPECT_EQ(rig.param.Take(), "B");
  // Each notch puts the end off by restarting the one timer. A timer for each notch would leave
  // three pending here and end the capture too early.
  EXPECT_EQ(rig.timers.Pending(), 1);
  rig.timers.Advance(199);
  EXPECT_EQ(rig.param.Take(), "") << "199 ms after the last notch";
  rig.timers.Advance(1);
  EXPECT_EQ(rig.param.Take(), "E");
  EXPECT_NEAR(rig.param.Value(), 0.55, 1e-9);
  EXPECT_EQ(rig.timers.Pending(), 0);

  // With no delay there is no burst to hold together: each notch ends its capture at once and
  // needs no timer.
  rig.knob.GetMouseControl().SetWheelEndCaptureDelay(0);
  rig.Mouse().OnMouseWheel(CWheel(1));
  rig.Mouse().OnMouseWheel(CWheel(1));
  EXPECT_EQ(rig.param.Take(), "BEBE") << "delay 0: every notch its own gesture";
}

TEST(CGUIImageParamKnob, APendingBurstEndsWithTheKnob)
{
  // Timers and parameter live outside the inner block, so they can still be asked after the knob
  // is gone. Its destructor has to end the open capture and take back the timer, which would
  // otherwise fire for a knob that no longer exists.
  CManualTimers timers;
  CRecordedParam param;
  {
    CGUIImageParamKnob knob(&param.param, &timers);
    knob.GetMouseTarget()->OnMouseWheel(CWheel(1));
    EXPECT_EQ(timers.Pending(), 1);
  }
  EXPECT_EQ(param.Take(), "BE");
  EXPECT_EQ(timers.Pending(), 0);
}

TEST(CGUIImageParamKnob, DoubleClickAndEOpenTheFineEditDialogWhichHoldsTheGesture)
{
  CKnobRig rig;
  // A double click arrives as a plain press and release, then a double click event in place of the
  // second press, then a second release. The first click is a complete gesture by itself.
  rig.Down(5, 5);
  rig.Up(5, 5);
  EXPECT_EQ(rig.param.Take(), "BE");
  CFineEditDialogSlot& mouseDialog = rig.knob.GetMouseControl().GetFineEditDialog();
  rig.Mouse().OnLeftDoubleClick(CMouse({7, 9}));
  rig.Up(7, 9);
  EXPECT_TRUE(mouseDialog.IsOpen());
  EXPECT_EQ(rig.param.Take(), "B") << "the release leaves the open dialog's gesture";
  // The dialog is placed in screen coordinates, so the click at (7, 9) in the widget is moved by
  // the widget's own place on the screen. From the keyboard there is no click point, and the
  // corner is used.
  const C2DPoint screen = rig.knob.GetScreenPosition();
  EXPECT_EQ(mouseDialog.GetLastPoint(), C2DPoint(7 + screen.x, 9 + screen.y));
  mouseDialog.Close();
  EXPECT_EQ(rig.param.Take(), "E");

  CFineEditDialogSlot& keysDialog = rig.knob.GetKeyboardControl().GetFineEditDialog();
  rig.Press(CKey('e'));
  EXPECT_TRUE(keysDialog.IsOpen());
  EXPECT_EQ(keysDialog.GetLastPoint(), screen) << "at the widget's corner";
  keysDialog.Close();
  EXPECT_EQ(rig.param.Take(), "BE");

  rig.knob.GetMouseControl().SetFineEditEnabled(false);
  rig.knob.GetKeyboardControl().SetFineEditEnabled(false);
  rig.Mouse().OnLeftDoubleClick(CMouse({7, 9}));
  rig.Press(CKey('E'));
  // The counts stay at the one opening each dialog had above, so neither the double click nor the
  // key, here as a capital, opened anything.
  EXPECT_EQ(mouseDialog.GetOpenCount(), 1);
  EXPECT_EQ(keysDialog.GetOpenCount(), 1);
}

TEST(CGUIImageParamKnob, ShowsTheFrameOfThePositionAndThePushedStrip)
{
  CRecordedParam param;
  CGUIImageParamKnob knob(&param.param, nullptr);
  CParamKnobGraphics& graphics = knob.GetKnobGraphics();
  // Setting the number of frames also sets the control's positions count, which is checked below.
  // A test that wants another count has to set it after this call.
  graphics.SetImagesCount(64);
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    graphics.SetImage(state, new CStripImage(C2DSize(8, 8), 64, [state](int f) {
                        return state == PushableWidget::kPushed ? CColor(255, 0, 0) : FrameGrey(f);
                      }),
                      nullptr);
  graphics.SizeToImages();
  EXPECT_EQ(knob.GetSize(), C2DSize(8, 8));
  EXPECT_EQ(knob.GetControl().GetPositionsCount(), 64);
  // The frame is the position times 63, the last frame's index, rounded to the nearest: 0.5 gives
  // 31.5 and so 32, 0.25 gives 15.75 and so 16.
  const struct
  {
    double position;
    int frame;
  } frames[] = {{0.0, 0}, {0.5, 32}, {1.0, 63}, {0.25, 16}};
  for (const auto& c : frames)
  {
    knob.GetControl().SetPosition(c.position);
    EXPECT_EQ(graphics.GetStrip().GetFrame(), c.frame) << c.position;
    CRendering picture(C2DSize(8, 8));
    picture.Draw(graphics);
    EXPECT_EQ(picture.At(4, 4), FrameGrey(c.frame)) << c.position;
  }
  knob.GetPushableState().SetPushed(true);
  CRendering pushed(C2DSize(8, 8));
  pushed.Draw(graphics);
  EXPECT_EQ(pushed.At(4, 4), CColor(255, 0, 0));

  graphics.SetImagesCount(0);
  CRendering none(C2DSize(8, 8));
  none.Draw(graphics);
  // Starts as true, so the false expected below can only have come from the call.
  bool opaque = true;
  (void)none.At(4, 4, &opaque);
  EXPECT_FALSE(opaque) << "no frames, nothing drawn";
  EXPECT_FALSE(graphics.IsOpaqueAt(C2DPoint(4, 4)));
}

// Frame f of strip s, as the strip files below fill it.
CColor StripColour(int strip, int frame)
{
  // The largest values are 30 * 7 = 210, 60 + 60 * 3 = 240 and 200, and the smallest blue is 200 -
  // 40 * 3 = 80, so nothing wraps in the cast. Red tells the frame, green and blue the strip, so a
  // wrong frame and a wrong strip can be told apart.
  const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
  return CColor(byte(30 * frame), byte(60 + 60 * strip), byte(200 - 40 * strip));
}

// A PNG film strip of eight 10 x 10 frames stacked, in StripColour(strip, f).
std::string WriteStrip(const Korva::Testing::CTestFolder& folder, int strip)
{
  const std::string path = folder.Join("strip" + std::to_string(strip) + ".png");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 80);
  cairo_t* context = cairo_create(surface);
  for (int frame = 0; frame < 8; ++frame)
  {
    const CColor colour = StripColour(strip, frame);
    cairo_set_source_rgb(context, colour.GetRed() / 255.0, colour.GetGreen() / 255.0, colour.GetBlue() / 255.0);
    cairo_rectangle(context, 0, 10 * frame, 10, 10);
    cairo_fill(context);
  }
  cairo_destroy(context);
  // This has to be an EXPECT: googletest's ASSERT macros return without a value, which a function
  // returning a string cannot do.
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  return path;
}

// A tree paints the face from what the strip keeps of its image between
// frames: whatever changes the image shows at the next frame (a new image,
// the catalog's entry set directly, the other state's strip, the window's
// scale, the resource's own copy made for another scale meanwhile, no image).
TEST(CGUIImageParamKnob, ATreeShowsTheImageAsItIsAtEachFrame)
{
  const Korva::Testing::CTestFolder folder;
  Graphics::CGraphicResourcesManager manager;
  std::string strips[4];
  for (int strip = 0; strip < 4; ++strip)
    strips[strip] = WriteStrip(folder, strip);
  const auto resource = [&](int strip) { return manager.CreateImageResource(strips[strip].c_str(), 1.0); };
  CRecordedParam param(Objects::kReal, 0, 1, 0);
  auto* knob = new CGUIImageParamKnob(&param.param, nullptr);
  CParamKnobGraphics& face = knob->GetKnobGraphics();
  face.SetImagesCount(8);
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    face.SetImage(state, resource(state == PushableWidget::kPushed ? 3 : 0), nullptr);
  face.SizeToImages();
  CHostedWidget hosted(knob); // the knob at (20, 20)

  // One change, then the scale the window is rendered at and the strip and frame that must be
  // seen. The steps build on each other: the hosted knob keeps its images and position from one to
  // the next, so moving or removing a row alters what the later ones should expect.
  struct Step
  {
    const char* what;
    std::function<void()> change;
    double scale;
    int strip; // -1: no face drawn
    int frame;
  };
  const Step steps[] = {
      {"the first frame", [] {}, 1, 0, 0},
      {"a new value", [&] { knob->GetControl().SetPosition(5 / 7.0); }, 1, 0, 5},
      {"the image replaced", [&] { face.SetImage(PushableWidget::kNormal, resource(1), nullptr); }, 1, 1, 5},
      {"the catalog's entry set directly",
       [&] { face.GetStrip().GetCatalog().SetImage(PushableWidget::kNormal, resource(2), nullptr); }, 1, 2, 5},
      {"the pushed strip", [&] { knob->GetPushableState().SetPushed(true); }, 1, 3, 5},
      {"the normal strip again", [&] { knob->GetPushableState().SetPushed(false); }, 1, 2, 5},
      {"scale 2", [] {}, 2, 2, 5},
      {"the resource's copy for scale 1.5 made meanwhile",
       [&] {
         // Drawing the face at a third scale between two frames of the window makes the image
         // resource serve another size. The window's next frame must still show the picture for
         // scale 2.
         CRendering elsewhere(C2DSize(10, 10), 1.5);
         elsewhere.Draw(face);
       },
       2, 2, 5},
      {"a new value at scale 2", [&] { knob->GetControl().SetPosition(2 / 7.0); }, 2, 2, 2},
      {"scale 1 again", [] {}, 1, 2, 2},
      {"no image", [&] { face.GetStrip().GetCatalog().SetCount(0); }, 1, -1, 0},
  };
  // The knob's rectangle as the window shows it, in device pixels.
  const auto knobPixels = [](CHostedWidget& window, double scale) {
    cairo_surface_t* shown = window.View().Render(scale);
    // Cairo requires a flush before a surface's pixels are read directly from memory.
    cairo_surface_flush(shown);
    std::vector<CColor> pixels;
    // Takes 11 units where the knob is 10 wide, so the last row and column show the root behind
    // it. At scale 2 this is 40 up to 62, or 22 device pixels a side.
    const int from = static_cast<int>(20 * scale), to = static_cast<int>(31 * scale);
    for (int row = from; row < to; ++row)
      for (int column = from; column < to; ++column)
      {
        const unsigned char* pixel =
            cairo_image_surface_get_data(shown) + row * cairo_image_surface_get_stride(shown) + 4 * column;
        // Cairo keeps a pixel as one 32-bit number in the machine's byte order; on a little-endian
        // machine the bytes are blue, green, red, alpha.
        pixels.emplace_back(pixel[2], pixel[1], pixel[0]);
      }
    cairo_surface_destroy(shown);
    return pixels;
  };
  // The same from a knob made for the step, which has kept nothing yet.
  const auto freshPixels = [&](double scale, int strip, int frame) {
    CRecordedParam value(Objects::kReal, 0, 1, 0);
    auto* fresh = new CGUIImageParamKnob(&value.param, nullptr);
    fresh->GetKnobGraphics().SetImagesCount(8);
    if (strip >= 0)
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        fresh->GetKnobGraphics().SetImage(state, resource(strip), nullptr);
    // The size is set by hand because with strip -1 there are no images to take it from, and both
    // pictures must cover the same area.
    fresh->GetKnobGraphics().SetSize(C2DSize(10, 10));
    fresh->GetControl().SetPosition(frame / 7.0);
    CHostedWidget window(fresh);
    return knobPixels(window, scale);
  };
  for (const Step& step : steps)
  {
    step.change();
    const std::vector<CColor> shown = knobPixels(hosted, step.scale);
    const std::vector<CColor> expected = freshPixels(step.scale, step.strip, step.frame);
    // Has to stop the test on a mismatch, since the loop below indexes both vectors by the first
    // one's size.
    ASSERT_EQ(shown.size(), expected.size());
    size_t differences = 0;
    for (size_t index = 0; index < shown.size(); ++index)
      differences += shown[index] == expected[index] ? 0 : 1;
    EXPECT_EQ(differences, 0u) << step.what;
    // The fresh knob's picture is the strip's frame: its centre.
    const size_t side = static_cast<size_t>(11 * step.scale), centre = static_cast<size_t>(5 * step.scale);
    // Comparing the two knobs would not notice if both were wrong in the same way, so the centre
    // is also checked against the known colour. At scale 1 that is index 5 * 11 + 5 = 60. Without
    // a face it must equal the last pixel, which lies outside the knob.
    if (step.strip >= 0)
      EXPECT_EQ(shown[centre * side + centre], StripColour(step.strip, step.frame)) << step.what;
    else
      EXPECT_EQ(shown[centre * side + centre], shown.back()) << step.what << ": the root's colour";
  }
}

// Through the toolkit's routing: the press captures the pointer, moves with
// the button held reach the drag, the release ends the gesture.
TEST(CGUIImageParamKnob, DragsThroughAHostedTree)
{
  CRecordedParam param(Objects::kReal, 0, 1, 0);
  auto* knob = new CGUIImageParamKnob(&param.param, nullptr);
  for (int state = 0; state < PushableWidget::kStatesCount; ++state) // hit tests ask the state's image
    knob->GetKnobGraphics().SetImage(state, Solid(C2DSize(30, 30), CColor(9, 9, 9)), nullptr);
  knob->GetKnobGraphics().SetImagesCount(1);
  knob->GetKnobGraphics().SizeToImages();
  knob->GetControl().SetPositionsCount(-1); // the frames set one position
  CHostedWidget hosted(knob);
  hosted.Move(10, 20);
  hosted.Press(10, 20);
  EXPECT_EQ(knob->GetPushableState().GetValue(), PushableWidget::kPushed);
  // From the press at 20 up to 5 is 15 pixels, and on to -10 another 15: 30 / 60 = 0.5 from a
  // start of 0.
  hosted.Move(10, 5, true);
  hosted.Move(10, -10, true); // outside the knob, still captured
  hosted.Release(10, -10);
  EXPECT_NEAR(param.Value(), 0.5, 1e-9);
  EXPECT_EQ(param.Take(), "BE");
  EXPECT_NE(knob->GetPushableState().GetValue(), PushableWidget::kPushed);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
