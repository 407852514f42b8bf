/*
 * Tests actions, which wrap a command or an owner's member function and report when they run or
 * when their enabled state changes, and the control that follows a connected action. Event
 * counters collect the notifications, and counting commands and owners record the runs. Many cases
 * depend on order: the running flag changes before its event fires, and a command can run its own
 * action again or disable it from inside. Ownership of commands and icons is checked by counting
 * destructor calls.
 */
#include "Korva/DataModel/Controls/CActionControl.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Actions/TActionWrapper.h"

#include "Common/Korva/DataModel/DataModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// The icon type of the graphics layer, which this layer never links: a
// stand-in with the one thing the action info does with it (delete it).
namespace Korva::Graphics {
class I2DGraphics
{
public:
  // Virtual, so that deleting an icon through this base also runs the derived destructor, which
  // the icon test counts.
  virtual ~I2DGraphics() = default;
};
} // namespace Korva::Graphics

namespace Korva::DataModel::Objects {
namespace {
using Testing::CEventCounter;

class CCountingCommand : public virtual Core::ICommand
{
public:
  // The optional counter is borrowed and must outlive the command, which raises it on destruction.
  explicit CCountingCommand(int* deleted = nullptr) : m_deleted(deleted) {}
  ~CCountingCommand() override
  {
    if (m_deleted != nullptr)
      ++*m_deleted;
  }
  void Execute() override
  {
    // Counted before body runs, so body can tell from runs which call it is in.
    ++runs;
    if (body)
      body();
  }
  int runs = 0;
  std::function<void()> body;

private:
  int* m_deleted;
};

TEST(CAction, RunsItsCommandBetweenTwoRunningEvents)
{
  CCountingCommand command;
  // With false the action borrows the command, which is declared first and so outlives it.
  CAction action(&command, false);
  EXPECT_TRUE(action.IsEnabled());
  EXPECT_FALSE(action.IsRunning());
  std::vector<bool> seen;
  CEventCounter running(action.GetRunningEvent(), [&] { seen.push_back(action.IsRunning()); });
  command.body = [&] { EXPECT_TRUE(action.IsRunning()); };
  static_cast<Core::ICommand&>(action).Execute();
  EXPECT_EQ(command.runs, 1);
  // The listener reads the flag inside the event: it is already set at the first event and already
  // cleared at the second.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(CAction, NestedRunFiresTheRunningEventOnlyAroundTheOuterRun)
{
  CCountingCommand command;
  CAction action(&command, false);
  command.body = [&] {
    // The outer run makes runs 1 and calls Execute again; the inner run makes it 2, and the
    // condition ends the recursion.
    if (command.runs == 1)
      action.Execute();
  };
  CEventCounter running(action.GetRunningEvent());
  action.Execute();
  EXPECT_EQ(command.runs, 2);
  // Two runs give two events, not four, as the inner run fires none.
  EXPECT_EQ(running.Count(), 2);
}

TEST(CAction, DisabledOrDisconnectedActionDoesNothing)
{
  int deleted = 0;
  auto* command = new CCountingCommand(&deleted);
  CAction action(command, true);
  CEventCounter enabled(action.GetEnabledChangedEvent());
  CEventCounter running(action.GetRunningEvent());
  action.SetEnabled(false);
  action.SetEnabled(false);
  // The second call sets the state it already has and fires nothing.
  EXPECT_EQ(enabled.Take(), 1);
  action.Execute();
  EXPECT_EQ(command->runs, 0);
  action.SetEnabled(true);
  // Disabling from inside the command does not stop the run in progress.
  command->body = [&] { action.SetEnabled(false); };
  action.Execute();
  EXPECT_EQ(command->runs, 1);
  // These two events belong to the run just made; the attempt while disabled added none.
  EXPECT_EQ(running.Take(), 2);
  // Enabled again, so that the last Execute does nothing for lack of a command and not because the
  // action is disabled.
  action.SetEnabled(true);
  action.Disconnect();
  // Disconnecting deletes the owned command, so the command pointer must not be used from here on.
  EXPECT_EQ(deleted, 1);
  action.Execute();
  EXPECT_EQ(running.Count(), 0);
}

TEST(CActionInfo, IconIsOwnedOrBorrowedAndSettingItFiresNothing)
{
  struct CIcon : Graphics::I2DGraphics
  {
    explicit CIcon(int& deleted) : count(deleted) {}
    ~CIcon() override { ++count; }
    int& count;
  };
  int deleted = 0;
  auto* owned = new CIcon(deleted);
  // Lives on the stack and outside the block below, so an info that deleted it would be at fault;
  // its own destructor runs after the last check.
  CIcon borrowed(deleted);
  {
    CActionInfo info("Open", "Opens a file", owned, true);
    CEventCounter changed(info.GetChangeEvent());
    EXPECT_EQ(info.GetGraphics(), owned);
    info.SetGraphics(owned, true); // the same icon again is kept
    EXPECT_EQ(deleted, 0);
    info.SetGraphics(&borrowed, false);
    // Replacing the owned icon deletes it. The borrowed one that takes its place is later replaced
    // without being deleted.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(changed.Count(), 0);
    info.SetGraphics(new CIcon(deleted), true);
    info.SetGraphics(nullptr, false);
    // The second deletion is that of the new icon, which setting null removes.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(info.GetGraphics(), nullptr);
  }
  const CActionInfo empty("Quit", nullptr, nullptr, false);
  EXPECT_EQ(empty.GetGraphics(), nullptr);
  EXPECT_EQ(deleted, 2); // the borrowed icon stays
}

// An owner whose enabled state the wrappers bind in every combination.
class COwner
{
public:
  // Counts before calling onRun, so a nested call can be told from the outer one.
  void Run()
  {
    ++runs;
    if (onRun)
      onRun();
  }
  bool GetEnabled() const { return enabled; }
  // Notifies even when the value stays the same, and after storing it, so listeners read the new
  // state.
  void SetEnabledState(bool value)
  {
    enabled = value;
    enabledChanged.Notify();
  }
  Core::IEventProvider& GetEnabledEvent() { return enabledChanged; }

  int runs = 0;
  bool enabled = true;
  std::function<void()> onRun;
  Core::CEventProvider enabledChanged;
};

TEST(TActionWrapper, SetEnabledNotifiesOnceThroughTheRightPath)
{
  using CWrapper = TActionWrapper<COwner>;
  struct CCase
  {
    const char* name;
    bool withGetter, withEvent, withSetter;
    int ownerEnabledAfter; // -1: the owner is not told
  };
  const CCase cases[] = {
      {"no members", false, false, false, -1},
      {"setter only", false, false, true, 0},
      {"setter and event", false, true, true, 0},
      {"getter, event and setter", true, true, true, 0},
      {"event only", false, true, false, -1},
  };
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    COwner owner;
    CWrapper wrapper(&owner, &COwner::Run, c.withGetter ? &COwner::GetEnabled : nullptr,
                     c.withEvent ? &COwner::GetEnabledEvent : nullptr,
                     c.withSetter ? &COwner::SetEnabledState : nullptr);
    EXPECT_TRUE(wrapper.IsEnabled());
    CEventCounter changed(wrapper.GetEnabledChangedEvent());
    // Whichever members are bound, listeners must hear one event: the wrapper fires it itself or
    // passes on the one its setter call triggers in the owner.
    wrapper.SetEnabled(false);
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_FALSE(wrapper.IsEnabled());
    // The owner starts enabled. If its setter is bound it ends up false, matching 0 in the table;
    // if not, it stays true, matching -1.
    EXPECT_EQ(owner.enabled, c.ownerEnabledAfter == -1);
    // The wrapper already holds false, so the repeated call is silent.
    wrapper.SetEnabled(false);
    EXPECT_EQ(changed.Take(), 0);
  }
}

TEST(TActionWrapper, CachedValueDecidesAndOwnerEventReachesListeners)
{
  COwner owner;
  {
    TActionWrapper<COwner> wrapper(&owner, &COwner::Run, &COwner::GetEnabled, &COwner::GetEnabledEvent,
                                   &COwner::SetEnabledState);
    CEventCounter changed(wrapper.GetEnabledChangedEvent());
    owner.enabled = false; // behind the wrapper's back: the cache still says enabled
    wrapper.SetEnabled(true);
    // The request matches the cached value, so it ends there and the owner stays disabled.
    EXPECT_EQ(changed.Take(), 0);
    owner.SetEnabledState(true);
    // The owner's event is passed on although the new value, true, equals the cached one.
    EXPECT_EQ(changed.Take(), 1);
    // Execute does not consult the enabled state.
    owner.SetEnabledState(false);
    std::vector<bool> seen;
    CEventCounter running(wrapper.GetRunningEvent(), [&] { seen.push_back(wrapper.IsRunning()); });
    // The lambda refers to the wrapper, so the owner must not run again once the block has ended.
    owner.onRun = [&] {
      EXPECT_TRUE(wrapper.IsRunning());
      if (owner.runs == 1)
        wrapper.Execute();
    };
    wrapper.Execute();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  }
  // The wrapper's listener left the owner's event with it.
  CEventCounter alone(owner.enabledChanged);
  owner.SetEnabledState(true);
  // The single count is the test's own listener. A wrapper still registered here would be called
  // after its destruction.
  EXPECT_EQ(alone.Count(), 1);
}

// The skin model's "gui.BeginCapture" and "gui.EndCapture": a capture's two
// members, with no enabled members.
TEST(TActionWrapper, BindsTheMembersOfAnInterface)
{
  // Two wrappers share one capture, and both leave out the optional enabled members.
  Core::CCapture capture;
  TActionWrapper<Core::ICapture> begin(&capture, &Core::ICapture::BeginCapture);
  TActionWrapper<Core::ICapture> end(&capture, &Core::ICapture::EndCapture);
  static_cast<Core::ICommand&>(begin).Execute();
  EXPECT_TRUE(capture.IsCapturing());
  end.Execute();
  EXPECT_FALSE(capture.IsCapturing());
}

TEST(CActionControl, FollowsTheConnectedActionsStateAndDescription)
{
  CAction first;
  CAction second;
  Controls::CActionControl control;
  // Without an action the control counts as disabled.
  EXPECT_FALSE(control.IsEnabled());
  CEventCounter enabled(control.GetEnabledChangedEvent());
  CEventCounter changed(control.GetActionChangedEvent());
  control.Connect(first);
  // Connecting an enabled action turns the control from disabled to enabled, so both events fire.
  EXPECT_EQ(enabled.Take(), 1);
  EXPECT_EQ(changed.Take(), 1);
  control.Connect(second);
  // Both actions are enabled, so the switch changes the action but not the state.
  EXPECT_EQ(enabled.Take(), 0);
  EXPECT_EQ(changed.Take(), 1);
  second.GetWritableInfo().SetName("Copy");
  EXPECT_EQ(changed.Take(), 1);
  second.SetEnabled(false);
  EXPECT_EQ(enabled.Take(), 1);
  EXPECT_FALSE(control.IsEnabled());
  // A gesture neither runs nor enables the action.
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_TRUE(control.IsCapturing());
  control.EndCapture();
  EXPECT_FALSE(second.IsEnabled());
  control.Disconnect();
  control.Connect(nullptr);
  first.GetWritableInfo().SetName("Paste");
  second.SetEnabled(true);
  // Nothing fires after the disconnect: the control was already disabled, a null action is
  // accepted quietly, and changes to the former actions no longer arrive.
  EXPECT_EQ(enabled.Count() + changed.Count(), 0);
  EXPECT_EQ(control.GetConnectedAction(), nullptr);
}
} // namespace
} // namespace Korva::DataModel::Objects
