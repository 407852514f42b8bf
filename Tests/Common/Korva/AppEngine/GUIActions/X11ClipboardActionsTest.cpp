// Copy and paste actions on a real X server of the test's own: xclip reads
// the text a copy action put on the clipboard, and a paste action takes the
// text xclip set, and its enabled state follows what xclip set without a
// paste being run.
#include "Korva/AppEngine/GUIActions/CClipboardActions.h"

#include "../ActionTestModel.h"
#include "Korva/System/Invokers/ITimerProvider.h"
#include "Support/CX11ServerTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Korva::AppEngine::GUIActions {
namespace {
using Testing::Attributes;
using Testing::CActionTestModel;

// The poll timers the test ticks by hand.
class CTickedTimers : public System::ITimerProvider
{
public:
  void AddTimer(int, Core::ICommand* command) override { commands.push_back(command); }
  void RemoveTimer(Core::ICommand* command, bool) override { std::erase(commands, command); }
  void Tick()
  {
    for (Core::ICommand* command : std::vector(commands))
      command->Execute();
  }
  std::vector<Core::ICommand*> commands;
};

class X11ClipboardActions : public Korva::Testing::CX11ServerTest
{
protected:
};

TEST_F(X11ClipboardActions, XclipReadsACopiedStringAndAPasteTakesWhatXclipSet)
{
  CActionTestModel model;
  model.AddParam("alive", 1);
  model.AddString("source", "copied from a model");
  auto& target = model.AddString("target", "");
  std::unique_ptr<ICustomAction> copy(CCopyObjectActionFactory().CreateAction(
      Attributes({{"object_id", "source"}, {"applicative_type", "system::text"}})));
  std::unique_ptr<ICustomAction> paste(CPasteObjectActionFactory().CreateAction(
      Attributes({{"object_id", "target"}, {"applicative_type", "system::text"}})));
  ASSERT_TRUE(model.Connect(*copy));
  ASSERT_TRUE(model.Connect(*paste));

  copy->Execute();
  EXPECT_EQ(ReadWithXclip(), "copied from a model");

  SetWithXclip("set by xclip", "input");
  // Until xclip owns the selection our own copy is the latest, which pastes
  // without an alert.
  for (int i = 0; i < 300; ++i)
  {
    Pump(1);
    paste->Execute();
    if (std::string(target.GetValue()) == "set by xclip")
      break;
    usleep(10000);
  }
  EXPECT_STREQ(target.GetValue(), "set by xclip");
  copy->Disconnect();
  paste->Disconnect();
}
// The poll takes in what another program copied: a number pasteable into a
// parameter turns the paste on, our own unparsable text had turned it off.
TEST_F(X11ClipboardActions, TheEnabledPollFollowsWhatAnotherProgramCopied)
{
  CTickedTimers timers;
  CActionTestModel model;
  model.timers = &timers;
  model.AddParam("alive", 1);
  model.AddString("words", "not a number");
  model.AddParam("gain", 0);
  auto& enabled = model.AddParam("paste.enabled", 7);
  std::unique_ptr<ICustomAction> copy(CCopyObjectActionFactory().CreateAction(
      Attributes({{"object_id", "words"}, {"applicative_type", "system::text"}})));
  std::unique_ptr<ICustomAction> paste(CPasteObjectActionFactory().CreateAction(
      Attributes({{"id", "paste"}, {"object_id", "gain"}, {"applicative_type", "system::text"}})));
  ASSERT_TRUE(model.Connect(*copy));
  ASSERT_TRUE(model.Connect(*paste));
  copy->Execute();
  timers.Tick();
  EXPECT_EQ(enabled.GetValue(), 0) << "our own text does not parse";

  SetWithXclip("0.5", "number");
  for (int i = 0; i < 300 && enabled.GetValue() != 1; ++i)
  {
    Pump(1);
    timers.Tick();
    usleep(10000);
  }
  EXPECT_EQ(enabled.GetValue(), 1);
  auto* gain = static_cast<DataModel::IConstCaptureParam*>(
      model.GetObject("gain")->GetInterface(DataModel::Ids::kIConstCaptureParam));
  EXPECT_EQ(gain->GetValue(), 0) << "polling pastes nothing";
  paste->Execute();
  EXPECT_EQ(gain->GetValue(), 0.5);
  copy->Disconnect();
  paste->Disconnect();
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
