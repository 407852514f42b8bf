// Copy and paste of model objects on the in-process clipboard: text through
// a parameter's converter, typed entries accepted only by objects of the
// same kind and applicative type, the clipboard left alone when nothing can
// be copied, the paste alert, and the enabled parameter polled every 500 ms.
#include "Korva/AppEngine/GUIActions/CClipboardActions.h"

#include "../ActionTestModel.h"
#include "Korva/System/Clipboard/CClipboard.h"
#include "Korva/System/Clipboard/ClipboardFormats.h"
#include "Korva/System/Invokers/ITimerProvider.h"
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

// The timers the test ticks by hand.
class CManualTimers : public System::ITimerProvider
{
public:
  // Only notes the period and the command; nothing runs until Tick is called, so no test depends
  // on real time.
  void AddTimer(int periodMs, Core::ICommand* command) override { timers.push_back({periodMs, command}); }
  // Drops every timer of the command, whatever its period.
  void RemoveTimer(Core::ICommand* command, bool) override
  {
    std::erase_if(timers, [&](const auto& timer) { return timer.second == command; });
  }
  void Tick()
  {
    // Loops over a copy, so a command may add or remove timers while it runs without breaking the
    // iteration. The periods are ignored: one Tick runs each timer once.
    for (auto& timer : std::vector(timers))
      timer.second->Execute();
  }
  std::vector<std::pair<int, Core::ICommand*>> timers;
};

std::string ClipboardText()
{
  char* text = nullptr;
  if (!System::GetClipboardText(System::CClipboard::GetInstance(), text))
    return "<none>";
  // Takes over the buffer; the returned string is built before the buffer is freed.
  std::unique_ptr<char[]> owned(text);
  return text;
}

// Lists the format names in the order in which the clipboard's iterator gives them.
std::vector<std::string> Formats()
{
  std::vector<std::string> names;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(
      System::CClipboard::GetInstance().CreateFormatsIterator());
  for (formats->Start(); !formats->IsDone(); formats->Next())
    names.emplace_back(formats->GetCurrent());
  return names;
}

class ClipboardActions : public testing::Test
{
protected:
  // The clipboard and the offscreen GUI are shared by the whole process, so whatever an earlier
  // test left there is cleared first. The timers are set before any action connects, because a
  // paste with an id registers its timer on connecting.
  ClipboardActions()
  {
    System::CClipboard::GetInstance().Clear();
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
    model.timers = &timers;
    model.AddParam("alive", 1);
  }
  ~ClipboardActions() override
  {
    // Runs while the model and the timers still exist, since members are destroyed after this
    // body. One test has disconnected its paste by then, so a second Disconnect must be harmless.
    for (auto& action : actions)
      action->Disconnect();
  }
  ICustomAction& Copy(const char* id, const char* type)
  {
    return Make(CCopyObjectActionFactory(), Attributes({{"object_id", id}, {"applicative_type", type}}));
  }
  // With an action id the paste also drives a parameter named after it: "pasteA" goes with
  // "pasteA.enabled".
  ICustomAction& Paste(const char* id, const char* type, const char* actionId = nullptr)
  {
    auto attributes = Attributes({{"object_id", id}, {"applicative_type", type}});
    if (actionId != nullptr)
      attributes.SetValue("id", actionId);
    return Make(CPasteObjectActionFactory(), attributes);
  }
  // Connects at once and expects success, so a test adds the objects an action refers to
  // beforehand. The fixture owns the action, and the returned reference stays valid when the
  // vector grows because only the pointers move.
  ICustomAction& Make(ICustomActionFactory&& factory, const Containers::CNamedAttributes& attributes)
  {
    actions.emplace_back(factory.CreateAction(attributes));
    EXPECT_TRUE(model.Connect(*actions.back()));
    return *actions.back();
  }
  size_t Alerts() const { return NG::COffscreenGUI::GetInstance().GetShownAlerts().size(); }

  CManualTimers timers;
  CActionTestModel model;
  std::vector<std::unique_ptr<ICustomAction>> actions;
};

TEST_F(ClipboardActions, AParameterTravelsAsTheTextOfItsConverter)
{
  auto& source = model.AddParam("source", 0.5);
  auto& target = model.AddParam("target", 0);
  char* expected = nullptr;
  // The expected text comes from the source's own converter, so the test does not fix how 0.5 is
  // written.
  source.GetInfo().GetValueToText()->ValueToText(0.5, expected);
  std::unique_ptr<char[]> owned(expected);
  Copy("source", "system::text").Execute();
  EXPECT_EQ(ClipboardText(), expected);
  Paste("target", "system::text").Execute();
  EXPECT_EQ(target.GetValue(), 0.5);
  EXPECT_EQ(Alerts(), 0u);
}

TEST_F(ClipboardActions, TypedEntriesArePastedOnlyIntoTheSameKindAndApplicativeType)
{
  model.AddParam("gain", 0.25);
  Copy("gain", "gain").Execute();
  // The copy leaves exactly one format, whose name carries the applicative type in brackets.
  EXPECT_EQ(Formats(), std::vector<std::string>{"_VantrelAudio_-[gain]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}"
                                                "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"});
  // The entry on the clipboard is always the "gain" parameter. A string is refused although its
  // type matches, and a parameter of type "other" is refused although its kind matches. An empty
  // type on the pasting side accepts the entry.
  const struct
  {
    const char* kind; // "param" or "string"
    const char* type;
    bool accepted;
  } cases[] = {{"param", "gain", true}, {"string", "gain", false}, {"param", "other", false}, {"param", "", true}};
  int index = 0;
  for (const auto& c : cases)
  {
    const std::string id = "target" + std::to_string(index++);
    DataModel::Objects::CCaptureParam* param = nullptr;
    if (std::string(c.kind) == "param")
      param = &model.AddParam(id.c_str(), 0);
    else
      model.AddString(id.c_str(), "kept");
    Paste(id.c_str(), c.type).Execute();
    EXPECT_EQ(Alerts(), c.accepted ? 0u : 1u) << id;
    if (param != nullptr)
    {
      EXPECT_EQ(param->GetValue(), c.accepted ? 0.25 : 0) << id;
    }
    // Each case must start from zero alerts, or one refusal would be counted again in the next
    // case.
    NG::COffscreenGUI::GetInstance().ClearShownAlerts();
  }
}

TEST_F(ClipboardActions, AnEntryWrittenByAnotherProgramPastesAndABrokenOneIsRefused)
{
  auto& target = model.AddParam("target", 0);
  ICustomAction& paste = Paste("target", "");
  // The empty brackets stand for the empty applicative type that the paste uses.
  const std::string format = "_VantrelAudio_-[]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}"
                             "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
  const std::string entry = R"(<?xml version="1.0"?><ClipboardData><Data content="0.75"/></ClipboardData>)";
  auto& clipboard = System::CClipboard::GetInstance();
  // The size leaves out the terminating zero.
  clipboard.SetData(entry.c_str(), static_cast<int>(entry.size()), format.c_str());
  paste.Execute();
  EXPECT_EQ(target.GetValue(), 0.75);
  EXPECT_EQ(Alerts(), 0u);
  clipboard.Clear();
  // These 20 characters stop inside the Data tag. The format name still matches, so the refusal
  // has to come from reading the entry, and the target keeps the 0.75 of the first paste.
  clipboard.SetData("<ClipboardData><Data", 20, format.c_str());
  paste.Execute();
  EXPECT_EQ(target.GetValue(), 0.75);
  EXPECT_EQ(Alerts(), 1u);
}

TEST_F(ClipboardActions, UnparsableTextIsRefusedByThePasteAndByItsEnabledState)
{
  auto& target = model.AddParam("target", 0.5);
  // Starts at 7, which is neither on nor off, so the 0 found below must have been written on
  // connecting.
  auto& enabled = model.AddParam("pasteA.enabled", 7);
  // The text has to be there before Paste connects, since the enabled state is worked out at that
  // moment.
  System::SetClipboardText(System::CClipboard::GetInstance(), "not a number");
  ICustomAction& paste = Paste("target", "system::text", "pasteA");
  EXPECT_EQ(enabled.GetValue(), 0);
  paste.Execute();
  EXPECT_EQ(target.GetValue(), 0.5);
  // ASSERT, because the lines below index the first alert.
  ASSERT_EQ(Alerts(), 1u);
  EXPECT_EQ(NG::COffscreenGUI::GetInstance().GetShownAlerts()[0].message, "Could not paste data from clipboard.");
  EXPECT_EQ(NG::COffscreenGUI::GetInstance().GetShownAlerts()[0].title, "Paste Error");
}

TEST_F(ClipboardActions, ACopyThatCannotPutAnythingLeavesTheClipboardAsItWas)
{
  model.AddParam("gain", 1);
  System::SetClipboardText(System::CClipboard::GetInstance(), "precious");
  // The parameter yields no file path. The copy must find that out before it empties the
  // clipboard, or the old text would be lost.
  Copy("gain", "system::filepath").Execute();
  EXPECT_EQ(ClipboardText(), "precious");
  // A string travels as a file URL and comes back as the path.
  model.AddString("file", "/tmp/some file.wav");
  auto& received = model.AddString("received");
  Copy("file", "system::filepath").Execute();
  Paste("received", "system::filepath").Execute();
  EXPECT_STREQ(received.GetValue(), "/tmp/some file.wav");
}

TEST_F(ClipboardActions, TheEnabledParameterFollowsTheClipboardEveryHalfSecond)
{
  model.AddParam("gain", 0.25);
  model.AddParam("target", 0);
  auto& enabled = model.AddParam("pasteA.enabled", 7);
  ICustomAction& paste = Paste("target", "gain", "pasteA");
  ASSERT_EQ(timers.timers.size(), 1u);
  EXPECT_EQ(timers.timers[0].first, 500);
  EXPECT_EQ(enabled.GetValue(), 0);
  Copy("gain", "gain").Execute();
  EXPECT_EQ(enabled.GetValue(), 0) << "only the timer updates it";
  timers.Tick();
  EXPECT_EQ(enabled.GetValue(), 1);
  // Unchanged clipboard: not looked at again.
  enabled.SetValue(5);
  timers.Tick();
  EXPECT_EQ(enabled.GetValue(), 5);
  // Replaces the typed entry with plain text, which a paste of type "gain" cannot take, so the
  // next tick turns the parameter off.
  System::CClipboard::GetInstance().Clear();
  System::SetClipboardText(System::CClipboard::GetInstance(), "text");
  timers.Tick();
  EXPECT_EQ(enabled.GetValue(), 0);
  // Disconnecting must take the timer away, or it would go on calling the action.
  paste.Disconnect();
  EXPECT_TRUE(timers.timers.empty());
}
} // namespace
} // namespace Korva::AppEngine::GUIActions
