// The colour dialog action against a scripted dialog: the three component
// parameters, the initial bytes, live picks within one capture between the
// model's capture actions, and the guard against a second run.
#include "Korva/AppEngine/GUIActions/CLaunchColorDialogAction.h"

#include "../ActionTestModel.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korva::AppEngine::GUIActions {
namespace {
using Testing::Attributes;
using Testing::CActionTestModel;

// Appends its word to a log it holds by reference. Several recorders share one log, which shows
// the order of their calls; the log must outlive them.
struct CRecorder : Core::ICommand
{
  CRecorder(std::vector<std::string>& log, std::string word) : log(log), word(std::move(word)) {}
  void Execute() override { log.push_back(word); }
  std::vector<std::string>& log;
  std::string word;
};

TEST(ColorDialogAction, InitialBytesAreClampedAndRounded)
{
  // Values are limited to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.1 gives
  // 25.5 and so 26, while 1.2 ends at 255.
  const struct
  {
    double value;
    unsigned char byte;
  } cases[] = {{1.2, 255}, {-0.5, 0}, {0.5, 128}, {1.0, 255}, {0.0, 0}, {0.1, 26}};
  for (const auto& c : cases)
    EXPECT_EQ(CLaunchColorDialogAction::ToByte(c.value), c.byte) << c.value;
}

TEST(ColorDialogAction, PicksReachTheParametersLiveWithinOneCapture)
{
  CActionTestModel model;
  // Red and green start outside 0..1, so the dialog must open with the clamped colour 255, 0, 128.
  auto& red = model.AddParam("col.r", 1.2);
  auto& green = model.AddParam("col.g", -0.5);
  auto& blue = model.AddParam("col.b", 0.5);
  std::vector<std::string> log;
  CRecorder begin(log, "begin"), end(log, "end");
  DataModel::Objects::CAction beginAction(&begin), endAction(&end);
  model.objects.AddObject("gui.BeginCapture", DataModel::CDynamicObjectBuilder().CreateForAction(beginAction, false),
                          true);
  model.objects.AddObject("gui.EndCapture", DataModel::CDynamicObjectBuilder().CreateForAction(endAction, false), true);
  CRecorder redCaptured(log, "red capture");
  // Logs into the same list as the two model actions, so the order between them can be checked.
  red.GetBeginCaptureEvent().AddListener(redCaptured);
  Testing::CScriptedDialogs dialogs;
  // Two picks in one run of the dialog; the log must still show a single begin and a single end.
  dialogs.colorPicks = {Core::CColor(10, 20, 30), Core::CColor(255, 128, 0)};
  std::unique_ptr<ICustomAction> action(CLaunchColorDialogActionFactory().CreateAction(Attributes({{"color_id", "col"}})));
  dynamic_cast<CLaunchColorDialogAction&>(*action).SetDialogs(dialogs);
  ASSERT_TRUE(model.Connect(*action));
  // Runs while the dialog is open. Were the nested Execute not ignored, a second initial colour
  // would be recorded and the size check below would fail.
  dialogs.whileColorDialogOpen = [&] {
    EXPECT_TRUE(red.IsCapturing() && green.IsCapturing() && blue.IsCapturing());
    action->Execute(); // while open: nothing
  };
  action->Execute();
  ASSERT_EQ(dialogs.initialColors.size(), 1u);
  EXPECT_EQ(dialogs.initialColors[0].GetRGB(), Core::CColor(255, 0, 128).GetRGB());
  // The parameters hold the last pick, each byte divided by 255.
  EXPECT_EQ(red.GetValue(), 1);
  EXPECT_DOUBLE_EQ(green.GetValue(), 128 / 255.0);
  EXPECT_EQ(blue.GetValue(), 0);
  EXPECT_FALSE(red.IsCapturing());
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "red capture", "end"}));
  // The recorder is destroyed before the model that holds red, so it has to leave the event first.
  red.GetBeginCaptureEvent().RemoveListener(&redCaptured);
  action->Disconnect();
}

TEST(ColorDialogAction, AMissingComponentFailsTheConnectionAndShowsNothing)
{
  CActionTestModel model;
  model.AddParam("col.r");
  // Only the green component is absent, and the one message names exactly that.
  model.AddParam("col.b");
  Testing::CScriptedDialogs dialogs;
  std::unique_ptr<ICustomAction> action(CLaunchColorDialogActionFactory().CreateAction(Attributes({{"color_id", "col"}})));
  dynamic_cast<CLaunchColorDialogAction&>(*action).SetDialogs(dialogs);
  EXPECT_FALSE(model.Connect(*action));
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"col.g: Unknown identifier (object does not exist)."});
  // Executing after a failed connection must do nothing rather than open a dialog with part of a
  // colour.
  action->Execute();
  EXPECT_TRUE(dialogs.initialColors.empty());
  // Without a color_id there are no names to look up, and connecting fails too.
  std::unique_ptr<ICustomAction> unnamed(CLaunchColorDialogActionFactory().CreateAction(Attributes({})));
  EXPECT_FALSE(model.Connect(*unnamed));
}

TEST(ColorDialogAction, ADialogThatCannotShowRestoresTheInitialColour)
{
  CActionTestModel model;
  auto& red = model.AddParam("c.r", 0.2);
  model.AddParam("c.g", 0.4);
  model.AddParam("c.b", 0.6);
  Testing::CScriptedDialogs dialogs;
  // Black is scripted as a pick, so a value of 0 in red would show that it had been kept.
  dialogs.colorPicks = {Core::CColor(0, 0, 0)};
  dialogs.colorDialogShows = false;
  std::unique_ptr<ICustomAction> action(CLaunchColorDialogActionFactory().CreateAction(Attributes({{"color_id", "c"}})));
  dynamic_cast<CLaunchColorDialogAction&>(*action).SetDialogs(dialogs);
  ASSERT_TRUE(model.Connect(*action));
  action->Execute();
  // The initial colour comes back through its byte: 0.2 times 255 is 51, and 51 / 255 is 0.2
  // again.
  EXPECT_DOUBLE_EQ(red.GetValue(), 51 / 255.0);
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
