// The message box action over the off-screen message boxes: what the box
// shows, the result and the button actions, the close button on a time-out.
#include "Korva/AppEngine/GUIActions/CShowMessageBoxAction.h"

#include "../ActionTestModel.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Platform/NativeGUI/Offscreen/COffscreenGUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Korva::AppEngine::GUIActions {
namespace {
using Testing::Attributes;
using Testing::CActionTestModel;
namespace NG = Platform::NativeGUI;

// Each test builds an action from string attributes, connects it to a model that holds three
// counting actions, queues the answer the off-screen box will give and then executes the action.
// The assertions read the last alert recorded by the GUI, and the result parameter and counters
// that the action changed afterwards. The alert record sits in a GUI singleton that outlives a
// test, so the fixture empties it first. The answer has to be queued before Execute, because the
// box is answered while Execute runs.
struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

class MessageBoxAction : public testing::Test
{
protected:
  MessageBoxAction()
  {
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    model.objects.AddObject("yes", DataModel::CDynamicObjectBuilder().CreateForAction(yesAction, false), true);
    model.objects.AddObject("no", DataModel::CDynamicObjectBuilder().CreateForAction(noAction, false), true);
    model.objects.AddObject("three", DataModel::CDynamicObjectBuilder().CreateForAction(threeAction, false), true);
  }
  // Shows the box with the answer given (negative: it timed out).
  void Run(const Containers::CNamedAttributes& attributes, int answer)
  {
    action.reset(CShowMessageBoxActionFactory().CreateAction(attributes));
    // The outcome is kept instead of asserted, because one test expects the connection to fail.
    // Execute follows in either case.
    connected = model.Connect(*action);
    NG::COffscreenGUI::GetInstance().QueueMessageBoxAnswer(answer);
    action->Execute();
  }
  const NG::COffscreenGUI::SShownAlert& Shown() const
  {
    return NG::COffscreenGUI::GetInstance().GetShownAlerts().back();
  }

  // The order of these members matters: the actions hold pointers to the counters, and the custom
  // action is connected to the model. Destruction runs in reverse, so each user goes before what
  // it uses.
  CCounter yes, no, three;
  DataModel::Objects::CAction yesAction{&yes}, noAction{&no}, threeAction{&three};
  CActionTestModel model;
  std::unique_ptr<ICustomAction> action;
  bool connected = false;
};

TEST_F(MessageBoxAction, ThePressedButtonIsPublishedAndItsActionRuns)
{
  // The parameter starts at 9, which is no button index here, so the later 1 must have been
  // written by the action.
  auto& result = model.AddParam("result", 9);
  Run(Attributes({{"title", "Save?"}, {"message", "Unsaved changes"}, {"style", "warning"}, {"button0", "Yes"},
                  {"button1", "No"}, {"button0_action_id", "yes"}, {"button1_action_id", "no"},
                  {"result_param_id", "result"}}),
      1);
  EXPECT_TRUE(connected);
  EXPECT_EQ(Shown().title, "Save?");
  EXPECT_EQ(Shown().message, "Unsaved changes");
  EXPECT_EQ(Shown().buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(Shown().type, 3);
  EXPECT_EQ(result.GetValue(), 1);
  EXPECT_EQ(no.count, 1);
  EXPECT_EQ(yes.count, 0);
}

TEST_F(MessageBoxAction, ATimeOutCountsAsTheCloseButtonOrAsNone)
{
  auto& result = model.AddParam("result", 9);
  // A timed-out box answers -1. With "button1" as the close button that becomes index 1, so 1 is
  // published and its action runs once. "button7" names none of the two buttons, so -1 is
  // published and nothing runs, just as without the attribute.
  const struct
  {
    const char* closeButton;
    double result;
    int noRuns;
  } cases[] = {{"button1", 1, 1}, {nullptr, -1, 0}, {"button7", -1, 0}};
  for (const auto& c : cases)
  {
    // The counter lives in the fixture and would otherwise carry the first case's run into the
    // next ones.
    no.count = 0;
    auto attributes = Attributes({{"button0", "Yes"}, {"button1", "No"}, {"button1_action_id", "no"},
                                  {"timeout", "5"}, {"result_param_id", "result"}});
    if (c.closeButton != nullptr)
      attributes.SetValue("close_button", c.closeButton);
    Run(attributes, -1);
    EXPECT_EQ(Shown().timeoutSeconds, 5);
    EXPECT_EQ(result.GetValue(), c.result) << (c.closeButton ? c.closeButton : "none");
    EXPECT_EQ(no.count, c.noRuns);
  }
}

TEST_F(MessageBoxAction, ButtonsCountFromTheFirstWithoutGapsAndUnknownStylesInform)
{
  Run(Attributes({{"button0", "One"}, {"button2", "Three"}, {"button3_action_id", "three"}, {"style", "loud"}}), 0);
  EXPECT_EQ(Shown().buttons, std::vector<std::string>{"One"});
  // The unknown "loud" gives type 1, where "warning" gave 3 in the first test.
  EXPECT_EQ(Shown().type, 1);
  EXPECT_EQ(three.count, 0);
  Run(Attributes({{"button0", "A"}, {"button1", "B"}, {"button3_action_id", "missing"}}), 3);
  EXPECT_TRUE(connected) << "button3's action is not looked up with two buttons";
  Run(Attributes({{"button0", "A"}, {"button0_action_id", "missing"}}), 0);
  EXPECT_FALSE(connected);
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"missing: Unknown identifier (object does not exist)."});
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
