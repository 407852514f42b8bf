// COLLECTION among a skin's widgets: one GUI item per count, placed one
// after the other, their objects published under the item identifiers, and
// taken out again when the count falls.
#include "SkinUITestSupport.h"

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

TEST(CollectionElements, ItemsArePlacedInSequenceAndFollowTheCount)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><ROW><WIDGET width='5' height='10'/>"
                        "<COLLECTION id='c' count='3' max_count='8'>"
                        "<WIDGET id='$item_id$.w' width='$item_index$0' height='10'/>"
                        "<PARAM id='$item_id$.gain' max='1' default='0.5'/></COLLECTION></ROW>"
                        "<EXPOSED_OBJECTS object_ids='c.count;c[0].gain;c[1].gain;c[2].gain;c[3].gain;"
                        "c[0].w.visible;c[2].w.visible'/></SKIN>"))
      << skin.AllMessages();
  // The first widget, then items 0, 1 and 2 (widths 0, 10, 20) in order.
  GUI::ILightWidget* root = skin.Root();
  ASSERT_EQ(CLoadedSkin::ChildCount(root), 4) << skin.AllMessages();
  int expectedX = 5;
  for (int item = 0; item < 3; ++item)
  {
    const CBox box = BoxOf(CLoadedSkin::Child(root, item + 1));
    EXPECT_EQ(box.width, item * 10) << item;
    EXPECT_EQ(box.x, expectedX) << item;
    expectedX += box.width;
  }
  for (const char* id : {"c[0].gain", "c[1].gain", "c[2].gain", "c[0].w.visible", "c[2].w.visible"})
    EXPECT_NE(skin.Param(id), nullptr) << id;
  EXPECT_EQ(skin.Param("c[3].gain"), nullptr);
  EXPECT_EQ(skin.Param("c[1].gain")->GetValue(), 0.5);

  // Fewer items: the last ones leave the model and the row.
  ASSERT_NE(skin.Param("c.count"), nullptr);
  skin.Param("c.count")->SetValue(1);
  EXPECT_EQ(CLoadedSkin::ChildCount(root), 2);
  EXPECT_EQ(skin.Param("c[2].gain"), nullptr);
  EXPECT_NE(skin.Param("c[0].gain"), nullptr);
  skin.Param("c.count")->SetValue(2);
  EXPECT_EQ(CLoadedSkin::ChildCount(root), 3);
  EXPECT_NE(skin.Param("c[1].gain"), nullptr);
}

TEST(CollectionElements, CollectionWithoutIdFailsAndAnEmptyOneBuildsNothing)
{
  CLoadedSkin skin;
  EXPECT_FALSE(skin.Load("<SKIN><COLLECTION count='2'><WIDGET width='5' height='5'/></COLLECTION></SKIN>"));
  EXPECT_TRUE(skin.Logged(0, "Cannot create collection, id field is empty."));
  CLoadedSkin empty;
  EXPECT_TRUE(empty.Load("<SKIN><COLLECTION id='c' count='2'/></SKIN>")) << empty.AllMessages();
}
} // namespace
} // namespace Korva::AppEngine
