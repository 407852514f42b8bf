// The engine control and the transport record as the plug-in's model and the
// preferences see them: events and their order, positions in beats, bars
// and seconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Korva/Core/Events/TCommand.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Engine/CEngineControl.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"
#include "FakeDeviceSystems.h"

namespace {
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CTransportInfo;

// Appends its name to a shared record each time it runs.
class CNamedListener : public Korva::Core::ICommand
{
public:
  // Keeps a reference and a bare pointer, so both the record and the name must outlive the
  // listener; the fixture passes string literals.
  CNamedListener(std::vector<std::string>& record, const char* name) : m_record(record), m_name(name) {}
  void Execute() override { m_record.emplace_back(m_name); }

private:
  std::vector<std::string>& m_record;
  const char* m_name;
};

class CEngineControlTest : public ::testing::Test
{
protected:
  CEngineControlTest()
  {
    auto& control = m_engine.GetEngineControl();
    control.GetPlayingChangedEvent().AddListener(m_playing);
    control.GetRecordingChangedEvent().AddListener(m_recording);
    control.GetTempoChangedEvent().AddListener(m_tempo);
  }
  Korva::Testing::CFakeAudioSystem m_audio;
  Korva::Testing::CFakeMIDISystem m_midi;
  // Built from references to the two fakes, so they have to be declared above it.
  CAudioMIDIEngine m_engine{m_audio, m_midi};
  // One record shared by all three listeners, so the order of events of different kinds can be
  // compared. It stands above them because their initializers bind to it.
  std::vector<std::string> m_events;
  CNamedListener m_playing{m_events, "playing"};
  CNamedListener m_recording{m_events, "recording"};
  CNamedListener m_tempo{m_events, "tempo"};
};

TEST_F(CEngineControlTest, RecordOnPlayRecordsBeforeThePlayingEventAndOnlyChangesNotify)
{
  auto& transport = m_engine.GetEngineControl().GetTransportControl();
  EXPECT_FALSE(transport.IsPlaying()) << "the transport starts stopped";
  transport.SetRecordOnPlay(true);
  transport.SetPlaying(true);
  // Comparing the whole vector checks the order too: recording is announced before playing.
  EXPECT_EQ(m_events, (std::vector<std::string>{"recording", "playing"}));
  EXPECT_TRUE(transport.IsRecording());
  transport.SetPlaying(true);
  EXPECT_EQ(m_events.size(), 2u);
  transport.SetPlaying(false);
  EXPECT_FALSE(transport.IsRecording());
  // Stopping adds two events, one for recording and one for playing: 2 + 2 = 4.
  EXPECT_EQ(m_events.size(), 4u);
  m_events.clear();
  transport.SetTempo(120.0);
  transport.SetTempo(120.0);
  // Unlike a repeated SetPlaying, setting the same tempo again notifies again.
  EXPECT_EQ(m_events, (std::vector<std::string>{"tempo", "tempo"}));
  EXPECT_FALSE(m_engine.GetEngineControl().IsRunning()) << "no session is open";
}

TEST(CTransportInfoTest, PositionsInBeatsBarsAndSeconds)
{
  CTransportInfo transport;
  EXPECT_EQ(transport.GetTimeInSeconds(), 0.0);
  transport.beatPosition = 3.0;
  transport.Locate(1000);
  EXPECT_EQ(transport.beatPosition, 3.0) << "without a rate a jump keeps the beat";
  // Sample 0 is beat 0 at any rate, so this jump resets the beat even while no rate is set.
  transport.Locate(0);
  EXPECT_EQ(transport.beatPosition, 0.0);
  transport.sampleRate = 44100.0;
  transport.Locate(44100);
  // One second at the default tempo of 120 is 120 / 60 = 2 beats.
  EXPECT_DOUBLE_EQ(transport.beatPosition, 2.0);
  EXPECT_DOUBLE_EQ(transport.GetQuarterNotePosition(), 2.0);
  EXPECT_DOUBLE_EQ(transport.GetBarStartPosition(), 0.0);
  EXPECT_DOUBLE_EQ(transport.GetTimeInSeconds(), 1.0);
  transport.beatPosition = 5.5;
  // With four beats to the bar, beat 5.5 lies in the second bar, which starts at 4.
  EXPECT_DOUBLE_EQ(transport.GetBarStartPosition(), 4.0);
  // 6/8 at 120: a second of playing is 2 beats, 1 quarter note.
  transport.numerator = 6;
  transport.denominator = 8;
  // The beat is set back directly, so the values below come from Advance alone.
  transport.beatPosition = 0.0;
  transport.playing = true;
  transport.Advance(44100);
  EXPECT_DOUBLE_EQ(transport.beatPosition, 2.0);
  // A beat is an eighth note here: 2 * 4 / 8 = 1 quarter note.
  EXPECT_DOUBLE_EQ(transport.GetQuarterNotePosition(), 1.0);
}
} // namespace
