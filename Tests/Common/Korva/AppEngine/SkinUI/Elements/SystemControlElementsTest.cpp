// The native controls of a skin bound to its model, on the off-screen back
// end: they load beside each other, and an action button inside a window
// becomes that window's default button, enabled with its action.
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "Common/Korva/AppEngine/SkinUI/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AppEngine {
namespace {
using Testing::CLoadedSkin;

TEST(SystemControlElements, ControlsFollowTheirParametersAndTheButtonIsTheWindowsDefault)
{
  // Declared first: the skin lets go of the action when it goes.
  DataModel::Objects::CAction run;
  run.GetWritableInfo().SetName("Run");
  CLoadedSkin skin;
  ASSERT_TRUE(skin.widget.GetSkin().GetModel().AddAction("run", &run, nullptr, 0));
  ASSERT_TRUE(skin.Load("<SKIN><PARAM id='on' max='1'/>"
                        "<PARAM id='mode' type='integer' max='2' enum_values='a;b;c'/>"
                        "<SYSTEM_PARAM_CHECKBOX param_id='on' width='20' height='20'/>"
                        "<SYSTEM_PARAM_DROPDOWN_LIST param_id='mode' width='80' height='20'/>"
                        "<WINDOW id='w' visible='true'><SYSTEM_ACTION_BUTTON action_id='run' default_button='true' "
                        "width='60' height='20'/></WINDOW></SKIN>"))
      << skin.AllMessages();
  // The skin's own controls have no native parent in a light host off
  // screen; the window's do.
  (void)skin.widget.GetSkin().OpenWidgets();
  GUI::IWindow& window = *skin.widget.GetSkin().GetWindows().front();
  auto* button = dynamic_cast<DataModel::GUIWidgets::CGUISysActionButton*>(
      window.GetDefaultButtonManager().GetDefaultButton());
  ASSERT_NE(button, nullptr) << "the button is the window's default one";
  EXPECT_TRUE(button->IsDefault());
  EXPECT_TRUE(button->IsEnabled());
  run.SetEnabled(false);
  EXPECT_FALSE(button->IsEnabled()) << "enabled with its action";
  EXPECT_TRUE(button->HasNative());
}
TEST(SystemControlElements, TheListWritesItsItemsInTheElementsTextFormat)
{
  const struct
  {
    const char* attributes;
    std::vector<std::string> items;
  } cases[] = {
      {"", {"0.0 dB", "1.0 dB", "2.0 dB"}}, // the parameter's own text
      {"content='{value}{unit}' value_format='.2' add_space_after_value='true'", {"0.00 dB", "1.00 dB", "2.00 dB"}},
      {"content='Gain: {value}' value_format='.3'", {"Gain: 0.000", "Gain: 1.000", "Gain: 2.000"}},
      // A format that is no plain number format keeps the default.
      {"content='{value}' value_format='.1f%n'", {"0.0", "1.0", "2.0"}},
  };
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    // In a window, so that its native list (which holds the items) is made.
    ASSERT_TRUE(skin.Load(std::string("<SKIN><PARAM id='level' max='2' unit='dB'/><WINDOW visible='true'>"
                                      "<SYSTEM_PARAM_DROPDOWN_LIST param_id='level' positions_count='3' width='80' height='20' ") +
                          test.attributes + "/></WINDOW></SKIN>"))
        << skin.AllMessages();
    (void)skin.widget.GetSkin().OpenWidgets();
    const auto& widgets = skin.widget.GetSkin().GetSystemWidgets();
    ASSERT_EQ(widgets.size(), 1u);
    auto* list = dynamic_cast<DataModel::GUIWidgets::CGUISysParamDropDownList*>(widgets.front().get());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    for (int index = 0; index < list->GetItemCount(); ++index)
      items.push_back(list->GetItemText(index));
    EXPECT_EQ(items, test.items) << test.attributes;
  }
}

TEST(SystemControlElements, NativeWidgetsKeepTheirOffscreenTypeAndRedrawPriority)
{
  // A text edit box stands for every native widget of a skin.
  const struct
  {
    const char* skin;
    const char* attributes;
    int offscreenType;
    int priority;
  } cases[] = {
      {"", "", 1, 1},
      {"", "offscreen_type='memory'", 2, 1},
      {"", "offscreen_type='none'", 0, 1},
      {"", "offscreen_type='sometimes'", 1, 1},
      {"", "offscreen_type='memory' anti_flicker='false'", 0, 1},
      {"", "buffered='0'", 0, 1},
      {"", "buffered='true'", 1, 1},
      {"", "redraw_priority='high'", 1, 2},
      {"refresh_priority='high'", "", 1, 2},
      {"refresh_priority='high'", "redraw_priority='normal'", 1, 1},
  };
  for (const auto& test : cases)
  {
    CLoadedSkin skin;
    ASSERT_TRUE(skin.Load(std::string("<SKIN ") + test.skin +
                          "><STRING id='s'/><TEXT_EDIT_BOX string_id='s' width='60' height='20' " +
                          test.attributes + "/></SKIN>"))
        << skin.AllMessages();
    const auto& widgets = skin.widget.GetSkin().GetSystemWidgets();
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_EQ(widgets.front()->GetOffscreenType(), test.offscreenType) << test.skin << " " << test.attributes;
    EXPECT_EQ(widgets.front()->GetRefreshPriority(), test.priority) << test.skin << " " << test.attributes;
  }
}
} // namespace
} // namespace Korva::AppEngine
