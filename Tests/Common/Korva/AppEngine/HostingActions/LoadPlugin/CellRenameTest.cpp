// "Rename...": the cell's custom name edited, key by key, in a small field
// opened over the skin's widget (off-screen back end), the whole edit one
// capture; the cell's displayed name follows, and the menu offers the entry
// only with both names bound.
#include "Korva/AppEngine/HostingActions/LoadPlugin/CLoadAudioPluginAction.h"

#include "Common/Korva/GUI/OffscreenWidgets.h"
#include "Common/Korva/AppEngine/HostingActions/HostingActionsTestSupport.h"
#include "Korva/AppEngine/HostingActions/Cells/CCellMenuModel.h"
#include "Korva/AppEngine/ObjectsDictionary/AppObjectIds.h"
#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringFineEditDialog.h"
#include "Korva/GUI/System/PlatformEvents.h"
#include "Korva/Runtime/CDynamicObject.h"
#include "Support/CX11ServerTest.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Korva::AppEngine::HostingActions {
namespace {
namespace NG = Platform::NativeGUI;
using GUI::Testing::KeyDown;

TEST(CellRename, TheCustomNameFollowsTheKeysOfTheRenameFieldInOneCapture)
{
  // The window and the skin widget come before the model and the action, so they are destroyed
  // last; the model's widget object only points at the skin.
  Korva::Testing::CPlainTestWindow window;
  Korva::Testing::CPlainTestWidget skin;
  window.SetSize(Core::C2DSize(300, 200));
  skin.SetSize(Core::C2DSize(300, 200));
  ASSERT_TRUE(window.Create(static_cast<NG::INativeWindow*>(nullptr)));
  ASSERT_TRUE(skin.Create(static_cast<GUI::IWindow&>(window)));

  Testing::CHostingTestModel model;
  model.AddParam("dsp.sample_rate", 1);
  model.AddParam("alive", 1);
  // Cell 5 is the property dsp.input_property5 that the action is bound to below.
  model.AddCell(5, 2);
  auto& name = model.AddString("cell.name");
  auto& custom = model.AddString("cell.custom");
  int captures = 0;
  // Counts how often it is executed through a reference to the test's counter, so the counter must
  // outlive the listener.
  struct CCount : Core::ICommand
  {
    explicit CCount(int& n) : n(n) {}
    void Execute() override { ++n; }
    int& n;
  } onBegin(captures);
  // The event gets the address of a local object, hence the matching RemoveListener before the
  // test ends.
  custom.GetBeginCaptureEvent().AddListener(&onBegin);
  auto* widgetObject = new Runtime::CDynamicObject();
  // Borrowed, because the skin is a local variable: an owning wrapper would delete an object on
  // the stack.
  widgetObject->AddInterface(new Core::TOwnership<GUI::IWidget>(&skin, Core::TOwnership<GUI::IWidget>::Borrowed),
                             AppEngine::Ids::kIWidget);
  ASSERT_TRUE(model.objects.AddObject("korvaUI.widget", widgetObject, true));
  const std::unique_ptr<CLoadAudioPluginAction> action(dynamic_cast<CLoadAudioPluginAction*>(
      CLoadAudioPluginActionFactory().CreateAction(AppEngine::Testing::Attributes(
          {{"plugin_property_id", "dsp.input_property5"},
           {"plugin_name_string_id", "cell.name"},
           {"plugin_custom_name_string_id", "cell.custom"}}))));
  ASSERT_TRUE(model.Connect(*action));
  // The custom name is still empty here, so the displayed name falls back to the plug-in's own.
  EXPECT_STREQ(name.GetValue(), "Test Plug-in") << "the product name";
  const auto menu = CellMenu::Build(*action);
  EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const SCellMenuEntry& e) { return e.text == "Rename..."; }));

  // Rename returns while its window is still open, which lets the test go on to type into the
  // field.
  action->Rename();
  DataModel::GUIWidgets::CGUISysStringFineEditDialog* dialog = action->GetRenameWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsOpen());
  // The edit box's native view is an off-screen view here, so keys can be dispatched straight to
  // it with no real keyboard input.
  auto& field = *static_cast<NG::COffscreenView*>(dialog->GetEditBox().GetNativeView());
  for (const char* key : {"B", "a", "s", "s"})
    field.DispatchKey(KeyDown(0, key));
  // Checked before Esc: the typed text has reached both strings while the field is still open, so
  // closing is not what writes it.
  EXPECT_STREQ(custom.GetValue(), "Bass");
  EXPECT_STREQ(name.GetValue(), "Bass") << "the cell shows its new name";
  field.DispatchKey(KeyDown(GUI::Keys::kKeyEsc));
  EXPECT_FALSE(dialog->IsOpen());
  // Counted after four keys and the closing Esc. A capture for each key would give 4, and one more
  // at closing would give 2.
  EXPECT_EQ(captures, 1) << "the whole edit is one capture";
  custom.GetBeginCaptureEvent().RemoveListener(&onBegin);
  action->Disconnect();
  // Disconnecting also drops the rename window, so a pointer fetched earlier must not be used
  // after it.
  EXPECT_EQ(action->GetRenameWindow(), nullptr);
}

} // namespace
} // namespace Korva::AppEngine::HostingActions
