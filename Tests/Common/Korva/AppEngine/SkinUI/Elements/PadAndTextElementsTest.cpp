// Pads that bind one parameter per axis, and parameter texts.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamPad.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIImageParamJoystick.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIParamMouseCoordinates.h"
#include "Korva/DataModel/GUIWidgets/Pads/CParamScratchPad.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"

#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <algorithm>
#include <cairo.h>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
namespace Widgets = DataModel::GUIWidgets;

// Put in front of every body, so 'a', 'b' and 'c' can be bound in each skin here. The three PARAM
// elements add no widgets: Child(skin.Root(), 0) is still the first element of the body.
constexpr const char* kModel = "<PARAM id='a' max='10'/><PARAM id='b' max='10'/><PARAM id='c' max='10'/>";

// Passes on the result of the skin's own Load, which is false when an identifier in the body
// cannot be resolved. Tests of good skins assert it and print AllMessages; the test of missing
// switches expects false and goes on to look at the widgets.
bool Load(CLoadedSkin& skin, const std::string& body)
{
  return skin.Load(std::string("<SKIN>") + kModel + body + "</SKIN>");
}

// A joystick and a click pad switch an unbound axis off and expose the
// switches of the bound ones; a scratch pad leaves an unbound axis on.
TEST(PadElements, UnboundAxesAndTheirSwitches)
{
  struct CCase
  {
    const char* element;
    // Also tells whether the x switch is missing. A pad that turns its unbound z off builds
    // 'x_enabled' for its bound x, so false here means the property exists; the scratch pad leaves
    // z on and has no such property.
    bool zEnabled;
  };
  for (const CCase& test : {CCase{"XYZ_IMAGE_PARAM_JOYSTICK", false}, CCase{"XYZ_PARAM_CLICK_PAD", false},
                            CCase{"XYZ_PARAM_SCRATCH_PAD", true}})
  {
    // A new skin for each case keeps the messages of one element from satisfying or spoiling the
    // log checks of the next.
    CLoadedSkin skin;
    // Naming a switch that is not built fails the skin's links.
    EXPECT_FALSE(Load(skin, std::string("<") + test.element +
                                " id='j' x_param_id='a' y_param_id='b' width='50' height='40'/>"
                                "<XY_PARAM_PAD x_param_id='j.x_enabled' y_param_id='j.z_enabled'/>"));
    EXPECT_TRUE(skin.Logged(0, "j.z_enabled: Unknown identifier (object does not exist).")) << test.element;
    // For the joystick and the click pad the message must be absent, false == false; for the
    // scratch pad it must be there, true == true.
    EXPECT_EQ(skin.Logged(0, "j.x_enabled: Unknown identifier (object does not exist)."), test.zEnabled)
        << test.element;
    // The widgets are built even though the load returned false, so the failed link of the second
    // pad does not hide the first one.
    GUI::ILightWidget* widget = CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetSize(), Core::C2DSize(50, 40)) << test.element;
    // The three pad types are told apart by casting. If none matches, x stays null and the
    // assertion below stops the test; z is set together with x, so checking x covers both before
    // they are used.
    DataModel::Controls::CParamControl* x = nullptr;
    DataModel::Controls::CParamControl* z = nullptr;
    if (auto* joystick = dynamic_cast<Widgets::CGUIImageParamJoystick*>(widget))
      x = &joystick->GetXControl(), z = &joystick->GetZControl();
    else if (auto* click = dynamic_cast<Widgets::CGUIInvisibleParamPad*>(widget))
      x = &click->GetXControl(), z = &click->GetZControl();
    else if (auto* scratch = dynamic_cast<Widgets::CParamScratchPad*>(widget))
      x = &scratch->GetXControl(), z = &scratch->GetZControl();
    ASSERT_NE(x, nullptr) << test.element;
    EXPECT_EQ(x->GetControlledParam(), skin.Param("a"));
    EXPECT_EQ(z->GetControlledParam(), nullptr);
    EXPECT_EQ(z->IsEnabled(), test.zEnabled) << test.element;
    EXPECT_EQ(skin.Param("j.x_enabled") != nullptr, !test.zEnabled) << test.element;
    EXPECT_EQ(skin.Param("j.z_enabled"), nullptr) << test.element;
    // Runs only for the joystick and the click pad. Writing 0 to the property must reach the
    // control itself, which shows that the switch is live and not a copy of the state at load.
    if (DataModel::ICaptureParam* enabled = skin.Param("j.x_enabled"))
    {
      enabled->SetValue(0);
      EXPECT_FALSE(x->IsEnabled());
    }
  }
}

TEST(PadElements, PadsWithoutAnyAxisWarn)
{
  CLoadedSkin skin;
  // The load must succeed: a pad without any axis is worth a level 1 message but does not fail the
  // skin.
  ASSERT_TRUE(Load(skin, "<XYZ_PARAM_SCRATCH_PAD/><XY_PARAM_PAD/><XY_ZOOM_SELECT_PAD/>")) << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "XY_PARAM_PAD, not connected to any parameter (x or y)")) << skin.AllMessages();
  // The two messages checked above account for the whole level, so a message from the zoom select
  // pad, or one given twice, would raise the count and fail here.
  EXPECT_EQ(skin.Messages(1).size(), 2u) << "the zoom select pad gives none";
}

TEST(PadElements, ScratchPadRangesAreScaledAndExposed)
{
  // The skin is loaded at scale 2, so the range of 50 written in the skin becomes 50 * 2 = 100
  // pixels.
  CLoadedSkin skin(2.0);
  // The second pad binds to 's.x_pixel_range' because a property is built only when something in
  // the skin names it; without that pad the lookup below would give null.
  ASSERT_TRUE(Load(skin, "<XYZ_PARAM_SCRATCH_PAD id='s' x_param_id='a' x_pixel_range='50'/>"
                         "<XY_PARAM_PAD x_param_id='s.x_pixel_range'/>"))
      << skin.AllMessages();
  auto* pad = dynamic_cast<Widgets::CParamScratchPad*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetXPixelRange(), 100);
  DataModel::ICaptureParam* range = skin.Param("s.x_pixel_range");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->GetValue(), 100);
  // The property works in pixels that are already scaled. It reads 100, and writing 70 gives the
  // pad 70, not 140.
  range->SetValue(70);
  EXPECT_EQ(pad->GetXPixelRange(), 70);
}

TEST(PadElements, ZoomSelectPadBindsItsSixControls)
{
  CLoadedSkin skin;
  // Only three of the pad's axes are named, each with a different parameter, so an attribute wired
  // to the wrong control shows up as a mismatch.
  ASSERT_TRUE(Load(skin, "<XY_ZOOM_SELECT_PAD x_param_id='a' y_zoom_param_id='b' y_offset_param_id='c'/>"))
      << skin.AllMessages();
  auto* selector = dynamic_cast<Widgets::CGUIXYZoomSelector*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetXControl().GetControlledParam(), skin.Param("a"));
  EXPECT_EQ(selector->GetYZoomControl().GetControlledParam(), skin.Param("b"));
  EXPECT_EQ(selector->GetYOffsetControl().GetControlledParam(), skin.Param("c"));
  // The plain y control has its own attribute, which is absent here. It must stay unbound and not
  // pick up the parameter of y zoom or y offset.
  EXPECT_EQ(selector->GetYControl().GetControlledParam(), nullptr);
}

DataModel::Objects::IConstAction* Action(CLoadedSkin& skin, const char* id)
{
  // Finds an object of the model by id and asks it for its action interface. An unknown id gives
  // null, which callers must check. The static_cast holds only because the interface id asked for
  // belongs to the same type as the cast.
  Runtime::IDynamicObject* object = skin.widget.GetSkin().GetModel().GetObjects().GetObject(id);
  return object != nullptr ? static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(
                                 Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()))
                           : nullptr;
}

// A parameter text shows its parameter with the skin's format; its "Update"
// property is an action named "Invalidate".
TEST(ParamTextElements, TextShowsItsParameterAndUpdates)
{
  CLoadedSkin skin;
  // The button exists to name 't.Update', which gets the action built. It also takes child index
  // 1, so the text control is child 2.
  ASSERT_TRUE(Load(skin, "<PARAM_TEXT id='t' param_id='a' value_format='.1'/>"
                         "<INVISIBLE_ACTION_BUTTON action='t.Update'/>"
                         "<PARAM_TEXT_CONTROL param_id='b' width='40' height='12'/>"))
      << skin.AllMessages();
  auto* text = dynamic_cast<Widgets::CGUIParamTextWidget*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(text, nullptr);
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; with the one decimal of '.1' the
  // expected text takes the even digit, 2.2. The value is set before the action runs, so the text
  // read afterwards has to reflect it.
  skin.Param("a")->SetValue(2.25);
  DataModel::Objects::IConstAction* update = Action(skin, "t.Update");
  ASSERT_NE(update, nullptr);
  EXPECT_STREQ(update->GetInfo().GetName(), "Invalidate");
  update->Execute();
  EXPECT_STREQ(text->GetViewer().GetValue(), "2.2");
  auto* control = dynamic_cast<Widgets::CGUIParamTextControl*>(CLoadedSkin::Child(skin.Root(), 2));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetControl().GetControlledParam(), skin.Param("b"));
  // The control takes the writable parameter and the viewer the read-only side of the same one,
  // hence Param for the first and ConstParam for the second.
  EXPECT_EQ(control->GetViewer().GetParam(), skin.ConstParam("b")) << "one attribute binds both";
  EXPECT_EQ(control->GetSize(), Core::C2DSize(40, 12));
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// The dominant colour of the text a widget draws: 'r', 'g', 'b' or 0.
char TextColour(GUI::ILightWidget& widget)
{
  // Draws the widget alone into an image of its own size and counts, for each of red, green and
  // blue, the pixels in which that channel clearly stands out. The text needs strokes thick enough
  // to cover some pixels fully, or nothing is counted.
  const Core::C2DSize size = widget.GetSize();
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    widget.GetGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(picture);
  int counts[3] = {0, 0, 0};
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
    {
      // The stride is in bytes, so the row is found on the byte pointer before the cast to 32-bit
      // pixels. ARGB32 keeps alpha in the top byte, then red, green and blue.
      const uint32_t pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                               y * cairo_image_surface_get_stride(picture))[x];
      const int channels[3] = {int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF};
      // A pixel counts when one channel is above 160 and the other two are below 90. Pure blue (0,
      // 0, 255) counts for c = 2, whose neighbours wrap round to 0 and 1. Grey and white count for
      // none, and neither does a blue edge pixel at half coverage, since its premultiplied value
      // is only about 128.
      for (int c = 0; c < 3; ++c)
        counts[c] += channels[c] > 160 && channels[(c + 1) % 3] < 90 && channels[(c + 2) % 3] < 90 ? 1 : 0;
    }
  cairo_surface_destroy(picture);
  // With no counted pixel, max_element points at the first entry, red, so the count has to be
  // tested before the letter is chosen.
  const int best = int(std::max_element(counts, counts + 3) - counts);
  return counts[best] > 0 ? "rgb"[best] : 0;
}

// Each state's text colour falls back to the one given before it: hover to
// the text colour, focus to hover, pushed to focus; disabled to the text
// colour.
TEST(ParamTextElements, StateTextColoursFallBackInTurn)
{
  namespace Pushable = Widgets::PushableWidget;
  struct CCase
  {
    const char* colours;
    char normal, disabled, hover, focus, pushed;
  };
  // The first row gives only a hover colour: focus and pushed inherit red while disabled stays
  // blue. The second starts at focus, so hover keeps blue. The third shows that the disabled
  // colour is passed on to no other state and that the pushed one does not flow back to focus.
  const CCase cases[] = {
      {"text_color_hover='#ff0000'", 'b', 'b', 'r', 'r', 'r'},
      {"text_color_focus='#00ff00'", 'b', 'b', 'b', 'g', 'g'},
      {"text_color_disabled='#ff0000' text_color_pushed='#00ff00'", 'b', 'r', 'b', 'b', 'g'},
  };
  for (const CCase& test : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(Load(skin, std::string("<PARAM_TEXT_CONTROL param_id='b' text_color='#0000ff' font_size='22' "
                                       "width='70' height='28' ") +
                               test.colours + "/>"))
        << skin.AllMessages();
    auto* text = dynamic_cast<Widgets::CGUIParamTextControl*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(text, nullptr);
    const std::pair<Pushable::EStateValue, char> states[] = {{Pushable::kNormal, test.normal},
                                                             {Pushable::kDisabled, test.disabled},
                                                             {Pushable::kHovered, test.hover},
                                                             {Pushable::kFocused, test.focus},
                                                             {Pushable::kPushed, test.pushed}};
    for (const auto& [state, colour] : states)
    {
      // The state is set directly, without mouse or keyboard. One widget goes through all five
      // states, so each must replace the colour left by the one before.
      text->GetPushableState().SetValue(state);
      EXPECT_EQ(TextColour(*text), colour) << test.colours << " state " << state;
    }
  }
}
} // namespace
} // namespace Korva::AppEngine
