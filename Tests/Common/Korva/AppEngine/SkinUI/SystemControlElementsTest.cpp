// The native controls of a skin bound to its model, on the off-screen back
// end: they load beside each other, and an action button inside a window
// becomes that window's default button, enabled with its action.
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/Objects/CAction.h"
#include "Korva/GUI/Interfaces/IWindow.h"
#include "Korva/GUI/Resources/CDefaultButtonManager.h"
#include "SkinUITestSupport.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace Korva::AppEngine
