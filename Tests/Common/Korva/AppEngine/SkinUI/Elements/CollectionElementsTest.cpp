// COLLECTION among a skin's widgets: one GUI item per count, placed one
// after the other, their objects published under the item identifiers, and
// taken out again when the count falls.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

struct CBox
{
  int x;
  int width;
};

CBox BoxOf(GUI::ILightWidget* widget)
{
  return {widget->GetPosition().GetX(), widget->GetSize().width};
}

void CheckItemsInSequence(const std::string& open, const std::string& close)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN>" + open + "<WIDGET width='5' height='10'/>"
                        "<COLLECTION id='c' count='3' max_count='8'>"
                        "<WIDGET id='$item_id$.w' width='$item_index$0' height='10'/>"
                        "<PARAM id='$item_id$.gain' max='1' default='0.5'/></COLLECTION>"
                        "<WIDGET width='7' height='10'/>" + close +
                        "<EXPOSED_OBJECTS object_ids='c.count;c[0].gain;c[1].gain;c[2].gain;c[3].gain;"
                        "c[0].w.visible;c[2].w.visible'/></SKIN>"))
      << open << "\n" << skin.AllMessages();
  // The first widget, then items 0, 1 and 2 (widths 0, 10, 20) in order,
  // then the last widget.
  GUI::ILightWidget* root = skin.Root();
  ASSERT_EQ(CLoadedSkin::ChildCount(root), 5) << skin.AllMessages();
  int expectedX = 5;
  for (int item = 0; item < 3; ++item)
  {
    const CBox box = BoxOf(CLoadedSkin::Child(root, item + 1));
    EXPECT_EQ(box.width, item * 10) << item;
    EXPECT_EQ(box.x, expectedX) << item;
    expectedX += box.width;
  }
  EXPECT_EQ(BoxOf(CLoadedSkin::Child(root, 4)).x, expectedX);
  for (const char* id : {"c[0].gain", "c[1].gain", "c[2].gain", "c[0].w.visible", "c[2].w.visible"})
    EXPECT_NE(skin.Param(id), nullptr) << id;
  EXPECT_EQ(skin.Param("c[3].gain"), nullptr);
  EXPECT_EQ(skin.Param("c[1].gain")->GetValue(), 0.5);

  // Fewer items: the last ones leave the model and the row.
  ASSERT_NE(skin.Param("c.count"), nullptr);
  skin.Param("c.count")->SetValue(1);
  EXPECT_EQ(CLoadedSkin::ChildCount(root), 3);
  EXPECT_EQ(skin.Param("c[2].gain"), nullptr);
  EXPECT_NE(skin.Param("c[0].gain"), nullptr);
  // More again: a new item takes its place after the previous one, before
  // what followed the collection, in the widgets and in the layout.
  skin.Param("c.count")->SetValue(3);
  ASSERT_EQ(CLoadedSkin::ChildCount(root), 5);
  EXPECT_NE(skin.Param("c[1].gain"), nullptr);
  expectedX = 5;
  for (int child = 1; child < 5; ++child)
  {
    const CBox box = BoxOf(CLoadedSkin::Child(root, child));
    EXPECT_EQ(box.width, child < 4 ? (child - 1) * 10 : 7) << child;
    EXPECT_EQ(box.x, expectedX) << child;
    expectedX += box.width;
  }
}

TEST(CollectionElements, ItemsArePlacedInSequenceAndFollowTheCount)
{
  // In a row, and in a table's row, where the table keeps its own place.
  CheckItemsInSequence("<ROW>", "</ROW>");
  CheckItemsInSequence("<TABLE h_spacing='0'><TABLE_ROW>", "</TABLE_ROW></TABLE>");
}

TEST(CollectionElements, CollectionWithoutIdFailsAndAnEmptyOneBuildsNothing)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><COLLECTION count='2'><WIDGET width='5' height='5'/></COLLECTION></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "Cannot create collection, id field is empty."));
  CLoadedSkin empty;
  EXPECT_TRUE(empty.Load("<SKIN><COLLECTION id='c' count='2'/></SKIN>")) << empty.AllMessages();
}

// Every widget whose gestures the skin counts, as a collection item: the
// items' controls go when the count falls and when the skin unloads, and the
// skin stops listening to a control before it goes (under ASan a control
// freed first is a use after free, and a plain run aborts with a pure
// virtual call).
TEST(CollectionElements, ItemsWithCapturingControlsGoAndComeBackWithTheCount)
{
  const char* const kControls[] = {
      "<IMAGE_PARAM_BUTTON param_id='$item_id$.p'/>",
      "<INVISIBLE_PARAM_BUTTON param_id='$item_id$.p'/>",
      "<IMAGE_PARAM_TOGGLE_SWITCH param_id='$item_id$.p'/>",
      "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='$item_id$.p'/>",
      "<IMAGE_PARAM_SLIDER param_id='$item_id$.p'/>",
      "<INVISIBLE_PARAM_SLIDER param_id='$item_id$.p'/>",
      "<IMAGE_PARAM_KNOB param_id='$item_id$.p'/>",
      "<INVISIBLE_PARAM_KNOB param_id='$item_id$.p'/>",
      "<IMAGE_PARAM_MENU_BUTTON param_id='$item_id$.p'/>",
      "<INVISIBLE_PARAM_MENU_BUTTON param_id='$item_id$.p'/>",
      "<PARAM_TEXT_CONTROL param_id='$item_id$.p' width='40' height='12'/>",
      "<TEXT_FIELD string_id='$item_id$.s'/>",
      "<XYZ_PARAM_SCRATCH_PAD x_param_id='$item_id$.p'/>",
      "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='$item_id$.p' y_param_id='$item_id$.q'/>",
      "<XYZ_PARAM_CLICK_PAD x_param_id='$item_id$.p'/>",
      "<XY_PARAM_PAD x_param_id='$item_id$.p' y_param_id='$item_id$.q'/>",
      "<XY_ZOOM_SELECT_PAD x_param_id='$item_id$.p' y_zoom_param_id='$item_id$.q' y_offset_param_id='$item_id$.r'/>",
  };
  for (const char* control : kControls)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN><ROW><COLLECTION id='c' count='2' max_count='8'>"
                                      "<PARAM id='$item_id$.p' max='1'/><PARAM id='$item_id$.q' max='1'/>"
                                      "<PARAM id='$item_id$.r' max='1'/><STRING id='$item_id$.s'/>") +
                          control + "</COLLECTION></ROW><EXPOSED_OBJECTS object_ids='c.count'/></SKIN>"))
        << control << "\n" << skin.AllMessages();
    GUI::ILightWidget* row = skin.Root();
    ASSERT_EQ(CLoadedSkin::ChildCount(row), 2) << control;
    for (const int count : {3, 1, 0, 2})
    {
      skin.Param("c.count")->SetValue(count);
      EXPECT_EQ(CLoadedSkin::ChildCount(row), count) << control;
    }
    // Unload with items left: the skin's data goes after its items.
    skin.widget.GetSkin().ClearAll();
  }
}
} // namespace
} // namespace Korva::AppEngine
