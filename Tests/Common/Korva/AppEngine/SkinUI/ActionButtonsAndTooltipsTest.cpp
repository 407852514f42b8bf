// Buttons that run model actions, and tooltips attached to the widget they
// stand in.
#include "SkinUITestSupport.h"

#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageActionButton.h"
#include "Korva/DataModel/GUIWidgets/Invisible/CGUIInvisibleActionButton.h"
#include "Korva/DataModel/Objects/Actions/IConstAction.h"
#include "Korva/AppEngine/SkinUI/CSkinTooltip.h"

#include <gtest/gtest.h>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;
namespace Widgets = DataModel::GUIWidgets;

// Finds an object of the loaded skin's model by its identifier and asks it for the action
// interface. Returns null when the model has no object of that name.
DataModel::Objects::IConstAction* Action(CLoadedSkin& skin, const char* id)
{
  Runtime::IDynamicObject* object = skin.widget.GetSkin().GetModel().GetObjects().GetObject(id);
  return object != nullptr ? static_cast<DataModel::Objects::IConstAction*>(object->GetInterface(
                                 Runtime::TInterfaceTraits<DataModel::Objects::IConstAction>::GetInterfaceId()))
                           : nullptr;
}

// The layout actions of a column stand in for any model action.
constexpr const char* kActions = "<COLUMN id='c'/>";

// The image button is given both action and action_id, naming different actions, so the connected
// one tells which attribute won. Its right_click_action must have no effect, while the invisible
// button's right_click_action_id connects.
TEST(ActionButtons, ActionWinsOverActionIdAndRightClickTakesOnlyItsOwnName)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load(std::string("<SKIN>") + kActions +
                        "<IMAGE_ACTION_BUTTON action='c.BeginLayoutChange' action_id='c.EndLayoutChange' "
                        "right_click_action='c.EndLayoutChange'/>"
                        "<INVISIBLE_ACTION_BUTTON action_id='c.EndLayoutChange' "
                        "right_click_action_id='c.BeginLayoutChange' width='30' height='10'/></SKIN>"))
      << skin.AllMessages();
  // The COLUMN does not count among the root's children, so the two buttons are children 0 and 1
  // although it comes first in the skin.
  auto* image = dynamic_cast<Widgets::CGUIImageActionButton*>(CLoadedSkin::Child(skin.Root(), 0));
  auto* invisible = dynamic_cast<Widgets::CGUIInvisibleActionButton*>(CLoadedSkin::Child(skin.Root(), 1));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(invisible, nullptr);
  // Without this check a wrong identifier would make both sides of the comparisons below null, and
  // they would pass.
  ASSERT_NE(Action(skin, "c.BeginLayoutChange"), nullptr);
  EXPECT_EQ(image->GetLeftActionControl().GetConnectedAction(), Action(skin, "c.BeginLayoutChange"));
  EXPECT_EQ(image->GetRightActionControl().GetConnectedAction(), nullptr);
  EXPECT_EQ(invisible->GetLeftActionControl().GetConnectedAction(), Action(skin, "c.EndLayoutChange"));
  EXPECT_EQ(invisible->GetRightActionControl().GetConnectedAction(), Action(skin, "c.BeginLayoutChange"));
  EXPECT_TRUE(image->IsEnabled());
  EXPECT_EQ(invisible->GetSize(), Core::C2DSize(30, 10));
}

// An explicit enabled='true' does not help: with no action to run, the button remains disabled.
TEST(ActionButtons, ButtonWithoutActionStaysDisabled)
{
  CLoadedSkin skin;
  ASSERT_TRUE(skin.Load("<SKIN><INVISIBLE_ACTION_BUTTON enabled='true'/></SKIN>")) << skin.AllMessages();
  auto* button = dynamic_cast<Widgets::CGUIInvisibleActionButton*>(CLoadedSkin::Child(skin.Root(), 0));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->IsEnabled());
}

// The value is compared with two accepted words, not read as a general truth value, so "yes"
// counts as off just like "0".
TEST(ActionButtons, ExecuteOnMouseDownIsOnOnlyForTrueOrOne)
{
  for (const auto& [value, on] : {std::pair<const char*, bool>{"1", true}, {"true", true}, {"yes", false},
                                  {"0", false}})
  {
    // A fresh skin for each value keeps the root's child 0 the button of this round.
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN><INVISIBLE_ACTION_BUTTON execute_on_mouse_down='") + value +
                          "'/></SKIN>"))
        << skin.AllMessages();
    auto* button = dynamic_cast<Widgets::CGUIInvisibleActionButton*>(CLoadedSkin::Child(skin.Root(), 0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetUserControl().IsExecuteOnMouseDown(), on) << value;
  }
}

// Tooltips of one widget share one tooltip object unless "shared" is off;
// another widget's level gets its own.
TEST(Tooltips, TooltipsOfALevelShareOneObject)
{
  struct CCase
  {
    // The markup under test; tooltips is the number of tooltip objects the handler should hold,
    // not of TOOLTIP elements, and widgets the number of children of the root.
    const char* body;
    std::size_t tooltips;
    int widgets;
  };
  // The first case has two elements but one object. Either spelling of shared being off, false or
  // 0, adds a second. In the last case each knob has one tooltip, and as nothing is shared between
  // widgets there are two.
  const CCase cases[] = {
      {"<INVISIBLE_PARAM_KNOB><TOOLTIP text='a'/><TOOLTIP text='b'/></INVISIBLE_PARAM_KNOB>", 1, 1},
      {"<INVISIBLE_PARAM_KNOB><TOOLTIP text='a'/><TOOLTIP text='b' shared='false'/></INVISIBLE_PARAM_KNOB>", 2, 1},
      {"<INVISIBLE_PARAM_KNOB><TOOLTIP text='a'/><TOOLTIP text='b' shared='0'/></INVISIBLE_PARAM_KNOB>", 2, 1},
      {"<INVISIBLE_PARAM_KNOB><TOOLTIP text='a'/></INVISIBLE_PARAM_KNOB>"
       "<INVISIBLE_PARAM_KNOB><PARAM_TOOLTIP param_id='p'/></INVISIBLE_PARAM_KNOB>",
       2, 2},
  };
  for (const CCase& test : cases)
  {
    CLoadedSkin skin;
    // The PARAM is declared ahead of every body, because the PARAM_TOOLTIP of the last case refers
    // to p.
    ASSERT_TRUE(skin.Load(std::string("<SKIN><PARAM id='p'/>") + test.body + "</SKIN>")) << skin.AllMessages();
    EXPECT_EQ(skin.loader->GetHandler().GetTooltips().size(), test.tooltips) << test.body;
    // A tooltip element opens no level: the widget after it is a sibling.
    EXPECT_EQ(CLoadedSkin::ChildCount(skin.Root()), test.widgets)
        << test.body;
  }
}
} // namespace
} // namespace Korva::AppEngine
