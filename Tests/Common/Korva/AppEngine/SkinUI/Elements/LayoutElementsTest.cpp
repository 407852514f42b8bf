// Skins of layout elements laid out to the rectangles their attributes
// describe; boxes are IMAGE_GROUP_BOX widgets without pictures.
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Core::C2DPoint;
using Core::C2DSize;
using Testing::CLoadedSkin;

// Markup for one box of a fixed size, the unit the layouts here are measured with. Further
// attributes go into extra, as in h_align='left', and are appended after a space, so the caller
// adds no separator.
std::string Box(int width, int height, const std::string& extra = "")
{
  return "<IMAGE_GROUP_BOX width='" + std::to_string(width) + "' height='" + std::to_string(height) + "' " + extra +
         "/>";
}

// Wraps a body into a whole skin. The ids in exposed are separated by semicolons, and their
// element goes ahead of the body, so they name objects of elements that are still to come. With no
// ids the element is left out altogether.
std::string Skin(const std::string& body, const std::string& exposed = "")
{
  return "<SKIN>" + (exposed.empty() ? "" : "<EXPOSED_OBJECTS object_ids='" + exposed + "'/>") + body + "</SKIN>";
}

// Position and size of a box as the layout left it, in the order the expected values of the cases
// are written: x and y, then width and height.
struct CRectangle
{
  C2DPoint position;
  C2DSize size;
};

// A missing widget gives a default rectangle instead of a crash, so the mismatch is reported by
// the comparison.
CRectangle RectangleOf(GUI::ILightWidget* widget)
{
  return widget != nullptr ? CRectangle{widget->GetPosition(), widget->GetSize()} : CRectangle{};
}

// Each skin's boxes, in document order, land where the case says.
TEST(LayoutElements, GroupsPlaceTheirBoxes)
{
  struct CCase
  {
    const char* name;
    std::string body;
    std::vector<CRectangle> boxes;
  };
  // Boxes are centred in the room they get unless told otherwise. In the first case the column is
  // 60 wide, so the 40 wide box starts at (60 - 40) / 2 = 10 and the next one at y 20 + 5 = 25. In
  // the second, h_margin 10 replaces margin 4 across, giving x 10 and 10 + 40 + 2 = 52, and y 4 +
  // (30 - 20) / 2 = 9. The table's columns are 30 and 20 wide: the second starts at 30 + 8 = 38,
  // and its 5 wide box at 45.5 lands on 45.
  const CCase cases[] = {
      {"column centres narrower boxes, spacing between",
       "<COLUMN spacing='5'>" + Box(40, 20) + Box(60, 30) + "</COLUMN>",
       {{{10, 0}, {40, 20}}, {{0, 25}, {60, 30}}}},
      {"row side by side, margins around",
       "<ROW margin='4' h_margin='10' spacing='2'>" + Box(40, 20) + Box(60, 30) + "</ROW>",
       {{{10, 9}, {40, 20}}, {{52, 4}, {60, 30}}}},
      {"internal alignment puts the content at the top; a child's own h_align places it across",
       "<COLUMN width='100' height='50' internal_h_align='left' internal_v_align='top'>" + Box(40, 20) +
           Box(40, 20, "h_align='left'") + "</COLUMN>",
       {{{30, 0}, {40, 20}}, {{0, 20}, {40, 20}}}},
      {"cell lays out as a row only for the exact word",
       "<CELL layout_type='row'>" + Box(10, 10) + Box(10, 10) + "</CELL><CELL layout_type='Row'>" + Box(10, 10) +
           Box(10, 10) + "</CELL>",
       // The second cell is 10 wide, centred under the first's 20.
       {{{0, 0}, {10, 10}}, {{10, 0}, {10, 10}}, {{5, 10}, {10, 10}}, {{5, 20}, {10, 10}}}},
      {"layer stack with a position of 12px",
       "<LAYER_STACK>" + Box(50, 50) + Box(10, 10, "h_position='12px' v_align='top'") + "</LAYER_STACK>",
       {{{0, 0}, {50, 50}}, {{12, 0}, {10, 10}}}},
      {"a cell that is not displayed takes no room",
       "<ROW>" + Box(10, 10, "display='0'") + Box(20, 10) + "</ROW>",
       {{{0, 0}, {10, 10}}, {{0, 0}, {20, 10}}}},
      {"table: columns as wide as their widest cell, h_spacing over spacing",
       "<TABLE spacing='3' h_spacing='8' internal_h_align='left' internal_v_align='top'><TABLE_ROW>" + Box(10, 10) +
           Box(20, 10) + "</TABLE_ROW><TABLE_ROW>" + Box(30, 5) + Box(5, 5) + "</TABLE_ROW></TABLE>",
       {{{10, 0}, {10, 10}}, {{38 + 0, 0}, {20, 10}}, {{0, 13}, {30, 5}}, {{45, 13}, {5, 5}}}},
  };
  for (const CCase& test : cases)
  {
    CLoadedSkin skin;
    // The outer column holds its content at the top left, so that each case's coordinates count
    // from 0, 0.
    ASSERT_TRUE(skin.Load(Skin("<COLUMN internal_h_align='left' internal_v_align='top'>" + test.body + "</COLUMN>")))
        << test.name << "\n"
        << skin.AllMessages();
    GUI::ILightWidget* root = skin.Root();
    ASSERT_NE(root, nullptr) << test.name;
    // Rows, columns, cells and tables create no widgets of their own: the boxes are direct
    // children of the root, however deeply their elements nest. The assertion also keeps the
    // loop's index within both lists.
    ASSERT_EQ(CLoadedSkin::ChildCount(root), static_cast<int>(test.boxes.size())) << test.name;
    for (size_t index = 0; index < test.boxes.size(); ++index)
    {
      const CRectangle found = RectangleOf(CLoadedSkin::Child(root, static_cast<int>(index)));
      const CRectangle& expected = test.boxes[index];
      // For the box that is not displayed only the size is compared, not the position. That it
      // takes no room shows in the next box, which starts at x 0.
      if (!(test.body.find("display='0'") != std::string::npos && index == 0))
      {
        EXPECT_EQ(found.position, expected.position) << test.name << ", box " << index;
      }
      EXPECT_EQ(found.size, expected.size) << test.name << ", box " << index;
    }
  }
}

TEST(LayoutElements, PercentageWidthIsAShareOfTheParentsInnerWidth)
{
  CLoadedSkin skin;
  // The column's margin lies on both sides, so the 50% is taken from what remains between the
  // margins and not from the full 320.
  ASSERT_TRUE(skin.Load(
      Skin("<COLUMN id='c' width='320' h_margin='10'><ROW id='r' width='50%'>" + Box(10, 10) + "</ROW></COLUMN>",
           "r.width;c.width;r.h_margin")))
      << skin.AllMessages();
  ASSERT_NE(skin.Param("r.width"), nullptr);
  EXPECT_EQ(skin.Param("r.width")->GetValue(), 150); // (320 - 2 x 10) x 0.5
  EXPECT_EQ(skin.Param("c.width")->GetValue(), 320);
  // The row's margin is its own: the column's h_margin of 10 is not handed down.
  EXPECT_EQ(skin.Param("r.h_margin")->GetValue(), 0);
  // Only what the skin referred to exists.
  EXPECT_EQ(skin.Param("r.height"), nullptr);
}

TEST(LayoutElements, CellExposuresReadAndWriteTheCell)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<ROW id='r' min_width='30' scaling='250' h_offset='2'>" + Box(10, 10) + "</ROW>",
                             "r.width;r.h_position;r.scaling;r.h_offset;r.spacing")))
      << skin.AllMessages();
  DataModel::ICaptureParam* width = skin.Param("r.width");
  ASSERT_NE(width, nullptr);
  // The min_width attribute becomes the lower end of the exposed width's range.
  EXPECT_EQ(width->GetInfo().GetMin(), 30);
  // The range has to take in the value the skin gave, here 250.
  EXPECT_EQ(skin.Param("r.scaling")->GetInfo().GetMax(), 250);
  EXPECT_EQ(skin.Param("r.h_offset")->GetValue(), 2);
  // The offset's upper end is the largest signed 32-bit integer, so in practice it is unbounded.
  EXPECT_EQ(skin.Param("r.h_offset")->GetInfo().GetMax(), 2147483647.0);
  // Spacing may go below zero, down to -100.
  EXPECT_EQ(skin.Param("r.spacing")->GetInfo().GetMin(), -100);
  // The position can be read, not written.
  EXPECT_EQ(skin.Param("r.h_position"), nullptr);
  EXPECT_NE(skin.ConstParam("r.h_position"), nullptr);
}

TEST(LayoutElements, TableRowOutsideATableIsAnErrorAndLevelsStayBalanced)
{
  CLoadedSkin skin;
  // The failing row carries a font size, so that a font level left behind by an element that was
  // never built would show in the depths checked below. The column after it shows that loading
  // goes on past the error, although the result is false.
  EXPECT_FALSE(skin.Load(Skin("<TABLE_ROW font_size='30'/><COLUMN>" + Box(10, 10) + "</COLUMN>")));
  EXPECT_TRUE(skin.Logged(0, "Cannot TABLE_ROW element outside a TABLE element."));
  EXPECT_TRUE(skin.Logged(0, CSkinUIFactory::kFatalError));
  // The box after the failed row still lands in the skin.
  EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 1);
  // Layouts, fonts and parents are each kept as a nesting level while elements are open. All three
  // must be back at 0 after the load, or later elements would be placed under an element that is
  // already closed.
  EXPECT_EQ(skin.loader->GetHandler().GetLayoutDepth(), 0u);
  EXPECT_EQ(skin.loader->GetHandler().GetFontDepth(), 0u);
  EXPECT_EQ(skin.loader->GetHandler().GetParentsDepth(), 0u);
}

// A cell put into a table before its first row is taken by no container:
// the skin keeps it (the sanitizer build sees no leak) and it is not shown
// in the layout.
TEST(LayoutElements, CellBeforeTheFirstTableRowIsKeptButNotLaidOut)
{
  CLoadedSkin skin;
  ASSERT_TRUE(
      skin.Load(Skin("<TABLE>" + Box(10, 10, "id='early'") + "<TABLE_ROW>" + Box(20, 20) + "</TABLE_ROW></TABLE>")))
      << skin.AllMessages();
  GUI::ILightWidget* root = skin.Root();
  ASSERT_EQ(CLoadedSkin::ChildCount(root), 2);
  // The 20 x 20 box sits at the origin, as it would without the early one: that one is a child of
  // the root but has no share in the table's layout.
  EXPECT_EQ(CLoadedSkin::Child(root, 1)->GetPosition(), C2DPoint(0, 0));
}

TEST(LayoutElements, UnknownTagsAreSkippedWithTheirChildrenStillHandled)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(Skin("<GIZMO colour='red'>" + Box(10, 10) + "</GIZMO>"))) << skin.AllMessages();
  // An unknown tag is logged at level 2 and does not make the load fail.
  EXPECT_TRUE(skin.Logged(2, "Skipping 'GIZMO': unknown tag")) << skin.AllMessages();
  // The unknown element adds no widget, so its box hangs directly on the root.
  EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), 1);
}

TEST(LayoutElements, CellWithoutParentTakesTheSkinScale)
{
  CLoadedSkin skin(2.0);
  ASSERT_TRUE(skin.Load(Skin("<ROW>" + Box(10, 10) + "</ROW>"))) << skin.AllMessages();
  GUI::ILightWidget* box = CLoadedSkin::Child(skin.Root(), 0);
  ASSERT_NE(box, nullptr);
  // The skin is loaded at scale 2, so a box of 10 x 10 becomes 20 x 20.
  EXPECT_EQ(box->GetSize(), C2DSize(20, 20));
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST(LayoutElements, LayoutChangeActionsBracketRelayouts)
{
  Testing::CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(
      Skin("<ROW id='r'>" + Box(10, 10) + "</ROW>", "r.BeginLayoutChange;r.EndLayoutChange;r.h_margin;r.width")))
      << skin.AllMessages();
  Runtime::IDynamicObject* begin = skin.widget.GetSkin().GetModel().GetObjects().GetObject("r.BeginLayoutChange");
  Runtime::IDynamicObject* end = skin.widget.GetSkin().GetModel().GetObjects().GetObject("r.EndLayoutChange");
  // Both lookups must have succeeded before an interface is asked of either object.
  ASSERT_TRUE(begin != nullptr && end != nullptr);
  // The interface is requested by its id and then cast, so the id and the type in the cast must
  // name the same interface.
  auto* beginAction = static_cast<DataModel::Objects::IConstAction*>(
      begin->GetInterface(Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
  auto* endAction = static_cast<DataModel::Objects::IConstAction*>(
      end->GetInterface(Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()));
  ASSERT_TRUE(beginAction != nullptr && endAction != nullptr);
  beginAction->Execute();
  // The margin applies on both sides, so the width due is 10 + 2 x 5 = 20, but the layout is not
  // redone while the change is open.
  skin.Param("r.h_margin")->SetValue(5);
  EXPECT_EQ(skin.Param("r.width")->GetValue(), 10); // held until the bracket closes
  endAction->Execute();
  // Closing the bracket does the relayout at once; no other call is needed before the new width
  // can be read.
  EXPECT_EQ(skin.Param("r.width")->GetValue(), 20);
}

TEST(LayoutElements, ClearedSkinLeavesTheHostForTheNextLoad)
{
  Testing::CLoadedSkin skin;
  // No element here has the id w, and exposing w.width does not make the load fail. The second
  // load supplies the element under that very id.
  ASSERT_TRUE(skin.Load(Skin("<ROW>" + Box(10, 10) + "</ROW>", "w.width")));
  skin.widget.ClearSkin();
  // Clearing must take the skin's root out of the host, otherwise the second load would leave two
  // children there.
  EXPECT_EQ(Testing::CLoadedSkin::ChildCount(&skin.host), 0);
  ASSERT_TRUE(skin.Load(Skin("<ROW id='w'>" + Box(30, 10) + Box(30, 10) + "</ROW>", "w.width"))) << skin.AllMessages();
  EXPECT_EQ(Testing::CLoadedSkin::ChildCount(&skin.host), 1);
  ASSERT_NE(skin.Param("w.width"), nullptr);
  // Two boxes of 30 side by side with no spacing make 60, so the value comes from the new skin's
  // row.
  EXPECT_EQ(skin.Param("w.width")->GetValue(), 60);
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// A widget sized in pixels (a text at scale 2) takes its own room in the
// layout once, not twice.
TEST(LayoutElements, WidgetsSizedInPixelsAreLaidOutAtTheirOwnSize)
{
  for (const double scale : {1.0, 2.0})
  {
    Testing::CLoadedSkin skin(scale);
    // The text's width depends on the font, so the test sets no exact number for it and uses the
    // box as a ruler: it starts where the text's room ends.
    ASSERT_TRUE(skin.Load(Skin("<ROW><TEXT value='Some text'/>" + Box(10, 10) + "</ROW>"))) << skin.AllMessages();
    GUI::ILightWidget* text = Testing::CLoadedSkin::Child(skin.Root(), 0);
    GUI::ILightWidget* box = Testing::CLoadedSkin::Child(skin.Root(), 1);
    ASSERT_TRUE(text != nullptr && box != nullptr);
    // Keeps the next check meaningful: with a text wider than 20, room taken twice would push the
    // box far beyond the tolerance of one pixel.
    EXPECT_GT(text->GetSize().width, 20) << scale;
    EXPECT_NEAR(box->GetPosition().x, text->GetPosition().x + text->GetSize().width, 1) << scale;
    EXPECT_EQ(box->GetSize(), C2DSize(int(10 * scale), int(10 * scale)));
  }
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
TEST(LayoutElements, GraphicsSizesAreTruncatedThenScaledAndStrict)
{
  // The order matters in the first case: 10.9 is cut to 10 and then doubled to 20, whereas scaling
  // first would give 21.8. In the last case the scalings of the cell and of the box multiply: 10 x
  // 1.5 x 2 = 30.
  const std::pair<std::string, C2DSize> cases[] = {
      {"<IMAGE_GROUP_BOX width='10.9' height='4' scaling='2'/>", {20, 8}},
      {"<IMAGE_GROUP_BOX width='10px' height='4'/>", {0, 4}}, // a unit: the width counts as absent
      {"<CELL scaling='1.5'><IMAGE_GROUP_BOX width='10' height='10' scaling='2'/></CELL>", {30, 30}},
  };
  for (const auto& [body, size] : cases)
  {
    Testing::CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(Skin(body))) << skin.AllMessages();
    GUI::ILightWidget* box = Testing::CLoadedSkin::Child(skin.Root(), 0);
    ASSERT_NE(box, nullptr) << body;
    EXPECT_EQ(box->GetSize(), size) << body;
  }
}
} // namespace
} // namespace Korva::AppEngine

namespace Korva::AppEngine {
namespace {
// Widgets nest as their elements do, and siblings keep the document's order
// (a closed element's widget is the one the next sibling goes after).
TEST(LayoutElements, WidgetsNestAndKeepTheDocumentsOrder)
{
  Testing::CLoadedSkin skin;
  // The column and the row create no widgets, so "inside 2" belongs to the group box and "last" to
  // the root, each as a direct child following its earlier siblings.
  ASSERT_TRUE(skin.Load(Skin("<IMAGE_GROUP_BOX width='50' height='50'><TEXT value='inside 1'/>"
                             "<COLUMN><TEXT value='inside 2'/></COLUMN></IMAGE_GROUP_BOX>"
                             "<TEXT value='after'/><ROW><TEXT value='last'/></ROW>")))
      << skin.AllMessages();
  GUI::ILightWidget* root = skin.Root();
  ASSERT_EQ(Testing::CLoadedSkin::ChildCount(root), 3);
  GUI::ILightWidget* box = Testing::CLoadedSkin::Child(root, 0);
  EXPECT_NE(dynamic_cast<DataModel::GUIWidgets::CGUIImageGroupBox*>(box), nullptr);
  ASSERT_EQ(Testing::CLoadedSkin::ChildCount(box), 2);
  // Answers an empty string for a widget that is not a text, so a wrong widget fails the
  // comparison instead of crashing the test.
  const auto textOf = [](GUI::ILightWidget* widget) {
    auto* text = dynamic_cast<GUI::LightWidgets::CTextLightWidget*>(widget);
    return text != nullptr ? std::string(text->GetText().GetValue()) : std::string();
  };
  EXPECT_EQ(textOf(Testing::CLoadedSkin::Child(box, 0)), "inside 1");
  EXPECT_EQ(textOf(Testing::CLoadedSkin::Child(box, 1)), "inside 2");
  EXPECT_EQ(textOf(Testing::CLoadedSkin::Child(root, 1)), "after");
  EXPECT_EQ(textOf(Testing::CLoadedSkin::Child(root, 2)), "last");
}
} // namespace
} // namespace Korva::AppEngine
