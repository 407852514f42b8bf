/*
 * Checks how a running total of dropped MIDI events turns into log lines, one for each growth,
 * giving the difference from the total reported before. The first test hands totals straight to a
 * report object. The second goes through the plug-in's internals, where the losses of the MIDI
 * queue and of the core are added into one figure. Both set up the log before the first reporting
 * call and compare the lines it gathered.
 */
#include "Korva/Audio/Plugin/MIDI/CDroppedMIDIReport.h"

#include "../CFakePluginCore.h"

#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "Korva/Audio/MIDI/MIDIMessage.h"
#include "Korva/Audio/Plugin/Internals/CAudioPluginInternalsBase.h"
#include "Korva/Audio/Plugin/MIDI/IDroppedMIDIEvents.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/System/Threads/CThread.h"
#include "Support/CInstalledThreadLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korva::Audio::Plugin {
namespace {

using CInstalledLog = Korva::Testing::CInstalledThreadLog;

TEST(CDroppedMIDIReport, WritesOneLineWhenTheCountHasGrown)
{
  CInstalledLog log;
  CDroppedMIDIReport report;
  struct SStep
  {
    std::int64_t total;
    const char* line; // null: none
  };
  // The steps share one report object, so their order matters. From 12 to 13 logs 1, the fall to 5
  // logs nothing, and 7 then logs 7 - 5 = 2 although it is still below the old peak of 13.
  const SStep steps[] = {
      {0, nullptr},
      {12, "MIDI: 12 events dropped (a block held more than its room)"},
      {12, nullptr},
      {13, "MIDI: 1 event dropped (a block held more than its room)"},
      {5, nullptr}, // a count that went back starts anew from there
      {7, "MIDI: 2 events dropped (a block held more than its room)"},
  };
  std::vector<std::string> expected;
  for (const SStep& step : steps)
  {
    EXPECT_EQ(report.Report(step.total), step.line != nullptr) << step.total;
    if (step.line != nullptr)
      expected.emplace_back(step.line);
  }
  EXPECT_EQ(log.Lines(), expected);
}

// A core that counts its own dropped events.
class CDroppingCore : public Testing::CFakePluginCore, public IDroppedMIDIEvents
{
public:
  CDroppingCore() : CFakePluginCore(2, 2, 0, false) {}
  IFilter* Clone() const override { return new CDroppingCore(); }
  std::int64_t GetDroppedMIDIEventsCount() const override { return dropped.load(); }
  std::atomic<std::int64_t> dropped{0};
};

// The plug-in's timer reports what its MIDI queue and its core dropped,
// once per growth.
TEST(CDroppedMIDIReport, ThePluginReportsItsQueueAndItsCore)
{
  auto* core = new CDroppingCore();
  CAudioPluginInternalsBase internals(core, "App");
  CInstalledLog log;
  internals.ReportDroppedMIDIEvents();
  EXPECT_TRUE(log.Lines().empty());

  core->dropped = 3;
  MIDI::CBufferMIDITarget& queue = internals.GetMIDIQueue();
  MIDI::CMIDIEvent note;
  MIDI::SetMessageType(note, MIDI::kNoteOn);
  MIDI::SetNoteNumber(note, 60);
  MIDI::SetNoteVelocity(note, 100);
  // Two events more than the queue can hold are lost, and with the core's 3 they make the 5 in the
  // expected line. The second report finds no growth and adds nothing.
  const int room = queue.GetCapacity();
  for (int i = 0; i < room + 2; ++i)
    (void)queue.AddEvent(note);
  internals.ReportDroppedMIDIEvents();
  internals.ReportDroppedMIDIEvents();
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"MIDI: 5 events dropped (a block held more than its room)"});
}

} // namespace
} // namespace Korva::Audio::Plugin
