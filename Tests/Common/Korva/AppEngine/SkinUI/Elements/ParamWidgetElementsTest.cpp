// Skins that bind image and invisible widgets to model parameters by id:
// state images found by name pieces among real files, the viewer
// configuration attributes with their exposed properties, and the widgets'
// own properties.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"
#include "Common/Korva/System/LoopTestCommands.h"
#include "Support/ModelObjectsTestSupport.h"
#include "Support/TestFolder.h"

#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamLinearSlider.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamLinearMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Linear/CSkinLinearParamSlider.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <functional>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
namespace Widgets = DataModel::GUIWidgets;

// A PNG of height frames stacked vertically, frame f filled with grey f * step.
void WriteStrip(const std::string& path, int width, int frameHeight, int frames, double red)
{
  // The image is one column of frames, e.g. 16 wide and 16 * 4 = 64 high for four frames of 16.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, frameHeight * frames);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < frames; ++frame)
  {
    // Green tells the frames apart: of four, they get 0, 1/4, 1/2 and 3/4, never full green. Red
    // is the same in every frame, so it can tell one file from another.
    cairo_set_source_rgb(cr, red, frame / double(frames), 0);
    cairo_rectangle(cr, 0, frame * frameHeight, width, frameHeight);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // ASSERT_EQ returns from the function it stands in, which is possible only because this one
  // returns void. A failed write ends this helper, and the calling test carries on.
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// The centre pixel of a widget drawn alone.
uint32_t CentrePixel(GUI::ILightWidget& widget)
{
  // Halves are whole numbers, so a 20 by 20 widget is read at (10, 10). The result is a
  // premultiplied ARGB32 pixel, with green in bits 8 to 15.
  const Core::C2DSize size = widget.GetSize();
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    widget.GetGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  // Needed before the image data is read directly; the pixel is copied out before the surface that
  // owns it is destroyed.
  cairo_surface_flush(picture);
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                                           (size.height / 2) *
                                                               cairo_image_surface_get_stride(picture))[size.width / 2];
  cairo_surface_destroy(picture);
  return pixel;
}

// Gives each test its own folder for image files and a skin that reads from it. Files must be
// written before Load, because the images are looked up while the skin is loaded. GoogleTest makes
// a new fixture for every test, so no folder is shared between tests.
class ParamWidgetElements : public testing::Test
{
protected:
  bool Load(CLoadedSkin& skin, const std::string& body)
  {
    // Has to come before the load: the skins name their images by bare file names, which are
    // resolved against this folder.
    skin.parser.SetBaseFolder(folder.GetPath().c_str());
    // 'p' runs to 10 and starts at 5, 'q' runs to 3. The body follows them, and since PARAM
    // elements add no widgets, child 0 is the body's first element.
    return skin.Load("<SKIN><PARAM id='p' max='10' default='5'/><PARAM id='q' max='3'/>" + body + "</SKIN>");
  }
  Korva::Testing::CTestFolder folder;
};

// A knob whose only files are "knob.png" and "knob_hover.png": the hover
// state takes its own strip, every other state the base one; the knob is one
// frame large and shows the frame of its parameter.
TEST_F(ParamWidgetElements, KnobStatesFallBackToTheBaseImage)
{
  WriteStrip(folder.Join("knob.png"), 16, 16, 4, 0.0);
  // The hover strip differs in width and in red from the base one, so the image size alone shows
  // which file a state took.
  WriteStrip(folder.Join("knob_hover.png"), 20, 20, 4, 1.0);
  CLoadedSkin skin;
  ASSERT_TRUE(Load(skin, "<IMAGE_PARAM_KNOB param_id='p' image='knob.png' images_count='4'/>")) << skin.AllMessages();
  auto* knob = dynamic_cast<Widgets::CGUIImageParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(knob, nullptr);
  Graphics::CImageCatalog& strips = knob->GetKnobGraphics().GetStrip().GetCatalog();
  // Index 3 is the hover state, so these are the other four. Each must report the base strip, 16
  // wide and 4 * 16 = 64 high.
  for (int state : {0, 1, 2, 4})
    EXPECT_EQ(strips.GetImageSize(state), Core::C2DSize(16, 64)) << state;
  EXPECT_EQ(strips.GetImageSize(3), Core::C2DSize(20, 80));
  // One frame of the base strip is 64 / 4 = 16 high and one of the hover strip 80 / 4 = 20. The
  // knob takes the larger, so hovering does not change its size.
  EXPECT_EQ(knob->GetSize(), Core::C2DSize(20, 20)); // the largest frame
  EXPECT_EQ(knob->GetControl().GetControlledParam(), skin.Param("p"));
  skin.Param("p")->SetValue(10);
  // The value 10 is the maximum and selects frame 3, drawn with green 3/4: 0.75 * 255 = 191.25,
  // stored as 191. The shift takes green out of the ARGB pixel.
  EXPECT_EQ((CentrePixel(*knob) >> 8) & 0xFF, 191u); // the last of four frames, green 3/4
  skin.Param("p")->SetValue(0);
  EXPECT_EQ((CentrePixel(*knob) >> 8) & 0xFF, 0u);
}

// The candidates of a slider's selected, hovered track, nearest name first.
TEST_F(ParamWidgetElements, SliderTrackImagesFollowTheNamePieces)
{
  struct CCase
  {
    // Every file in a case has its own width, so the width found later identifies the file that
    // was chosen.
    std::vector<std::pair<const char*, int>> files; // file name, width
    const char* attributes;
    int selectedHoverWidth; // 0: no image
    int disabledWidth;
  };
  // For the selected, hovered track the order is t_selected_hover, then t_selected, then t. In the
  // fourth row a disabled image exists, yet hover passes it over and takes the base 10. In the
  // sixth only the selected image is named: hover finds s_hover beside it, 15, while the normal
  // track has nothing, 0. The last row shows that a file that does not exist still loads, with no
  // image.
  const CCase cases[] = {
      {{{"t.png", 10}}, "image='t.png'", 10, 10},
      {{{"t.png", 10}, {"t_selected.png", 12}}, "image='t.png'", 12, 10},
      {{{"t.png", 10}, {"t_selected.png", 12}, {"t_selected_hover.png", 14}}, "image='t.png'", 14, 10},
      {{{"t.png", 10}, {"t_disabled.png", 11}}, "image='t.png'", 10, 11},
      // An attribute of the longer name wins over files beside the base image.
      {{{"t.png", 10}, {"s.png", 13}, {"t_selected.png", 12}}, "image='t.png' image_selected='s.png'", 13, 10},
      {{{"s.png", 13}, {"s_hover.png", 15}}, "image_selected='s.png'", 15, 0},
      {{}, "image='absent.png'", 0, 0},
  };
  for (const CCase& test : cases)
  {
    // The fixture's folder would keep files from earlier cases: t_selected.png of the second would
    // be found in the fourth and give 12 instead of 10. For the same reason the skin is loaded
    // directly, since the fixture's Load would set the shared folder.
    Korva::Testing::CTestFolder local;
    for (const auto& [name, width] : test.files)
      WriteStrip(local.Join(name), width, 50, 1, 0.5);
    CLoadedSkin skin;
    skin.parser.SetBaseFolder(local.GetPath().c_str());
    ASSERT_TRUE(skin.Load(std::string("<SKIN><IMAGE_PARAM_SLIDER ") + test.attributes + "/></SKIN>"))
        << skin.AllMessages();
    auto* slider = dynamic_cast<Widgets::CSkinLinearParamSlider*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(slider, nullptr);
    Widgets::CMultiBitmapLinearDrawer& track = slider->GetSliderGraphics().GetTrack();
    // Index 3 is hover and index 0 disabled, as in the knob's strips. The selected and the normal
    // track each have a catalog of their own.
    EXPECT_EQ(track.GetSelectedImages().GetImageSize(3).width, test.selectedHoverWidth) << test.attributes;
    EXPECT_EQ(track.GetNormalImages().GetImageSize(0).width, test.disabledWidth) << test.attributes;
  }
}

// Every element of the family binds "param_id" to its control or viewer and
// takes its size from the images or from "width" and "height".
TEST_F(ParamWidgetElements, EveryElementBindsItsParameterById)
{
  // Two frames of 30 by 12 make a file of 30 by 24. The button, knob and meter below measure one
  // frame, 30 by 12; the toggle switch and menu button expect the whole picture, 30 by 24.
  WriteStrip(folder.Join("face.png"), 30, 12, 2, 0.2);
  using CBound = std::function<const void*(GUI::ILightWidget*)>;
  // Works for each widget type that has GetControl. A failed cast arrives as null and gives null,
  // which then differs from the expected parameter, so a wrong widget type fails the case instead
  // of crashing it.
  const auto control = [](auto* typed) -> const void* {
    return typed != nullptr ? static_cast<const void*>(typed->GetControl().GetControlledParam()) : nullptr;
  };
  struct CCase
  {
    const char* element;
    CBound bound;
    Core::C2DSize size;
  };
  // The table pairs each element with the way to reach its bound parameter and the size it should
  // have. The menu buttons hold their control inside the menu action, and the meter has a viewer
  // in place of a control.
  const CCase cases[] = {
      {"IMAGE_PARAM_BUTTON",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIImageParamButton*>(w)); },
       {30, 12}},
      {"INVISIBLE_PARAM_BUTTON",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIInvisibleParamButton*>(w)); },
       {40, 20}},
      {"IMAGE_PARAM_TOGGLE_SWITCH",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIImageParamToggleSwitch*>(w)); },
       {30, 24}},
      {"INVISIBLE_PARAM_TOGGLE_SWITCH",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIInvisibleParamToggleSwitch*>(w)); },
       {40, 20}},
      {"INVISIBLE_PARAM_SLIDER",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIInvisibleParamLinearSlider*>(w)); },
       {40, 20}},
      {"IMAGE_PARAM_KNOB",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIImageParamKnob*>(w)); },
       {30, 12}},
      {"INVISIBLE_PARAM_KNOB",
       [&](GUI::ILightWidget* w) { return control(dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(w)); },
       {40, 20}},
      {"IMAGE_PARAM_METER",
       [](GUI::ILightWidget* w) -> const void* {
         auto* meter = dynamic_cast<Widgets::CGUIImageParamMeter*>(w);
         return meter != nullptr ? meter->GetViewer().GetParam() : nullptr;
       },
       {30, 12}},
      {"IMAGE_PARAM_MENU_BUTTON",
       [](GUI::ILightWidget* w) -> const void* {
         auto* menu = dynamic_cast<Widgets::CGUIImageParamDropDownList*>(w);
         return menu != nullptr ? menu->GetMenuAction().GetControl().GetControlledParam() : nullptr;
       },
       {30, 24}},
      {"INVISIBLE_PARAM_MENU_BUTTON",
       [](GUI::ILightWidget* w) -> const void* {
         auto* menu = dynamic_cast<Widgets::CGUIInvisibleParamDropDownList*>(w);
         return menu != nullptr ? menu->GetMenuAction().GetControl().GetControlledParam() : nullptr;
       },
       {40, 20}},
  };
  for (const CCase& test : cases)
  {
    CLoadedSkin skin;
    // All elements get the same attributes. The image elements must ignore 'width' and 'height' in
    // favour of the picture, and the invisible ones must use 40 by 20 although an image is named.
    ASSERT_TRUE(Load(skin, std::string("<") + test.element + " param_id='p' image='face.png' width='40' height='20'/>"))
        << test.element << skin.AllMessages();
    GUI::ILightWidget* widget = CLoadedSkin::Child(skin.Root(), 0);
    // A meter views the read-only side of the parameter.
    const void* expected = std::string(test.element) == "IMAGE_PARAM_METER"
                               ? static_cast<const void*>(skin.ConstParam("p"))
                               : static_cast<const void*>(skin.Param("p"));
    // Both sides are compared as plain addresses. They must come from the same interface type,
    // because two bases of one object can have different addresses; this is why the meter is
    // compared with ConstParam and the others with Param.
    EXPECT_EQ(test.bound(widget), expected) << test.element;
    // Without this check a null parameter on both sides would count as equal.
    EXPECT_NE(expected, nullptr) << test.element;
    ASSERT_NE(widget, nullptr) << test.element;
    EXPECT_EQ(widget->GetSize(), test.size) << test.element;
  }
}

// A missing identifier is reported once the skin is built; an absent one is
// no error, the widget stays unbound.
TEST_F(ParamWidgetElements, UnknownIdentifiersAreReportedAbsentOnesAreNot)
{
  CLoadedSkin skin;
  // Three widgets: one names an object that does not exist, one is bound properly and one has no
  // 'param_id'. Only the first may fail the load.
  EXPECT_FALSE(Load(skin, "<IMAGE_PARAM_KNOB param_id='nothing'/><IMAGE_PARAM_METER param_id='p'/>"
                          "<IMAGE_PARAM_KNOB/>"));
  EXPECT_TRUE(skin.Logged(0, "nothing: Unknown identifier (object does not exist).")) << skin.AllMessages();
  int unknown = 0;
  // Counting every level 0 message that contains "Unknown" shows that the knob without an
  // identifier added none of its own.
  for (const std::string& message : skin.Messages(0))
    unknown += message.find("Unknown") != std::string::npos ? 1 : 0;
  EXPECT_EQ(unknown, 1) << skin.AllMessages();
  // Child 2 is the knob without 'param_id'. It is built although the load as a whole returned
  // false.
  auto* unbound = dynamic_cast<Widgets::CGUIImageParamKnob*>(CLoadedSkin::Child(skin.Root(), 2));
  ASSERT_NE(unbound, nullptr);
  EXPECT_EQ(unbound->GetControl().GetControlledParam(), nullptr);
}

// "positions_count", "zoom" and "offset" configure the control, and the
// element's properties of those names read and write them.
TEST_F(ParamWidgetElements, ViewerConfigurationIsReadAndExposed)
{
  CLoadedSkin skin;
  // The three invisible knobs are there to name the properties of 'k', which is what gets them
  // built. 'max_zoom' and 'offset.name' do not configure a value; they shape the properties, as
  // the range and name checks below show.
  ASSERT_TRUE(Load(skin, "<IMAGE_PARAM_KNOB id='k' param_id='p' positions_count='5' zoom='3' offset='0.25' "
                         "max_zoom='4' fine_ratio='7' offset.name='Scroll'/>"
                         "<INVISIBLE_PARAM_KNOB param_id='k.zoom'/><INVISIBLE_PARAM_KNOB param_id='k.offset'/>"
                         "<INVISIBLE_PARAM_KNOB param_id='k.positions_count'/>"))
      << skin.AllMessages();
  auto* knob = dynamic_cast<Widgets::CGUIImageParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(knob, nullptr);
  DataModel::Controls::CParamControl& control = knob->GetControl();
  EXPECT_EQ(control.GetZoom(), 3);
  EXPECT_EQ(control.GetOffset(), 0.25);
  EXPECT_EQ(control.GetFineFactor(), 7);
  DataModel::ICaptureParam* zoom = skin.Param("k.zoom");
  DataModel::ICaptureParam* offset = skin.Param("k.offset");
  DataModel::ICaptureParam* positions = skin.Param("k.positions_count");
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(offset, nullptr);
  ASSERT_NE(positions, nullptr);
  // The zoom property starts at 1, and its upper end of 4 comes from 'max_zoom'.
  EXPECT_EQ(zoom->GetInfo().GetMin(), 1);
  EXPECT_EQ(zoom->GetInfo().GetMax(), 4);
  EXPECT_EQ(zoom->GetValue(), 3);
  EXPECT_STREQ(offset->GetInfo().GetName(), "Scroll");
  EXPECT_EQ(offset->GetValue(), 0.25);
  // A count of positions is whole, so this property is typed as an integer.
  EXPECT_EQ(positions->GetInfo().GetType(), DataModel::Objects::kInteger);
  // From here on the properties are written and the control is read, the reverse of the checks
  // above: both must refer to the same state.
  zoom->SetValue(2);
  EXPECT_EQ(control.GetZoom(), 2);
  offset->SetValue(0.5);
  EXPECT_EQ(control.GetOffset(), 0.5);
  // Nothing the skin does not name is built.
  EXPECT_EQ(skin.Param("k.pushed"), nullptr);
  EXPECT_EQ(skin.ConstParam("k.capturing"), nullptr);
}

TEST_F(ParamWidgetElements, PixelRangeIsScaledAndRounded)
{
  struct CCase
  {
    double scale;
    const char* range;
    // 0 is no pixel range but a mark that the widget's own range should be kept; the check below
    // branches on it.
    double expected;
  };
  // 1.5 * 100 = 150 comes out exact, while 1.333 * 100 = 133.3 is rounded to 133. A range of -1
  // means no range was given, so it must not be taken over as a value.
  for (const CCase& test : {CCase{1.5, "100", 150}, CCase{1.333, "100", 133}, CCase{2, "-1", 0}})
  {
    CLoadedSkin skin(test.scale);
    ASSERT_TRUE(Load(skin, std::string("<INVISIBLE_PARAM_KNOB pixel_range='") + test.range + "'/>"))
        << skin.AllMessages();
    auto* knob = dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(knob, nullptr);
    if (test.expected != 0)
      EXPECT_EQ(knob->GetMouseControl().GetPixelRange(), test.expected) << test.scale;
    else
      EXPECT_NE(knob->GetMouseControl().GetPixelRange(), -1) << "-1 keeps the widget's own range";
  }
}

// "loop" is off only for "0" and "false"; its property is named "Loop"
// unless "loop.name" says otherwise, and "pushed" reads the button's state.
TEST_F(ParamWidgetElements, ButtonLoopAndPushedProperties)
{
  // The null entry stands for an element without a 'loop' attribute, where looping must be on.
  // "yes" shows that any text other than the two off words counts as on.
  for (const auto& [value, loops] : {std::pair<const char*, bool>{"0", false}, {"false", false}, {"yes", true},
                                     {"true", true}, {nullptr, true}})
  {
    CLoadedSkin skin;
    const std::string loop = value != nullptr ? std::string(" loop='") + value + "'" : "";
    // The two meters name 'b.loop' and 'b.pushed' so that both get built. Meters only view a
    // parameter, so they can bind to the read-only 'pushed' as well.
    ASSERT_TRUE(Load(skin, "<INVISIBLE_PARAM_BUTTON id='b' param_id='q'" + loop +
                               "/><IMAGE_PARAM_METER param_id='b.loop'/><IMAGE_PARAM_METER param_id='b.pushed'/>"))
        << skin.AllMessages();
    auto* button = dynamic_cast<Widgets::CGUIInvisibleParamButton*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsLoop(), loops) << (value != nullptr ? value : "none");
    DataModel::ICaptureParam* property = skin.Param("b.loop");
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->GetInfo().GetName(), "Loop");
    // Writes the opposite of the loaded state, so the value changes in every case and an ignored
    // write cannot pass.
    property->SetValue(loops ? 0 : 1);
    EXPECT_EQ(button->IsLoop(), !loops);
    const DataModel::IConstCaptureParam* pushed = skin.ConstParam("b.pushed");
    ASSERT_NE(pushed, nullptr);
    EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
    EXPECT_EQ(pushed->GetValue(), 0);
    // The same read-only parameter is read before and after the button's state changes, 0 and then
    // 1, so it has to follow the state and not keep the value from load.
    button->GetPushableState().SetPushed(true);
    EXPECT_EQ(pushed->GetValue(), 1);
    // Asking for the writable interface gives null although the object exists, as the ConstParam
    // lookup above has shown.
    EXPECT_EQ(skin.Param("b.pushed"), nullptr) << "read only";
  }
}

// "default_keys_enabled" switches the keys and is a property with an "id".
TEST_F(ParamWidgetElements, DefaultKeysSwitch)
{
  CLoadedSkin skin;
  // The meter names the property so that it is built; the knob itself starts with its keys off.
  ASSERT_TRUE(Load(skin, "<INVISIBLE_PARAM_KNOB id='k' default_keys_enabled='false'/>"
                         "<IMAGE_PARAM_METER param_id='k.default_keys_enabled'/>"))
      << skin.AllMessages();
  auto* knob = dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(knob, nullptr);
  EXPECT_FALSE(knob->GetKeyboardControl().IsEnabled());
  DataModel::ICaptureParam* keys = skin.Param("k.default_keys_enabled");
  ASSERT_NE(keys, nullptr);
  // The property turns the keyboard control back on at run time, so the attribute only sets the
  // starting state.
  keys->SetValue(1);
  EXPECT_TRUE(knob->GetKeyboardControl().IsEnabled());
}

// An IMAGE takes its file's size unless "width" and "height" say otherwise;
// "stretch" wins over "repeat".
TEST_F(ParamWidgetElements, ImageTakesItsFileAndFillMode)
{
  WriteStrip(folder.Join("pic.png"), 24, 10, 1, 0.3);
  CLoadedSkin skin;
  // The second image gets both fill modes and a size wider than its file, so the picture has to be
  // filled out to 50 pixels.
  ASSERT_TRUE(Load(skin, "<IMAGE image='pic.png'/><IMAGE image='pic.png' width='50' height='10' repeat='true' stretch='1'/>"))
      << skin.AllMessages();
  auto* plain = dynamic_cast<GUI::LightWidgets::CBitmapLightWidget*>(CLoadedSkin::Child(skin.Root(), 0));
  auto* stretched = dynamic_cast<GUI::LightWidgets::CBitmapLightWidget*>(CLoadedSkin::Child(skin.Root(), 1));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(stretched, nullptr);
  EXPECT_EQ(plain->GetSize(), Core::C2DSize(24, 10));
  EXPECT_EQ(stretched->GetSize(), Core::C2DSize(50, 10));
  // The centre is at x = 25, past the 24 pixels of the file. A picture drawn once at its own size
  // would leave that pixel empty.
  EXPECT_EQ(CentrePixel(*stretched), CentrePixel(*plain)); // the one colour stretched over 50 pixels
}

// A menu button shows the positions another parameter's description gives,
// configured by the same unprefixed settings as its control.
TEST_F(ParamWidgetElements, MenuButtonDisplaysAnotherParametersPositions)
{
  CLoadedSkin skin;
  // The first button controls 'q' but displays the description of 'p', reached through the id
  // 'p.info'. The second has no display attribute and serves as the contrast.
  ASSERT_TRUE(Load(skin, "<INVISIBLE_PARAM_MENU_BUTTON param_id='q' display_param_info_id='p.info' zoom='2' "
                         "width='30' height='12'/><INVISIBLE_PARAM_MENU_BUTTON param_id='q'/>"))
      << skin.AllMessages();
  auto* menu = dynamic_cast<Widgets::CGUIInvisibleParamDropDownList*>(CLoadedSkin::Child(skin.Root(), 0));
  auto* plain = dynamic_cast<Widgets::CGUIInvisibleParamDropDownList*>(CLoadedSkin::Child(skin.Root(), 1));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(plain, nullptr);
  DataModel::Controls::CParamViewerConfig& display = menu->GetMenuAction().GetDisplayConfig();
  ASSERT_NE(display.GetParamInfo(), nullptr);
  // Compares addresses: the display must refer to the description of 'p' itself, not to a copy
  // with the same content.
  EXPECT_EQ(display.GetParamInfo(), &skin.Param("p")->GetInfo());
  EXPECT_EQ(display.GetZoom(), 2);
  // The one 'zoom' attribute sets both the display and the control, although they show different
  // parameters.
  EXPECT_EQ(menu->GetMenuAction().GetControl().GetZoom(), 2);
  // Without 'display_param_info_id' the display has no description of its own, even though the
  // button is bound to 'q'.
  EXPECT_EQ(plain->GetMenuAction().GetDisplayConfig().GetParamInfo(), nullptr);
}

// A parameter whose metadata changes its positions without a new value (a
// macro's mapping replaced): the knob bound to it moves once the GUI
// thread runs what the change posted there.
TEST_F(ParamWidgetElements, KnobFollowsAPositionsCountChangeOfItsParametersMetadata)
{
  // Holds posted work until RunQueued is called, so the test decides when the GUI thread acts. It
  // is declared before the skin, which gets its address, and is therefore destroyed after it.
  Korva::Testing::CManualInvoker guiThread;
  CLoadedSkin skin(1.0, &guiThread);
  DataModel::Testing::CTestMetadata metadata;
  // Two positions leave the knob only the ends of its range, 0 and 1.
  metadata.AddParam("positions_count", 2);
  auto* macro = new DataModel::Objects::CCaptureParam();
  DataModel::Objects::CParamInfo& info = macro->GetWritableInfo();
  info.SetType(DataModel::Objects::kReal);
  info.SetMin(0);
  info.SetMax(1);
  info.SetMetadata(&metadata);
  // Chosen to lie between the two positions, so that the value and the knob's position differ
  // until the count changes.
  macro->SetValue(0.25);
  // The parameter is added before the load, so that 'm' can already be resolved when the knob's
  // 'param_id' is linked.
  ASSERT_TRUE(skin.widget.GetSkin().GetModel().AddParam("m", macro, nullptr, 1));
  ASSERT_TRUE(Load(skin, "<INVISIBLE_PARAM_KNOB param_id='m'/>")) << skin.AllMessages();
  // Runs what was queued so far, so that the later run shows the effect of the metadata change and
  // not of the load.
  guiThread.RunQueued();
  auto* knob = dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(knob, nullptr);
  // With two positions the value 0.25 is nearer to 0 than to 1, so the knob stands at 0.0.
  ASSERT_EQ(knob->GetControl().GetPosition(), 0.0);
  // The info holds its own clone of the metadata.
  auto* factory = const_cast<Runtime::IClonableNamedObjectsFactory*>(macro->GetInfo().GetMetadata());
  // The count is fetched by name through the info's metadata. Changing the local metadata object
  // would not do, since the info works on its clone.
  auto* count =
      static_cast<DataModel::ICaptureParam*>(factory->CreateObject("positions_count", DataModel::Ids::kICaptureParam, nullptr));
  ASSERT_NE(count, nullptr);
  // With -1 the knob is no longer held to fixed steps and may stand at the value itself. The
  // parameter's value is not touched.
  count->SetValue(-1);
  // The change is only posted to the GUI thread, so the queue has to run before the position is
  // read.
  guiThread.RunQueued();
  EXPECT_DOUBLE_EQ(knob->GetControl().GetPosition(), 0.25);
}

// The skin is capturing from the first begin to the last end of its
// controls' gestures.
TEST_F(ParamWidgetElements, ControlsGesturesAreTheSkinsCapture)
{
  CLoadedSkin skin;
  ASSERT_TRUE(Load(skin, "<INVISIBLE_PARAM_KNOB param_id='p'/><INVISIBLE_PARAM_SLIDER param_id='q'/>"))
      << skin.AllMessages();
  auto* knob = dynamic_cast<Widgets::CGUIInvisibleParamKnob*>(CLoadedSkin::Child(skin.Root(), 0));
  auto* slider = dynamic_cast<Widgets::CGUIInvisibleParamLinearSlider*>(CLoadedSkin::Child(skin.Root(), 1));
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(slider, nullptr);
  // The skin itself is the capture that sums up its controls; the test starts gestures on the
  // controls and reads the state only here.
  Core::ICapture& capture = skin.widget.GetSkin();
  EXPECT_FALSE(capture.IsCapturing());
  knob->GetControl().BeginCapture();
  EXPECT_TRUE(capture.IsCapturing());
  // The gestures overlap on purpose: knob begins, slider begins, knob ends, slider ends. The
  // number of open ones goes 1, 2, 1, 0, and the skin may stop capturing only at 0. A plain flag
  // cleared by the first end would fail the next check.
  slider->GetControl().BeginCapture();
  knob->GetControl().EndCapture();
  EXPECT_TRUE(capture.IsCapturing()) << "the slider's gesture goes on";
  slider->GetControl().EndCapture();
  EXPECT_FALSE(capture.IsCapturing());
}
} // namespace
} // namespace Korva::AppEngine
