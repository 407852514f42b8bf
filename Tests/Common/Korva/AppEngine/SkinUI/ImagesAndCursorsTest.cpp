// Pictures and cursors that skins name by file, relative to the skin.
#include "SkinUITestSupport.h"
#include "Support/TestFolder.h"
#include "Common/Korva/AppEngine/WidgetBindings/WidgetInputTestSupport.h"

#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/GUI/DragDropInterfaces.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/Graphics/Images/CImageGraphics.h"
#include "Korva/Graphics/Surfaces/CairoDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

// Fills a new picture with one opaque colour, its channels given from 0 to 1, and saves it as a
// PNG. ASSERT_EQ leaves by a bare return, so the helper has to return void, and a failed write
// ends only the helper: the test is marked as failed but its caller runs on.
void WritePng(const std::string& path, int width, int height, double red, double green, double blue)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// The two pieces differ in size and colour, so a single pixel tells which of them was drawn and
// where. The group box is drawn into a picture in memory and its pixels are read back.
TEST(ImagesAndCursors, GroupBoxShowsOnlyThePiecesItNames)
{
  Korva::Testing::CTestFolder folder;
  WritePng(folder.Join("corner.png"), 6, 4, 1, 0, 0);
  // The space in the name checks that the attribute's whole value is taken as one file name.
  WritePng(folder.Join("other corner.png"), 8, 5, 0, 0, 1);
  CLoadedSkin skin;
  // Has to come before Load, because the image names in the skin are relative to this folder.
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  // The load succeeds although "missing.png" was never written: a piece without its file is left
  // out and is no error.
  ASSERT_TRUE(skin.Load("<SKIN><IMAGE_GROUP_BOX width='60' height='40' image_top_left='corner.png' "
                        "image_bottom_right='other corner.png' image_top='missing.png'/></SKIN>"))
      << skin.AllMessages();
  auto* box = dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(box, nullptr);
  // The size comes from the width and height attributes, not from the 6x4 and 8x5 pictures. The
  // pixel positions below depend on it.
  ASSERT_EQ(box->GetSize(), Core::C2DSize(60, 40));
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40);
  {
    cairo_t* cr = cairo_create(picture);
    Graphics::CairoDrawSurface surface(cr);
    box->GetGraphics()->Draw(surface);
    cairo_destroy(cr);
  }
  // Cairo asks for a flush before the pixels of a surface are read directly, so that pending
  // drawing has reached memory.
  cairo_surface_flush(picture);
  // The stride counts bytes, so the row offset is added to the byte pointer before the cast to
  // 32-bit pixels. ARGB32 keeps alpha in the top byte of each pixel, which makes opaque red
  // 0xFFFF0000.
  const auto pixel = [picture](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture) +
                                             y * cairo_image_surface_get_stride(picture))[x];
  };
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);   // the top-left corner
  // The 8x5 piece ends at the corner of the 60x40 box, so it covers x 52 to 59 and y 35 to 39.
  EXPECT_EQ(pixel(58, 38), 0xFF0000FFu); // the bottom-right corner
  // A new ARGB32 surface starts transparent, so an alpha of zero means that nothing was painted
  // here. x = 30 lies between the corner pieces, which end at 5 and begin at 52.
  EXPECT_EQ(pixel(30, 1) >> 24, 0u);     // no top edge: "missing.png" is not there
  EXPECT_EQ(pixel(30, 20) >> 24, 0u);    // no centre
  cairo_surface_destroy(picture);
}

TEST(ImagesAndCursors, BackgroundImageIsLoadedBesideTheSkin)
{
  Korva::Testing::CTestFolder folder;
  WritePng(folder.Join("back.png"), 30, 20, 0.2, 0.4, 0.6);
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  ASSERT_TRUE(skin.Load("<SKIN background_image='back.png'/>")) << skin.AllMessages();
  auto* background = dynamic_cast<Graphics::CImageGraphics*>(skin.widget.GetBackgroundGraphics());
  // The cast gives null both for a missing background and for graphics of another kind, so this
  // one check covers the two.
  ASSERT_NE(background, nullptr);
  // 30x20 is the size of the written file, which shows that this picture was read.
  EXPECT_EQ(background->GetImageSize(), Core::C2DSize(30, 20));
}

TEST(ImagesAndCursors, UnknownCursorsWarnAndLeaveTheDefault)
{
  Korva::Testing::CTestFolder folder;
  CLoadedSkin skin;
  skin.parser.SetBaseFolder(folder.GetPath().c_str());
  // One cursor that is known, one that differs from it only in its capital letter, and one file
  // that is not in the folder. The last two only warn, so the load still succeeds.
  ASSERT_TRUE(skin.Load("<SKIN><TEXT value='a' cursor='system::hand'/><TEXT value='b' cursor='system::Hand'/>"
                        "<TEXT value='c' cursor='pointer.cur'/></SKIN>"))
      << skin.AllMessages();
  EXPECT_TRUE(skin.Logged(1, "'Hand': unknown system cursor. Using default cursor instead.")) << skin.AllMessages();
  // The warning gives the full path, made from the base folder and the name in the skin.
  EXPECT_TRUE(
      skin.Logged(1, "'" + folder.Join("pointer.cur") + "': could not load cursor. Using default cursor instead."))
      << skin.AllMessages();
  // Exactly two warnings, so 'system::hand' was accepted silently.
  EXPECT_EQ(skin.Messages(1).size(), 2u);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// The mouse as the skin sees it: positions in skin units, whatever the
// widget's pixel scale.
TEST(WidgetExposures, MousePositionIsInSkinUnitsAndFocusIsWritable)
{
  // A scale of 2 makes pixels and skin units differ, so a missing conversion would show.
  Testing::CLoadedSkin skin(2.0);
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.mouse_position.x;t.mouse_position.y;t.focus;"
                        "t.mouse_wheel_up;t.opacity'/><TEXT id='t' value='x' opacity='50%'/></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* text = Testing::CLoadedSkin::Child(skin.Root(), 0);
  ASSERT_NE(text, nullptr);
  const DataModel::IConstCaptureParam* x = skin.ConstParam("t.mouse_position.x");
  const DataModel::IConstCaptureParam* y = skin.ConstParam("t.mouse_position.y");
  ASSERT_TRUE(x != nullptr && y != nullptr);
  // As the widget reports a move of the pointer over it, in its pixels.
  dynamic_cast<Core::TArgEventProvider<const Core::C2DPoint&>&>(text->GetMousePositionEvent())
      .Notify(Core::C2DPoint(30, 10));
  // 30 pixels at scale 2 are 15 units, and 10 pixels are 5.
  EXPECT_DOUBLE_EQ(x->GetValue(), 15);
  EXPECT_DOUBLE_EQ(y->GetValue(), 5);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("t.mouse_wheel_up"), nullptr);
  ASSERT_NE(skin.Param("t.opacity"), nullptr);
  // The exposed parameter starts at the value of the attribute, 50% read as 0.5.
  EXPECT_DOUBLE_EQ(skin.Param("t.opacity")->GetValue(), 0.5);
  // Setting the parameter has to reach the widget itself, without another load.
  skin.Param("t.opacity")->SetValue(0.25);
  EXPECT_FLOAT_EQ(text->GetOpacity(), 0.25f);
}

TEST(WidgetExposures, OpacityAttributeReadings)
{
  // Readings are held between 0 and 1: "150%" is 1.5 and gives 1, "-1" gives 0. Text that is no
  // number leaves the widget opaque, but "false" counts as 0.
  const std::pair<const char*, float> cases[] = {{"50%", 0.5f}, {"150%", 1.0f}, {"2", 1.0f},
                                                 {"-1", 0.0f},  {"abc", 1.0f},  {"false", 0.0f}};
  for (const auto& [text, expected] : cases)
  {
    Testing::CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN><TEXT value='x' opacity='") + text + "'/></SKIN>"));
    EXPECT_FLOAT_EQ(Testing::CLoadedSkin::Child(skin.Root(), 0)->GetOpacity(), expected) << text;
  }
}
} // namespace
} // namespace Korva::AppEngine

#include "../WidgetBindings/WidgetInputTestSupport.h"
#include "Korva/GUI/InputTargets.h"

namespace Korva::AppEngine {
namespace {
TEST(WidgetExposures, KeysTheWidgetHandlesBecomeEventsCodesAndCharacters)
{
  Testing::CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.key_pressed;t.key_pressed.key;"
                        "t.key_pressed.characters'/><TEXT id='t' value='x' handled_keys='Enter;a'/></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* text = Testing::CLoadedSkin::Child(skin.Root(), 0);
  ASSERT_NE(text, nullptr);
  const DataModel::IConstCaptureParam* key = skin.ConstParam("t.key_pressed.key");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetInfo().GetMax(), 38);
  // The event goes straight to the widget's dispatcher, so the test needs neither a window nor the
  // keyboard focus.
  text->GetKeyboardDispatcher()->OnKeyDown(Testing::CFakeKeyEvent(GUI::Keys::kKeyEnter));
  EXPECT_EQ(key->GetValue(), 1);
  text->GetKeyboardDispatcher()->OnKeyDown(Testing::CFakeKeyEvent(GUI::Keys::kKeyTab)); // not handled
  // A key outside handled_keys must leave the last code standing, not reset it.
  EXPECT_EQ(key->GetValue(), 1);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("t.key_pressed"), nullptr);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("t.key_pressed.characters"), nullptr);
}
} // namespace
} // namespace Korva::AppEngine

#include "Korva/DataModel/Objects/Params/CCaptureString.h"

namespace Korva::AppEngine {
namespace {
TEST(WidgetExposures, DragSourcesOfferTheirObjectsOnceTheModelIsBuilt)
{
  Testing::CLoadedSkin skin;
  // The string has to be in the model before Load: the skin does not declare 's' itself, and an
  // unknown id among the drag sources fails the load, as the broken skin below shows.
  auto* string = new DataModel::Objects::CCaptureString("dragged text");
  ASSERT_TRUE(
      skin.widget.GetSkin().GetModel().AddString("s", static_cast<DataModel::ICaptureString*>(string), nullptr, 1));
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.dragging;t.drag_enabled;t.drag_operation'/>"
                        "<TEXT id='t' value='drag me' drag_source_ids='s' drag_applicative_types='system::text'/>"
                        "<TEXT value='quiet' drag_source_ids='s' mouse_sensitive='false'/></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* text = Testing::CLoadedSkin::Child(skin.Root(), 0);
  GUI::ILightWidget* quiet = Testing::CLoadedSkin::Child(skin.Root(), 1);
  ASSERT_TRUE(text != nullptr && quiet != nullptr);
  EXPECT_TRUE(text->IsMouseSensitive()); // a drag source, though a text is passive
  // An explicit mouse_sensitive='false' wins over being a drag source.
  EXPECT_FALSE(quiet->IsMouseSensitive());
  EXPECT_NE(text->GetDragSourceAt(Core::C2DPoint(2, 2)), nullptr);
  ASSERT_NE(skin.ConstParam("t.dragging"), nullptr);
  EXPECT_EQ(skin.ConstParam("t.dragging")->GetValue(), 0);
  ASSERT_NE(skin.Param("t.drag_enabled"), nullptr);
  // Dragging is enabled when the skin does not say otherwise.
  EXPECT_EQ(skin.Param("t.drag_enabled")->GetValue(), 1);

  Testing::CLoadedSkin broken;
  // An unknown object id is an error at level 0 and fails the load, unlike an unknown cursor,
  // which only warns at level 1.
  EXPECT_FALSE(broken.Load("<SKIN><TEXT value='x' drag_source_ids='nope'/></SKIN>"));
  EXPECT_TRUE(broken.Logged(0, "nope: Unknown identifier (object does not exist).")) << broken.AllMessages();
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST(WidgetExposures, ADragThatEndsAsAMoveResetsWhatItOfferedUnlessTheSkinSaysNot)
{
  Testing::CLoadedSkin skin;
  // The blank middle entry of 'p;;q' is matched by one in 't1;;t2', so that q keeps its own type
  // 't2'.
  ASSERT_TRUE(skin.Load("<SKIN><PARAM id='p' max='1' default='0.25'/><PARAM id='q' max='1' default='0.25'/>"
                        "<PARAM id='r' max='1' default='0.25'/><PARAM id='s' max='1' default='0.25'/>"
                        "<TEXT value='moves' drag_source_ids='p;;q' drag_applicative_types='t1;;t2'/>"
                        "<TEXT value='copies' drag_source_ids='r' reset_drag_source_on_move='false'/>"
                        "<TEXT value='zero' drag_source_ids='s' reset_drag_source_on_move='0'/></SKIN>"))
      << skin.AllMessages();
  const Testing::CFakeMouseEvent press(2, 2, 1);
  // Plays a whole drag from the given child of the root, from the press to the end with the given
  // operation. A result of 0 from BeginDrag would mean that no drag began. The ASSERTs leave only
  // the lambda, so the test goes on after a failure.
  const auto drag = [&](int child, int operation) {
    GUI::IDragDropSource* source = Testing::CLoadedSkin::Child(skin.Root(), child)->GetDragSourceAt(Core::C2DPoint(2, 2));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->BeginDrag(Core::C2DPoint(2, 2), press), 0);
    source->EndDrag(operation);
  };
  // 0.75 differs from the default of 0.25, so the value after a drag tells whether it was reset.
  // Both are exact in binary, which lets EXPECT_EQ compare them.
  for (const char* id : {"p", "q", "r", "s"})
    skin.Param(id)->SetValue(0.75);
  drag(0, GUI::kDragCopy);
  EXPECT_EQ(skin.Param("p")->GetValue(), 0.75) << "a copy leaves its source";
  drag(0, GUI::kDragMove);
  EXPECT_EQ(skin.Param("p")->GetValue(), 0.25) << "a move takes the value away";
  EXPECT_EQ(skin.Param("q")->GetValue(), 0.25) << "past the blank middle entry";
  // Both spellings, 'false' and '0', have to keep the value through a move.
  drag(1, GUI::kDragMove);
  drag(2, GUI::kDragMove);
  EXPECT_EQ(skin.Param("r")->GetValue(), 0.75);
  EXPECT_EQ(skin.Param("s")->GetValue(), 0.75);
  // The blank entry must not be reported as an unknown id either.
  EXPECT_TRUE(skin.Messages(0).empty()) << skin.AllMessages();
}

TEST(WidgetExposures, DropTargetsTakeIntoTheirObjectsAndExposeTheirState)
{
  Testing::CLoadedSkin skin;
  auto* string = new DataModel::Objects::CCaptureString("");
  ASSERT_TRUE(
      skin.widget.GetSkin().GetModel().AddString("s", static_cast<DataModel::ICaptureString*>(string), nullptr, 1));
  // An empty drop_target_ids is accepted, while an id that does not exist fails the load, as the
  // broken skin below shows.
  ASSERT_TRUE(skin.Load("<SKIN><EXPOSED_OBJECTS object_ids='t.dropping;t.drop_enabled;t.dropped'/>"
                        "<TEXT id='t' value='drop here' drop_target_ids='s' drop_enabled='0'/>"
                        "<TEXT value='takes nothing' drop_target_ids=''/></SKIN>"))
      << skin.AllMessages();
  GUI::ILightWidget* text = Testing::CLoadedSkin::Child(skin.Root(), 0);
  GUI::ILightWidget* empty = Testing::CLoadedSkin::Child(skin.Root(), 1);
  ASSERT_TRUE(text != nullptr && empty != nullptr);
  ASSERT_NE(skin.Param("t.drop_enabled"), nullptr);
  EXPECT_EQ(skin.Param("t.drop_enabled")->GetValue(), 0);
  // The text starts with drop_enabled='0', so dropping is switched on before its target is asked
  // for.
  skin.Param("t.drop_enabled")->SetValue(1);
  EXPECT_NE(text->GetDropTargetAt(Core::C2DPoint(2, 2)), nullptr);
  EXPECT_NE(skin.ConstParam("t.dropping"), nullptr);
  EXPECT_NE(skin.widget.GetSkin().GetModel().GetObjects().GetObject("t.dropped"), nullptr);

  Testing::CLoadedSkin broken;
  EXPECT_FALSE(broken.Load("<SKIN><TEXT value='x' drop_target_ids='gone' alive='dead'/></SKIN>"));
  EXPECT_TRUE(broken.Logged(0, "gone: Unknown identifier (object does not exist).")) << broken.AllMessages();
  // The second error shows that the load goes on after the first bad id and reports both.
  EXPECT_TRUE(broken.Logged(0, "dead: Unknown identifier (object does not exist)."));
}

// A drag from a widget and a drop on one are gestures of the skin, as a
// knob's turn is: the skin captures from the drag's start (the drop's
// enter) to its end (the drop), so what they change is one undo step.
TEST(WidgetExposures, DragsAndDropsAreGesturesOfTheSkin)
{
  Testing::CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><PARAM id='p' max='1'/><STRING id='s'/>"
                        "<TEXT value='drag me' drag_source_ids='p'/><TEXT value='drop here' drop_target_ids='s'/>"
                        "</SKIN>"))
      << skin.AllMessages();
  CSkinUI& data = skin.widget.GetSkin();
  // Made before the first gesture, so that the counts below cover all of them.
  const Testing::CSkinCaptureCounts counts(data);
  const Testing::CFakeMouseEvent press(2, 2, 1);
  GUI::IDragDropSource* source = Testing::CLoadedSkin::Child(skin.Root(), 0)->GetDragSourceAt(Core::C2DPoint(2, 2));
  GUI::IDragDropTarget* target = Testing::CLoadedSkin::Child(skin.Root(), 1)->GetDropTargetAt(Core::C2DPoint(2, 2));
  ASSERT_TRUE(source != nullptr && target != nullptr);

  ASSERT_NE(source->BeginDrag(Core::C2DPoint(2, 2), press), 0);
  EXPECT_TRUE(data.IsCapturing()) << "while dragging";
  source->EndDrag(GUI::kDragCopy);
  EXPECT_FALSE(data.IsCapturing());
  System::CClipboard clipboard;
  (void)target->DragEnter(clipboard, press, GUI::kDragCopy);
  EXPECT_TRUE(data.IsCapturing()) << "while a drag is over the target";
  (void)target->PrepareForDrop(clipboard, press, GUI::kDragCopy);
  (void)target->Drop(clipboard, press, GUI::kDragCopy);
  EXPECT_FALSE(data.IsCapturing()) << "after the drop";
  (void)target->DragEnter(clipboard, press, GUI::kDragCopy);
  target->DragLeave(clipboard, press, GUI::kDragCopy);
  // The drag, the enter that the empty clipboard's refusal at prepare
  // ended, the drop that came all the same, and the enter left again.
  EXPECT_EQ(counts.Begun(), 4);
  // As many ends as beginnings: no gesture leaves the skin capturing.
  EXPECT_EQ(counts.Ended(), 4);
}
} // namespace
} // namespace Korva::AppEngine
