/*
 * Checks the way of a MIDI message from its arrival to the setting that learns from it. A message
 * object fires one event whenever it is set and another when the content is new or forced. A timer
 * proxy gathers these and tells its own listeners at its tick, while the realtime record lets the
 * audio thread store without telling anybody until a delivery. Learners listen to a message or a
 * proxy and, while enabled, write type, channel and number into a setting or a trigger. The timers
 * are ticked by hand, so the order of the steps is fixed.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Atomics/CConstMIDICCMessageTimerProxy.h"
#include "Korva/Audio/Plugin/MIDI/CMIDIActionTriggerSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCMessage.h"
#include "Korva/Audio/Plugin/MIDI/CMIDICCSetting.h"
#include "Korva/Audio/Plugin/MIDI/CMIDILearner.h"
#include "Korva/Audio/Plugin/MIDI/CRealtimeMIDICCMessage.h"
#include "Common/Korva/Audio/Plugin/PluginTestSupport.h"
#include "Support/CountingAllocator.h"
#include "Support/LockCounter.h"

#include <atomic>
#include <functional>
#include <thread>

namespace Korva::Audio::Plugin {
namespace {

using Testing::CEventCounter;

// The lower half of the status byte is the channel counted from 0, while the getters count from 1:
// 0xB3 reads as channel 4.
MIDI::CMIDIEvent Message(uint8_t status, uint8_t data1, uint8_t data2 = 64)
{
  MIDI::CMIDIEvent event;
  event.SetSize(3);
  event.GetWritableData()[0] = status;
  event.GetWritableData()[1] = data1;
  event.GetWritableData()[2] = data2;
  return event;
}

// A timer service the test ticks by hand.
class CManualTimers : public System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override { m_timers.push_back({periodMs, command}); }
  void RemoveTimer(Core::ICommand* command, bool deleteIt) override
  {
    // The entry leaves the list before the command may be deleted, so a later Tick cannot run a
    // command that is gone.
    std::erase_if(m_timers, [command](const STimer& timer) { return timer.command == command; });
    if (deleteIt)
      delete command;
  }
  // A command must not add or remove timers while it runs here, as that would change the list
  // under the loop.
  void Tick()
  {
    for (const STimer& timer : m_timers)
      timer.command->Execute();
  }
  struct STimer
  {
    int periodMs;
    Core::ICommand* command;
  };
  std::vector<STimer> m_timers;
};

TEST(CMIDICCMessageTest, ChangedOnlyOnANewMessageReceivedAlways)
{
  CMIDICCMessage message;
  CEventCounter changed(message.GetChangedEvent());
  CEventCounter received(message.GetReceivedEvent());
  MIDI::CMIDIEvent cc = Message(0xB3, 7, 100);
  message.SetEvent(cc);
  cc.SetTime(12.0); // time is not part of the message
  message.SetEvent(cc);
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(received.Count(), 2);
  EXPECT_EQ(message.GetType(), MIDI::kControlChange);
  EXPECT_EQ(message.GetChannel(), 4);
  EXPECT_EQ(message.GetNumber(), 7);
  // Forcing makes the same bytes count as a change, so the two calls raise both counters by 2, to
  // 3 and 4.
  message.SetEvent(cc, true);
  message.SetEvent(cc, true);
  EXPECT_EQ(changed.Count(), 3);
  EXPECT_EQ(received.Count(), 4);
  // Setting a single field follows the same rule: the second call is received but changes nothing.
  message.SetNumber(8);
  message.SetNumber(8);
  EXPECT_EQ(message.GetNumber(), 8);
  EXPECT_EQ(changed.Count(), 4);
  EXPECT_EQ(received.Count(), 6);
}

TEST(CConstMIDICCMessageTimerProxyTest, PublishesTheLatestMessageOncePerTick)
{
  CManualTimers timers;
  CMIDICCMessage source;
  {
    // The inner scope ends the proxy while the source and the timers live on, so the lines after
    // it can check that its timer is gone and that a further message does no harm.
    CConstMIDICCMessageTimerProxy proxy(source, timers);
    ASSERT_EQ(timers.m_timers.size(), 1u);
    EXPECT_EQ(timers.m_timers[0].periodMs, 50);
    CEventCounter changed(proxy.GetChangedEvent());
    CEventCounter received(proxy.GetReceivedEvent());
    // Three messages between two ticks become one event, and the last of them, 62, is what the
    // proxy shows. Until the tick its getters still answer the old state.
    source.SetEvent(Message(0x90, 60));
    source.SetEvent(Message(0x90, 61));
    source.SetEvent(Message(0x90, 62));
    EXPECT_EQ(changed.Count(), 0);
    EXPECT_EQ(proxy.GetNumber(), 0);
    timers.Tick();
    EXPECT_EQ(changed.Count(), 1);
    EXPECT_EQ(received.Count(), 1);
    EXPECT_EQ(proxy.GetNumber(), 62);
    timers.Tick();
    EXPECT_EQ(changed.Count(), 1);
    source.SetEvent(Message(0x90, 62)); // same message: received only
    timers.Tick();
    EXPECT_EQ(changed.Count(), 1);
    EXPECT_EQ(received.Count(), 2);
    // A new period replaces the timer and does not add a second one.
    proxy.SetRefreshTime(20);
    ASSERT_EQ(timers.m_timers.size(), 1u);
    EXPECT_EQ(timers.m_timers[0].periodMs, 20);
  }
  EXPECT_TRUE(timers.m_timers.empty());
  source.SetEvent(Message(0x80, 1)); // no listener of the gone proxy is left
}

// The audio thread's record tells nobody as it stores; a delivery fires its
// events once for all the stores since the last one.
TEST(CRealtimeMIDICCMessageTest, StoresAreToldOnlyAtTheNextDelivery)
{
  CRealtimeMIDICCMessage record;
  CEventCounter changed(record.GetChangedEvent());
  CEventCounter received(record.GetReceivedEvent());
  EXPECT_FALSE(record.DeliverStored()) << "nothing stored yet";
  record.Store(Message(0xB0, 7), false);
  record.Store(Message(0xB1, 8), false);
  EXPECT_EQ(received.Count(), 0);
  EXPECT_EQ(record.GetNumber(), 0) << "the getters answer what was delivered";
  EXPECT_TRUE(record.DeliverStored());
  EXPECT_EQ(changed.Count(), 1);
  EXPECT_EQ(received.Count(), 1);
  EXPECT_EQ(record.GetNumber(), 8);
  EXPECT_EQ(record.GetChannel(), 2);
  EXPECT_FALSE(record.DeliverStored());

  struct SCase
  {
    const char* what;
    std::function<void()> store;
    int changes;
  };
  // The rows build on one another because the record is not reset between them: the third stores
  // 0x92, which is channel 3, so setting channel 3 in the last row is no change. Each row still
  // gives one received event, since something was stored.
  const SCase cases[] = {
      {"the same message", [&] { record.Store(Message(0xB1, 8), false); }, 0},
      {"the same message forced", [&] { record.Store(Message(0xB1, 8), true); }, 1},
      {"another message", [&] { record.SetEvent(Message(0x92, 60)); }, 1},
      {"another number", [&] { record.SetNumber(61); }, 1},
      {"the same channel", [&] { record.SetChannel(3); }, 0},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    changed.Reset();
    received.Reset();
    c.store();
    EXPECT_TRUE(record.DeliverStored());
    EXPECT_EQ(changed.Count(), c.changes);
    EXPECT_EQ(received.Count(), 1);
  }
  EXPECT_EQ(record.GetType(), MIDI::kNoteOn);
  EXPECT_EQ(record.GetNumber(), 61);
}

// Every proxy's tick delivers; whichever delivers first, each proxy and the
// learner behind it see the message, and the storing thread pays neither an
// allocation nor a wait for a lock.
TEST(CRealtimeMIDICCMessageTest, StoresCostNoLockWithProxiesAndALearnerListening)
{
  CManualTimers editorTimers;
  CManualTimers dialogTimers;
  CRealtimeMIDICCMessage record;
  CConstMIDICCMessageTimerProxy editor(record, editorTimers);
  CConstMIDICCMessageTimerProxy dialog(record, dialogTimers);
  CMIDICCSetting setting;
  CMIDILearner learner(dialog, setting, /*once=*/true);
  learner.SetEnabled(true);
  CEventCounter editorChanged(editor.GetChangedEvent());
  // The start value -1 keeps a count that was never written from passing as 0.
  std::int64_t allocations = -1;
  std::int64_t locks = -1;
  std::thread audio([&] {
    // Both counters are made on the storing thread, because they count for the thread they are
    // used on. The results are copied out and checked after the join.
    const Korva::Testing::CAllocationCounter allocationCounter;
    const Korva::Testing::CBlockingLockCounter lockCounter;
    for (int block = 0; block < 64; ++block)
      record.Store(Message(0xB4, static_cast<uint8_t>(block)), true);
    allocations = allocationCounter.GetThreadAllocations();
    locks = lockCounter.GetThreadLocks();
  });
  audio.join();
  EXPECT_EQ(allocations, 0);
  // Where locks cannot be counted, the figure says nothing and is left unchecked.
  if (Korva::Testing::CBlockingLockCounter::IsAvailable())
  {
    EXPECT_EQ(locks, 0);
  }
  // This tick delivers the record, and the dialog's proxy takes note of the message as well, but
  // holds it until its own tick. The learner behind it is therefore still enabled in between. It
  // then learns the last of the 64 stores: number 63 on channel 5, from 0xB4.
  editorTimers.Tick();
  EXPECT_EQ(editorChanged.Count(), 1);
  EXPECT_EQ(editor.GetNumber(), 63);
  EXPECT_TRUE(learner.IsEnabled()) << "the dialog's proxy publishes on its own tick";
  dialogTimers.Tick();
  EXPECT_FALSE(learner.IsEnabled());
  EXPECT_EQ(setting.GetChannel(), 5);
  EXPECT_EQ(setting.GetNumber(), 63);
}

// A store on one thread while another delivers: every message delivered is
// one that was stored whole, never the bytes of two, and the last delivery
// holds the last store.
TEST(CRealtimeMIDICCMessageTest, DeliveriesDuringStoresSeeWholeMessages)
{
  CRealtimeMIDICCMessage record;
  std::atomic<bool> storing{true};
  std::atomic<int> torn{0};
  // The channel, the number and the value of a stored message agree.
  auto isWhole = [](const IConstMIDICCMessage& message) {
    const uint8_t* bytes = message.GetEvent().GetData();
    // The three bytes are made from one number, for example 100: status 0xB4, since 100 % 16 = 4,
    // then 100 and 100. Bytes mixed from two neighbouring stores do not agree.
    return (bytes[0] & 0x0F) == bytes[1] % 16 && bytes[2] == bytes[1];
  };
  struct CCheck : Core::ICommand
  {
    std::function<void()> run;
    void Execute() override { run(); }
  } check;
  // This runs inside DeliverStored, on whichever thread delivers, so a mismatch is counted in an
  // atomic and judged at the end.
  check.run = [&] {
    if (!isWhole(record))
      torn.fetch_add(1);
  };
  // The listener is added before the reader starts and removed after it has been joined, so the
  // listener list does not change during a delivery on the other thread.
  record.GetChangedEvent().AddListener(check);
  std::thread reader([&] {
    while (storing.load())
      record.DeliverStored();
  });
  constexpr int kStores = 200000;
  for (int i = 1; i <= kStores; ++i)
  {
    const auto number = static_cast<uint8_t>(i % 128);
    record.Store(Message(static_cast<uint8_t>(0xB0 | (number % 16)), number, number), false);
  }
  storing.store(false);
  reader.join();
  // The reader may leave its loop before it has delivered the last store. This call brings in what
  // is left, so the number must be 200000 % 128 = 64.
  record.DeliverStored();
  record.GetChangedEvent().RemoveListener(&check);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(record.GetNumber(), kStores % 128);
  EXPECT_EQ(record.GetDroppedStores(), 0u) << "one storing thread";
}

TEST(CMIDILearnerTest, LearnsTheNextMessageByKind)
{
  struct SCase
  {
    IMIDICCSetting::EEventTrigger startType;
    MIDI::CMIDIEvent event;
    IMIDICCSetting::EEventTrigger type;
    int32_t channel;
    int32_t number;
  };
  // A note on keeps kNote and kNoteOnOff but turns kCC into kVelocity; a controller keeps kCC14Bit
  // but turns kNRPN into kCC. Under kCC14Bit, controller 39 is the low byte of 39 - 32 = 7, and 70
  // ends at the limit of 31. Pitch bend and channel pressure have no number, so the 5 set
  // beforehand becomes 0.
  const SCase cases[] = {
      {IMIDICCSetting::kCC, Message(0x91, 60), IMIDICCSetting::kVelocity, 2, 60},
      {IMIDICCSetting::kNote, Message(0x91, 60), IMIDICCSetting::kNote, 2, 60},
      {IMIDICCSetting::kNoteOnOff, Message(0x91, 61), IMIDICCSetting::kNoteOnOff, 2, 61},
      {IMIDICCSetting::kNRPN, Message(0xB0, 74), IMIDICCSetting::kCC, 1, 74},
      {IMIDICCSetting::kCC14Bit, Message(0xB0, 39), IMIDICCSetting::kCC14Bit, 1, 7},
      {IMIDICCSetting::kCC14Bit, Message(0xB0, 70), IMIDICCSetting::kCC14Bit, 1, 31},
      {IMIDICCSetting::kPitchBend, Message(0xAF, 60), IMIDICCSetting::kPolyTouch, 16, 60},
      {IMIDICCSetting::kCC, Message(0xE4, 1, 2), IMIDICCSetting::kPitchBend, 5, 0},
      {IMIDICCSetting::kCC, Message(0xD2, 9), IMIDICCSetting::kChannelTouch, 3, 0},
      // Note off and program change teach nothing.
      {IMIDICCSetting::kNRPN, Message(0x81, 60), IMIDICCSetting::kNRPN, 0, 5},
      {IMIDICCSetting::kNRPN, Message(0xC1, 60), IMIDICCSetting::kNRPN, 0, 5},
  };
  for (const SCase& item : cases)
  {
    CMIDICCMessage message;
    CMIDICCSetting setting;
    setting.SetType(item.startType);
    // The 5 shows in the last two rows that the setting was left alone.
    setting.SetNumber(5);
    CMIDILearner learner(message, setting, true);
    learner.SetEnabled(true);
    message.SetEvent(item.event);
    EXPECT_EQ(setting.GetType(), item.type) << int(item.event.GetData()[0]);
    EXPECT_EQ(setting.GetChannel(), item.channel) << int(item.event.GetData()[0]);
    EXPECT_EQ(setting.GetNumber(), item.number) << int(item.event.GetData()[0]);
    // A learner made for one message switches off even when that message taught it nothing.
    EXPECT_FALSE(learner.IsEnabled());
  }
}

TEST(CMIDILearnerTest, OnceStopsContinuousFollowsDisabledIgnores)
{
  CMIDICCMessage message;
  CMIDICCSetting setting;
  CMIDILearner once(message, setting, true);
  CEventCounter enabledChanged(once.GetEnabledChangedEvent());
  message.SetEvent(Message(0xB0, 10)); // not enabled yet: ignored
  EXPECT_EQ(setting.GetNumber(), 0);
  // Enabling twice fires one event. The second comes when the learner switches itself off after
  // 11, and 12 is no longer heard.
  once.SetEnabled(true);
  once.SetEnabled(true);
  message.SetEvent(Message(0xB0, 11));
  message.SetEvent(Message(0xB0, 12));
  EXPECT_EQ(setting.GetNumber(), 11);
  EXPECT_EQ(enabledChanged.Count(), 2);

  CMIDICCSetting followed;
  // The first learner still listens to the same message but is disabled, so just this one follows,
  // up to the last message: number 14 on channel 6.
  CMIDILearner continuous(message, followed, false);
  continuous.SetEnabled(true);
  message.SetEvent(Message(0xB0, 13));
  message.SetEvent(Message(0xB5, 14));
  EXPECT_EQ(followed.GetNumber(), 14);
  EXPECT_EQ(followed.GetChannel(), 6);
  EXPECT_TRUE(continuous.IsEnabled());
}

TEST(CMIDILearnerTest, TriggerLearnerTakesNoteOnAndCCOnly)
{
  CManualTimers timers;
  CMIDICCMessage source;
  CConstMIDICCMessageTimerProxy proxy(source, timers);
  CMIDIActionTriggerSetting trigger;
  CMIDITriggerLearner learner(proxy, trigger, true);
  learner.SetEnabled(true);
  source.SetEvent(Message(0xE0, 0, 64));
  timers.Tick();
  EXPECT_FALSE(learner.IsEnabled()); // stops on pitch bend, learns nothing
  EXPECT_EQ(trigger.GetNumber(), 0);

  // The pitch bend used up the single try, so the learner has to be enabled again.
  learner.SetEnabled(true);
  source.SetEvent(Message(0x92, 48));
  timers.Tick();
  EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(trigger.GetChannel(), 3);
  EXPECT_EQ(trigger.GetNumber(), 48);

  // A note on and its note off within one period teach nothing: the learner
  // sees only the note off.
  learner.SetEnabled(true);
  source.SetEvent(Message(0xB0, 20));
  source.SetEvent(Message(0x80, 20));
  timers.Tick();
  EXPECT_EQ(trigger.GetType(), IMIDIActionTriggerSetting::kNoteOn);
  EXPECT_EQ(trigger.GetNumber(), 48);
}

// A note or a controller cut short before its number teaches nothing: the
// trigger would otherwise keep number -1, and the setting 0.
TEST(CMIDILearnerTest, EventsWithoutTheirNumberTeachNothing)
{
  CMIDICCMessage source;
  CMIDIActionTriggerSetting trigger;
  CMIDICCSetting setting;
  // The 9 tells an untouched setting from one that was given number 0 by a short event.
  setting.SetNumber(9);
  CMIDITriggerLearner triggerLearner(source, trigger, false);
  CMIDILearner settingLearner(source, setting, false);
  triggerLearner.SetEnabled(true);
  settingLearner.SetEnabled(true);
  for (const uint8_t status : {0x93, 0xB3, 0xA3})
  {
    MIDI::CMIDIEvent shortEvent = Message(status, 0);
    // One byte leaves the status alone: the event still names its kind and channel, but its number
    // lies past the end.
    shortEvent.SetSize(1);
    source.SetEvent(shortEvent, true);
    EXPECT_EQ(trigger.GetNumber(), 0) << int(status);
    EXPECT_EQ(trigger.GetChannel(), 0) << int(status);
    EXPECT_EQ(setting.GetNumber(), 9) << int(status);
    EXPECT_EQ(setting.GetChannel(), 0) << int(status);
  }
  // Neither learner stops after one message, so both are still enabled and a whole event teaches
  // both of them.
  source.SetEvent(Message(0x93, 40), true);
  EXPECT_EQ(trigger.GetNumber(), 40);
  EXPECT_EQ(setting.GetNumber(), 40);
}

} // namespace
} // namespace Korva::Audio::Plugin
