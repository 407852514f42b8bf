// The engine's tap tempo trigger, fed as the I/O callback feeds it: one
// block per tap, the tap at the block's start. The tempo after every tap,
// and which messages count as taps.
#include <gtest/gtest.h>

#include <vector>

#include "Korva/Audio/MIDI/CBufferMIDITarget.h"
#include "Korva/Audio/MIDI/CMIDIEvent.h"
#include "KorvaExt/StandAlonePlugin/Engine/CAudioMIDIEngine.h"
#include "KorvaExt/StandAlonePlugin/Engine/CTransportInfo.h"
#include "FakeDeviceSystems.h"

namespace {
using namespace Korva::Testing;
using Korva::Audio::MIDI::CMIDIEvent;
using Korva::Audio::Plugin::IMIDIActionTriggerSetting;
using KorvaExt::StandAlonePlugin::CAudioMIDIEngine;
using KorvaExt::StandAlonePlugin::CTransportInfo;

constexpr double kStartTempo = 90.0;

CMIDIEvent Message(uint8_t status, uint8_t number, uint8_t value)
{
  CMIDIEvent event;
  event.SetSize(3);
  event.GetWritableData()[0] = status;
  event.GetWritableData()[1] = number;
  event.GetWritableData()[2] = value;
  event.SetTime(0.0);
  return event;
}

class CAudioMIDIEngineTapTempoTest : public ::testing::Test
{
protected:
  CAudioMIDIEngineTapTempoTest()
  {
    m_transport.sampleRate = m_engine.GetSampleRate();
    m_transport.tempo = kStartTempo;
    IMIDIActionTriggerSetting& tap = m_engine.GetTapTempoSetting();
    tap.SetMIDIEnabled(true);
    tap.SetChannel(0);
    tap.SetNumber(20);
  }
  // The tempo once the message arrived at time (seconds of the session).
  double Tap(double time, const CMIDIEvent& message = Message(0xB0, 20, 127))
  {
    m_events.Clear();
    m_events.AddEvent(message);
    m_engine.ProcessMIDIInput(m_transport, time, m_events.GetEvents(), 512);
    return m_transport.tempo;
  }

  CFakeAudioSystem m_audio;
  CFakeMIDISystem m_midi;
  CAudioMIDIEngine m_engine{m_audio, m_midi};
  CTransportInfo m_transport;
  Korva::Audio::MIDI::CBufferMIDITarget m_events;
};

// At the engine's 44100 Hz. A gap of 0.1 s or less, or of 4 s or more,
// starts the measure again; a measure within a tenth of the last one moves
// half-way to it; the tempo is rounded to tenths.
TEST_F(CAudioMIDIEngineTapTempoTest, TheTempoAfterEachTap)
{
  m_events.Reserve(4);
  struct SCase
  {
    const char* name;
    std::vector<double> taps;
    std::vector<double> tempos;
  };
  const SCase cases[] = {
      {"four taps 0.5 s apart", {0.0, 0.5, 1.0, 1.5}, {kStartTempo, 120.0, 120.0, 120.0}},
      {"0.4 s apart", {0.0, 0.4, 0.8}, {kStartTempo, 150.0, 150.0}},
      // 60 / 0.52 = 115.38, half-way from 120: 117.69.
      {"a measure near the last moves half-way", {0.0, 0.5, 1.02}, {kStartTempo, 120.0, 117.7}},
      {"a tenth away or more is taken whole", {0.0, 0.5, 1.1}, {kStartTempo, 120.0, 100.0}},
      // Had the 5 s gap kept the estimate, 0.52 s would move half-way (117.7).
      {"a tap 5 s later changes nothing and clears the estimate",
       {0.0, 0.5, 5.5, 6.02},
       {kStartTempo, 120.0, 120.0, 115.4}},
      {"exactly 4 s restarts", {0.0, 4.0}, {kStartTempo, kStartTempo}},
      {"closer than 0.1 s restarts", {0.0, 0.05, 0.55}, {kStartTempo, kStartTempo, 120.0}},
  };
  double start = 0.0;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    m_transport.tempo = kStartTempo;
    // Far from the previous case's taps: its first tap measures nothing.
    start += 100.0;
    for (size_t tap = 0; tap < c.taps.size(); ++tap)
      EXPECT_NEAR(Tap(start + c.taps[tap]), c.tempos[tap], 1e-9) << "tap " << tap;
  }
}

// Two taps 0.5 s apart of each message: 120 when it counts as a tap.
TEST_F(CAudioMIDIEngineTapTempoTest, OnlyTheTriggersKindOfMessageTaps)
{
  m_events.Reserve(2);
  IMIDIActionTriggerSetting& tap = m_engine.GetTapTempoSetting();
  struct SCase
  {
    const char* name;
    IMIDIActionTriggerSetting::EEventTrigger type;
    int channel;
    bool enabled;
    CMIDIEvent message;
    bool taps;
  };
  const SCase cases[] = {
      {"its controller, any channel", IMIDIActionTriggerSetting::kCC, 0, true, Message(0xB5, 20, 0), true},
      {"its controller on its channel", IMIDIActionTriggerSetting::kCC, 6, true, Message(0xB5, 20, 64), true},
      {"another channel", IMIDIActionTriggerSetting::kCC, 5, true, Message(0xB5, 20, 64), false},
      {"another controller", IMIDIActionTriggerSetting::kCC, 0, true, Message(0xB0, 21, 64), false},
      {"MIDI off", IMIDIActionTriggerSetting::kCC, 0, false, Message(0xB0, 20, 64), false},
      {"a note for a controller trigger", IMIDIActionTriggerSetting::kCC, 0, true, Message(0x90, 20, 100), false},
      {"its note", IMIDIActionTriggerSetting::kNoteOn, 0, true, Message(0x90, 20, 100), true},
      {"its note released (velocity 0)", IMIDIActionTriggerSetting::kNoteOn, 0, true, Message(0x90, 20, 0), false},
      {"a controller for a note trigger", IMIDIActionTriggerSetting::kNoteOn, 0, true, Message(0xB0, 20, 100), false},
  };
  double start = 0.0;
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    tap.SetType(c.type);
    tap.SetChannel(c.channel);
    tap.SetMIDIEnabled(c.enabled);
    m_transport.tempo = kStartTempo;
    start += 100.0;
    Tap(start, c.message);
    EXPECT_EQ(Tap(start + 0.5, c.message), c.taps ? 120.0 : kStartTempo);
  }
}
} // namespace
